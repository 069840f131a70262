#include "crop/cv_wrapper.h"

#include <opencv2/stitching.hpp>

#include <cstdio>
#include <mutex>
#include <string>

#include "hdr/image_mat.h"
#include "hdr/image_orientation.h"
#include "platform/foundation/console.h"

namespace quorin {

namespace {

// One stitch at a time: a stitch holds the frames and the stitcher's working
// images, which is as much memory as a phone-sized panorama may take.
std::mutex& stitchMutex() {
    static std::mutex mutex;
    return mutex;
}

// The panorama of the matrices; empty when stitching fails.
cv::Mat stitchMatrices(const std::vector<cv::Mat>& matrices) {
    std::lock_guard lock(stitchMutex());
    // The stitcher gets the bridge's own list, never the caller's.
    std::vector<cv::Mat> stitchInputList(matrices);
    cv::Mat panorama;
    try {
        auto stitcher = cv::Stitcher::create(cv::Stitcher::PANORAMA);
        const cv::Stitcher::Status status = stitcher->stitch(stitchInputList, panorama);
        if (status != cv::Stitcher::OK) {
            foundation::error("Can't stitch images, error code = " + std::to_string(static_cast<int>(status)));
            return {};
        }
    } catch (const cv::Exception& e) {
        foundation::error("Can't stitch images: OpenCV error: " + e.err);
        return {};
    }
    return panorama;
}

// "<Image {240, 200} scale 1 orientation 1>": size in points, EXIF orientation.
std::string description(const imageio::Image& image) {
    char text[128];
    const imageio::Size size = image.size();
    std::snprintf(text, sizeof text, "<Image {%g, %g} scale %g orientation %d>", size.width, size.height, image.scale(),
                  imageio::exifValue(image.orientation()));
    return text;
}

}  // namespace

std::optional<imageio::Image> CVWrapper::processImageWithOpenCV(const imageio::Image& image) {
    return processWithArray({image});
}

std::optional<imageio::Image> CVWrapper::processWithOpenCVImage1(const imageio::Image& image1,
                                                                 const imageio::Image& image2) {
    return processWithArray({image1, image2});
}

std::optional<imageio::Image> CVWrapper::processWithArray(const std::vector<imageio::Image>& images) {
    if (images.empty()) {
        foundation::debug("imageArray is empty");
        return std::nullopt;
    }
    std::vector<cv::Mat> matrices;
    for (const auto& image : images) {
        auto upright = rotateToImageOrientation(image);
        if (!upright) continue;  // not an image, or nothing to draw: left out, never an empty input
        foundation::debug("matImage: " + description(image));
        matrices.push_back(cvbridge::CVMat3(*upright));
        foundation::debug("matImage: " + description(image));
    }
    foundation::debug("stitching...");
    return cvbridge::imageWithCVMat(stitchMatrices(matrices));
}

}  // namespace quorin
