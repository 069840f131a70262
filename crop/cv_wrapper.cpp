#include "crop/cv_wrapper.h"

#include <opencv2/stitching.hpp>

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
            foundation::print("Can't stitch images, error code = " + std::to_string(static_cast<int>(status)));
            return {};
        }
    } catch (const cv::Exception& e) {
        foundation::print("Can't stitch images: OpenCV error: " + e.err);
        return {};
    }
    return panorama;
}

}  // namespace

BridgeImageRef CVWrapper::processImageWithOpenCV(const BridgeImageRef& image) { return processWithArray({image}); }

BridgeImageRef CVWrapper::processWithOpenCVImage1(const BridgeImageRef& image1, const BridgeImageRef& image2) {
    return processWithArray({image1, image2});
}

BridgeImageRef CVWrapper::processWithArray(const std::vector<BridgeImageRef>& images) {
    if (images.empty()) {
        foundation::print("imageArray is empty");
        return nullptr;
    }
    std::vector<cv::Mat> matrices;
    for (const auto& image : images) {
        if (!image) continue;
        auto upright = rotateToImageOrientation(image);
        if (!upright) continue;  // nothing to draw: leaving it out beats an empty input
        foundation::print("matImage: " + image->text());
        matrices.push_back(cvbridge::CVMat3(*upright));
        foundation::print("matImage: " + image->text());
    }
    foundation::print("stitching...");
    return cvbridge::imageWithCVMat(stitchMatrices(matrices));
}

}  // namespace quorin
