#include "hdr/image_mat.h"

#include <opencv2/imgproc.hpp>

#include <cstring>
#include <sstream>

namespace quorin {

namespace {
bool turnsSides(ImageOrientation o) {
    return o == ImageOrientation::left || o == ImageOrientation::right ||
           o == ImageOrientation::leftMirrored || o == ImageOrientation::rightMirrored;
}
}  // namespace

double BridgeImage::pointWidth() const {
    return (turnsSides(orientation) ? height : width) / scale;
}

double BridgeImage::pointHeight() const {
    return (turnsSides(orientation) ? width : height) / scale;
}

std::string BridgeImage::text() const {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << "<Image " << width << "x" << height << " scale " << scale << " orientation "
        << static_cast<int>(orientation) << ">";
    return out.str();
}

namespace cvbridge {

namespace {

// 8-bit, 1 or 4 channels (R, G, B, X), at the stored size.
cv::Mat stored8(const BridgeImage& image, bool spreadGrey) {
    cv::Mat m = storedMat(image);
    if (m.depth() != CV_8U) m.convertTo(m, CV_8U, 1.0 / 257.0);
    cv::Mat out;
    switch (m.channels()) {
    case 1:
        if (!spreadGrey) return m.clone();
        cv::cvtColor(m, out, cv::COLOR_GRAY2RGBA);
        return out;
    case 3:
        cv::cvtColor(m, out, cv::COLOR_RGB2RGBA);
        return out;
    default:
        out = m.clone();
        // The fourth byte is skipped, not alpha: the drawn pixels are opaque.
        out.forEach<cv::Vec4b>([](cv::Vec4b& p, const int*) { p[3] = 255; });
        return out;
    }
}

cv::Mat atPointSize(cv::Mat m, const BridgeImage& image) {
    const int w = static_cast<int>(image.width / image.scale);
    const int h = static_cast<int>(image.height / image.scale);
    if (w <= 0 || h <= 0) return {};
    return resampled(m, w, h);
}

}  // namespace

bool hasPixels(const BridgeImage& image) {
    const std::size_t bytes = image.bitsPerComponent == 16 ? 2 : 1;
    return image.width > 0 && image.height > 0 && image.scale > 0 &&
           (image.channels == 1 || image.channels == 3 || image.channels == 4) &&
           (image.bitsPerComponent == 8 || image.bitsPerComponent == 16) &&
           image.pixels.size() >= std::size_t(image.width) * image.height * image.channels * bytes;
}

cv::Mat storedMat(const BridgeImage& image) {
    const int depth = image.bitsPerComponent == 16 ? CV_16U : CV_8U;
    return cv::Mat(image.height, image.width, CV_MAKETYPE(depth, image.channels),
                   const_cast<std::uint8_t*>(image.pixels.data()));
}

cv::Mat resampled(const cv::Mat& mat, int width, int height) {
    if (width == mat.cols && height == mat.rows) return mat;
    cv::Mat out;
    const bool shrinking = width < mat.cols || height < mat.rows;
    cv::resize(mat, out, cv::Size(width, height), 0, 0, shrinking ? cv::INTER_AREA : cv::INTER_LINEAR);
    return out;
}

BridgeImageRef matToImage(const cv::Mat& mat) {
    if (mat.empty() || (mat.depth() != CV_8U && mat.depth() != CV_16U)) return nullptr;
    if (mat.channels() != 1 && mat.channels() != 3 && mat.channels() != 4) return nullptr;
    auto image = std::make_shared<BridgeImage>();
    image->width = mat.cols;
    image->height = mat.rows;
    image->channels = mat.channels();
    image->bitsPerComponent = mat.depth() == CV_16U ? 16 : 8;
    const std::size_t rowBytes = std::size_t(mat.cols) * mat.elemSize();
    image->pixels.resize(rowBytes * mat.rows);
    for (int y = 0; y < mat.rows; ++y) std::memcpy(image->pixels.data() + y * rowBytes, mat.ptr(y), rowBytes);
    return image;
}

cv::Mat cvMatWithImage(const BridgeImage& image) {
    if (!hasPixels(image)) return {};
    return atPointSize(stored8(image, false), image);
}

cv::Mat CVMat(const BridgeImage& image) {
    if (!hasPixels(image)) return {};
    return atPointSize(stored8(image, true), image);
}

cv::Mat CVMat3(const BridgeImage& image) {
    cv::Mat four = CVMat(image);
    if (four.empty()) return {};
    cv::cvtColor(four, four, cv::COLOR_BGRA2BGR);  // drops the fourth byte, keeps the order
    return four;
}

cv::Mat CVGrayscaleMat(const BridgeImage& image) {
    cv::Mat m = cvMatWithImage(image);
    if (m.empty() || m.channels() == 1) return m;
    cv::Mat grey;
    cv::cvtColor(m, grey, cv::COLOR_RGBA2GRAY);
    return grey;
}

cv::Mat imageToMatPixels(const BridgeImage& image) {
    if (!hasPixels(image)) return {};
    return stored8(image, true);
}

BridgeImageRef imageWithCVMat(const cv::Mat& mat) {
    if (mat.empty() || mat.depth() != CV_8U || (mat.channels() != 1 && mat.channels() != 3)) return nullptr;
    return matToImage(mat);
}

BridgeImageRef UIImageFromCVMat(const cv::Mat& mat) {
    if (mat.empty() || mat.depth() != CV_8U) return nullptr;
    cv::Mat rgb;
    switch (mat.channels()) {
    case 1: return matToImage(mat);
    case 3: cv::cvtColor(mat, rgb, cv::COLOR_BGR2RGB); break;
    case 4: cv::cvtColor(mat, rgb, cv::COLOR_BGRA2RGB); break;
    default: return nullptr;
    }
    return matToImage(rgb);
}

}  // namespace cvbridge
}  // namespace quorin
