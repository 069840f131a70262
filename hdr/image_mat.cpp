/*
 * Turns stored BGRA bitmaps into RGB, RGBA or grey OpenCV matrices and back into images. On the
 * way in, a matrix header laid over the image's rows is converted by cvtColor into a matrix of its
 * own, which all but imageToMatPixels then scale to the point size. On the way out, the pixels go
 * straight into a new bitmap that the returned image takes over. Empty input gives an empty matrix
 * or no image.
 */
#include "hdr/image_mat.h"

#include <opencv2/imgproc.hpp>

namespace quorin::cvbridge {

namespace {

// A matrix over the image's own stored bytes (B, G, R, A premultiplied): no
// copy, read only.
cv::Mat storedMat(const imageio::Image& image) {
    // The cast is there because cv::Mat has no constructor for const data. The result may only be
    // a source, and it must not outlive the image whose rows it points into.
    return cv::Mat(image.pixelHeight(), image.pixelWidth(), CV_8UC4, const_cast<std::uint8_t*>(image.row(0)),
                   image.bytesPerRow());
}

// The matrix drawn at the image's size in points (area averaging when it
// shrinks).
cv::Mat atPointSize(const cv::Mat& mat, const imageio::Image& image) {
    // The cast drops a fraction of a point: 101 pixels at scale 2 give 50. One pixel at scale 2
    // gives 0, and so an empty matrix.
    const int w = static_cast<int>(image.pixelWidth() / image.scale());
    const int h = static_cast<int>(image.pixelHeight() / image.scale());
    if (w <= 0 || h <= 0) return {};
    if (w == mat.cols && h == mat.rows) return mat;
    cv::Mat out;
    const bool shrinking = w < mat.cols || h < mat.rows;
    cv::resize(mat, out, cv::Size(w, h), 0, 0, shrinking ? cv::INTER_AREA : cv::INTER_LINEAR);
    return out;
}

cv::Mat converted(const imageio::Image& image, int code) {
    if (!image) return {};
    cv::Mat out;
    cv::cvtColor(storedMat(image), out, code);
    return out;
}

}  // namespace

cv::Mat cvMatWithImage(const imageio::Image& image) {
    return image ? atPointSize(converted(image, cv::COLOR_BGRA2RGBA), image) : cv::Mat();
}

cv::Mat CVMat(const imageio::Image& image) { return cvMatWithImage(image); }

cv::Mat CVMat3(const imageio::Image& image) {
    return image ? atPointSize(converted(image, cv::COLOR_BGRA2RGB), image) : cv::Mat();
}

cv::Mat CVGrayscaleMat(const imageio::Image& image) {
    return image ? atPointSize(converted(image, cv::COLOR_BGRA2GRAY), image) : cv::Mat();
}

cv::Mat imageToMatPixels(const imageio::Image& image) { return converted(image, cv::COLOR_BGRA2RGB); }

std::optional<imageio::Image> MatToUIImage(const cv::Mat& mat) {
    if (mat.empty() || mat.depth() != CV_8U || mat.dims != 2) return std::nullopt;
    cv::Mat source = mat;
    int code;
    switch (mat.channels()) {
    case 1: code = cv::COLOR_GRAY2BGRA; break;
    case 3: code = cv::COLOR_RGB2BGRA; break;
    case 4:
        // RGB is another type than the input, so cvtColor allocates a new matrix, and the caller's
        // pixels, which source shared until here, stay as they were.
        cv::cvtColor(mat, source, cv::COLOR_RGBA2RGB);  // the fourth byte is not alpha
        code = cv::COLOR_RGB2BGRA;
        break;
    default: return std::nullopt;
    }
    // Opaque pixels are their own premultiplied form: the conversion writes
    // the stored rows directly (vector code, in bands on OpenCV's threads;
    // a stitched panorama is tens of megapixels).
    auto bitmap = imageio::Bitmap::create(source.cols, source.rows);
    if (!bitmap) return std::nullopt;
    // Size and type match what cvtColor asks for, so it keeps this memory instead of allocating
    // its own.
    cv::Mat stored(source.rows, source.cols, CV_8UC4, bitmap->data(), bitmap->bytesPerRow());
    cv::cvtColor(source, stored, code);
    if (stored.data != bitmap->data()) return std::nullopt;  // written elsewhere: never expected
    return imageio::Image(std::move(bitmap));
}

std::optional<imageio::Image> renderedImage(const cv::Mat& result, double scale) {
    if (result.empty() || (result.channels() != 1 && result.channels() != 3)) return std::nullopt;
    const auto layout = result.channels() == 1 ? imageio::PixelLayout::gray : imageio::PixelLayout::rgbOpaque;
    auto bitmap = imageio::Bitmap::create(result.cols, result.rows);
    if (!bitmap) return std::nullopt;
    cv::Mat row8;
    for (int y = 0; y < result.rows; ++y) {
        // With scale 255, 0.5 becomes 127.5 and is stored as 128, while 1.2 becomes 306 and is
        // clamped to 255.
        result.row(y).convertTo(row8, CV_8U, scale, 0);
        imageio::convertRow(row8.data, layout, bitmap->row(y), imageio::PixelLayout::bgraPremultiplied, result.cols);
    }
    return imageio::Image(std::move(bitmap));
}

std::optional<imageio::Image> imageWithCVMat(const cv::Mat& mat) { return MatToUIImage(mat); }

std::optional<imageio::Image> UIImageFromCVMat(const cv::Mat& mat) {
    if (mat.empty() || mat.depth() != CV_8U) return std::nullopt;
    cv::Mat rgb;
    switch (mat.channels()) {
    case 1: return MatToUIImage(mat);
    // MatToUIImage takes three channels as red first, so blue and red change places before it.
    case 3: cv::cvtColor(mat, rgb, cv::COLOR_BGR2RGB); break;
    case 4: cv::cvtColor(mat, rgb, cv::COLOR_BGRA2RGB); break;
    default: return std::nullopt;
    }
    return MatToUIImage(rgb);
}

}  // namespace quorin::cvbridge
