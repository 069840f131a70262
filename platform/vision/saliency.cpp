/*
 * Turns a pixel buffer into heat maps and boxes with OpenCV. The handler converts the buffer once
 * into a small upright BGR picture, and all requests of one call share it. For a saliency request
 * it computes a map at that picture's size, finds the boxes on it, and stores a shrunken copy as
 * the heat map. Helpers report failure as nullopt, which perform turns into a VisionError. Results
 * are written straight into the caller's request objects, so these must stay alive during the
 * call.
 */
#include "platform/vision/saliency.h"

#include <algorithm>
#include <opencv2/imgproc.hpp>
#include <opencv2/saliency.hpp>

namespace vision {

namespace {

// Caps the longer side, whichever it is: 4000 x 3000 becomes 320 x 240, and 3000 x 4000 becomes
// 240 x 320.
constexpr int kWorkingWidth = 320;  // saliency is judged on a small copy

// The buffer as an upright BGR picture, or the reason it cannot be.
std::optional<cv::Mat> uprightBGR(const pix::PixelBuffer& buffer, int orientation, VisionError& error) {
    cv::Mat bgr;
    const int w = buffer.width(), h = buffer.height();
    switch (buffer.format()) {
    case pix::PixelFormat::bgra32: {
        // The Mat borrows the buffer's memory, with its row stride, and is just read; the
        // conversion writes into bgr's own memory, so the const_cast changes nothing in the
        // buffer.
        cv::Mat view(h, w, CV_8UC4, const_cast<std::uint8_t*>(buffer.baseAddress()), buffer.bytesPerRow());
        cv::cvtColor(view, bgr, cv::COLOR_BGRA2BGR);
        break;
    }
    case pix::PixelFormat::rgba32: {
        cv::Mat view(h, w, CV_8UC4, const_cast<std::uint8_t*>(buffer.baseAddress()), buffer.bytesPerRow());
        cv::cvtColor(view, bgr, cv::COLOR_RGBA2BGR);
        break;
    }
    case pix::PixelFormat::yuv420Video:
    case pix::PixelFormat::yuv420Full: {
        cv::Mat luma(h, w, CV_8UC1, const_cast<std::uint8_t*>(buffer.baseAddress(0)), buffer.bytesPerRow(0));
        // The second plane holds interleaved colour pairs, hence two channels and its own width,
        // height and stride.
        cv::Mat chroma(buffer.heightOfPlane(1), buffer.widthOfPlane(1), CV_8UC2,
                       const_cast<std::uint8_t*>(buffer.baseAddress(1)), buffer.bytesPerRow(1));
        cv::cvtColorTwoPlane(luma, chroma, bgr, cv::COLOR_YUV2BGR_NV12);
        break;
    }
    default:
        error = {VisionError::Code::unsupportedFormat, "The pixel format " + pix::formatName(buffer.format()) + " is not read"};
        return std::nullopt;
    }
    // The cap of 1.0 keeps small pictures from being enlarged. 1920 x 1080 gives 320 / 1920, so
    // 320 x 180. Shrinking before turning leaves fewer pixels to move.
    double scale = std::min(1.0, double(kWorkingWidth) / std::max(w, h));
    if (scale < 1) cv::resize(bgr, bgr, cv::Size(), scale, scale, cv::INTER_AREA);
    // Stand the picture upright.
    switch (orientation) {
    case 2: cv::flip(bgr, bgr, 1); break;
    case 3: cv::rotate(bgr, bgr, cv::ROTATE_180); break;
    case 4: cv::flip(bgr, bgr, 0); break;
    case 5: cv::transpose(bgr, bgr); break;
    case 6: cv::rotate(bgr, bgr, cv::ROTATE_90_CLOCKWISE); break;
    case 7:
        // Transposing and then turning by half mirrors across the other diagonal: in a w x h
        // picture, pixel (x, y) goes to (y, x), then to (h - 1 - y, w - 1 - x).
        cv::transpose(bgr, bgr);
        cv::rotate(bgr, bgr, cv::ROTATE_180);
        break;
    case 8: cv::rotate(bgr, bgr, cv::ROTATE_90_COUNTERCLOCKWISE); break;
    default: break;
    }
    return bgr;
}

// Saliency in 0 ... 1 at the picture's size.
std::optional<cv::Mat> saliencyMap(const cv::Mat& bgr, SaliencyImageRequest::Kind kind) {
    cv::Mat map;
    bool ok;
    if (kind == SaliencyImageRequest::Kind::attention) {
        auto s = cv::saliency::StaticSaliencySpectralResidual::create();
        ok = s->computeSaliency(bgr, map);
    } else {
        auto s = cv::saliency::StaticSaliencyFineGrained::create();
        ok = s->computeSaliency(bgr, map);
    }
    if (!ok || map.empty()) return std::nullopt;
    map.convertTo(map, CV_32F);
    if (map.size() != bgr.size()) cv::resize(map, map, bgr.size(), 0, 0, cv::INTER_LINEAR);
    // Smooth enough to fill objects, not just their edges.
    cv::GaussianBlur(map, map, cv::Size(0, 0), std::max(1.0, bgr.cols / 24.0));
    // Comes after the blur, which flattens peaks. The values are relative to this picture, its
    // strongest point being 1; a flat map becomes all 0.
    cv::normalize(map, map, 0, 1, cv::NORM_MINMAX);
    return map;
}

// Boxes of the salient regions, largest first: one for attention, up to
// three for objectness.
std::vector<RectangleObservation> salientObjects(const cv::Mat& map, SaliencyImageRequest::Kind kind) {
    cv::Mat bytes, binary, labels, stats, centroids;
    map.convertTo(bytes, CV_8U, 255);
    // Otsu's method picks the threshold from the histogram and ignores the 0 passed in; it needs
    // 8-bit input, hence the conversion above. An all-zero map gives threshold 0 and so no boxes.
    double threshold = cv::threshold(bytes, binary, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    if (threshold <= 0) return {};
    int count = cv::connectedComponentsWithStats(binary, labels, stats, centroids, 8);
    struct Region {
        int label, area;
    };
    std::vector<Region> regions;
    // Regions under a hundredth of the picture are dropped as specks: at 320 x 180 that is 576
    // pixels.
    const int minArea = std::max(1, map.rows * map.cols / 100);
    // Label 0 is the background, so regions start at 1.
    for (int i = 1; i < count; ++i) {
        int area = stats.at<int>(i, cv::CC_STAT_AREA);
        if (area >= minArea) regions.push_back({i, area});
    }
    std::sort(regions.begin(), regions.end(), [](const Region& a, const Region& b) { return a.area > b.area; });
    regions.resize(std::min<std::size_t>(regions.size(), kind == SaliencyImageRequest::Kind::attention ? 1 : 3));
    std::vector<RectangleObservation> out;
    for (const auto& r : regions) {
        // Rows count downwards but boxes are measured from the bottom: with 100 rows, y = 20 and h
        // = 30 give 1 - 50 / 100 = 0.5.
        int x = stats.at<int>(r.label, cv::CC_STAT_LEFT), y = stats.at<int>(r.label, cv::CC_STAT_TOP);
        int w = stats.at<int>(r.label, cv::CC_STAT_WIDTH), h = stats.at<int>(r.label, cv::CC_STAT_HEIGHT);
        // The mask limits the mean to the region's own pixels, leaving out background and
        // neighbours that fall inside its box.
        float confidence = float(cv::mean(map(cv::Rect(x, y, w, h)), (labels(cv::Rect(x, y, w, h)) == r.label))[0]);
        // Normalised, origin at the bottom left.
        out.push_back({{double(x) / map.cols, 1.0 - double(y + h) / map.rows, double(w) / map.cols, double(h) / map.rows},
                       confidence});
    }
    return out;
}

}  // namespace

ImageRequestHandler::ImageRequestHandler(pix::PixelBufferRef buffer, int exifOrientation)
    : buffer_(std::move(buffer)), orientation_(exifOrientation) {}

std::optional<VisionError> ImageRequestHandler::perform(const std::vector<Request*>& requests) {
    if (!buffer_ || buffer_->width() < 8 || buffer_->height() < 8) {
        return VisionError{VisionError::Code::invalidImage, "The image is missing or too small"};
    }
    if (orientation_ < 1 || orientation_ > 8) return VisionError{VisionError::Code::invalidImage, "Bad orientation"};
    VisionError error;
    auto bgr = uprightBGR(*buffer_, orientation_, error);
    if (!bgr) return error;
    for (Request* request : requests) {
        // Null pointers and requests of another type are passed over without an error.
        auto* saliency = dynamic_cast<SaliencyImageRequest*>(request);
        if (!saliency) continue;
        // Cleared before computing, so a failure below leaves this request empty rather than
        // holding old results.
        saliency->results_.clear();
        auto map = saliencyMap(*bgr, saliency->kind());
        if (!map) return VisionError{VisionError::Code::internalError, "The saliency could not be computed"};
        cv::Mat small;
        cv::resize(*map, small, cv::Size(kSaliencyMapSize, kSaliencyMapSize), 0, 0, cv::INTER_AREA);
        auto heat = pix::PixelBuffer::create(kSaliencyMapSize, kSaliencyMapSize, pix::PixelFormat::oneComponentFloat32);
        if (!heat) return VisionError{VisionError::Code::internalError, "No memory for the saliency map"};
        for (int y = 0; y < kSaliencyMapSize; ++y) {
            std::copy_n(small.ptr<float>(y), kSaliencyMapSize, reinterpret_cast<float*>(heat->row(y)));
        }
        auto objects = salientObjects(*map, saliency->kind());
        // The confidence of the largest region, which need not be the highest one.
        float confidence = objects.empty() ? 0.0f : objects.front().confidence;
        saliency->results_.emplace_back(heat, std::move(objects), confidence);
    }
    return std::nullopt;
}

}  // namespace vision
