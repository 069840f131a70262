#include "hdr/image_orientation.h"

#include <opencv2/imgproc.hpp>

#include "hdr/image_mat.h"

namespace quorin {

namespace {

// Turns stored pixels into displayed pixels. Mirrored orientations mirror
// the stored pixels left to right first, then turn like their plain twin.
cv::Mat displayed(const cv::Mat& stored, ImageOrientation orientation) {
    cv::Mat m = stored;
    switch (orientation) {
    case ImageOrientation::upMirrored:
    case ImageOrientation::downMirrored:
    case ImageOrientation::leftMirrored:
    case ImageOrientation::rightMirrored:
        cv::flip(stored, m, 1);
        break;
    default:
        break;
    }
    cv::Mat out;
    switch (orientation) {
    case ImageOrientation::down:
    case ImageOrientation::downMirrored:
        cv::rotate(m, out, cv::ROTATE_180);
        return out;
    case ImageOrientation::left:
    case ImageOrientation::leftMirrored:
        cv::rotate(m, out, cv::ROTATE_90_COUNTERCLOCKWISE);
        return out;
    case ImageOrientation::right:
    case ImageOrientation::rightMirrored:
        cv::rotate(m, out, cv::ROTATE_90_CLOCKWISE);
        return out;
    default:
        return m.clone();
    }
}

}  // namespace

BridgeImageRef rotateToImageOrientation(const BridgeImageRef& image) {
    if (!image || !cvbridge::hasPixels(*image)) return nullptr;
    if (image->orientation == ImageOrientation::up) return image;

    // The redraw happens at the displayed size in points, so the copy has scale 1.
    const int w = static_cast<int>(image->pointWidth());
    const int h = static_cast<int>(image->pointHeight());
    if (w <= 0 || h <= 0) return nullptr;
    cv::Mat upright = displayed(cvbridge::storedMat(*image), image->orientation);
    return cvbridge::matToImage(cvbridge::resampled(upright, w, h));
}

BridgeImageRef rotateExifToOrientation(const BridgeImageRef& image, ImageOrientation orientation) {
    if (!image) return nullptr;
    auto out = std::make_shared<BridgeImage>(*image);
    out->orientation = orientation;
    return out;
}

BridgeImageRef rotateBitmapToOrientation(const BridgeImageRef& image, ImageOrientation orientation) {
    return rotateToImageOrientation(rotateExifToOrientation(image, orientation));
}

}  // namespace quorin
