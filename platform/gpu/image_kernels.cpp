#include "platform/gpu/image_kernels.h"

#include <array>
#include <cmath>

#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/gpu/box_blurs.h"
#include "platform/gpu/half_float.h"

namespace gpu {

namespace {

// A texture as a matrix over its own memory: 4 x 8-bit or 1 x float. 16-bit
// floats are widened into a float copy and narrowed back after.
class TextureMat {
public:
    explicit TextureMat(Texture& t) : texture_(t) {
        auto rows = t.height(), cols = t.width();
        switch (t.pixelFormat()) {
        case PixelFormat::rgba32:
        case PixelFormat::bgra32: mat_ = cv::Mat(rows, cols, CV_8UC4, t.contents(), t.bytesPerRow()); break;
        case PixelFormat::oneComponentFloat32: mat_ = cv::Mat(rows, cols, CV_32FC1, t.contents(), t.bytesPerRow()); break;
        case PixelFormat::oneComponentFloat16:
            mat_.create(rows, cols, CV_32FC1);
            for (int y = 0; y < rows; ++y) {
                auto* src = reinterpret_cast<const std::uint16_t*>(t.contents() + y * t.bytesPerRow());
                auto* dst = mat_.ptr<float>(y);
                for (int x = 0; x < cols; ++x) dst[x] = halfToFloat(src[x]);
            }
            widened_ = true;
            break;
        default: break;
        }
    }
    cv::Mat& mat() { return mat_; }
    void store() {
        if (!widened_) return;
        for (int y = 0; y < mat_.rows; ++y) {
            auto* dst = reinterpret_cast<std::uint16_t*>(texture_.contents() + y * texture_.bytesPerRow());
            const auto* src = mat_.ptr<float>(y);
            for (int x = 0; x < mat_.cols; ++x) dst[x] = floatToHalf(src[x]);
        }
    }

private:
    Texture& texture_;
    cv::Mat mat_;
    bool widened_ = false;
};

template <class Filter>
void encodeFilter(CommandBuffer& buffer, const char* label, const char* name, const TextureRef& source,
                  const TextureRef& destination, Filter filter) {
    HostPass pass;
    pass.label = label;
    pass.name = name;
    pass.textures = {{0, destination}, {1, source}};
    pass.run = [source, destination, filter] {
        if (!source || !destination || source->width() != destination->width() ||
            source->height() != destination->height() || source->pixelFormat() != destination->pixelFormat() ||
            source->pixelFormat() == PixelFormat::invalid)
            return;
        TextureMat in(*source);
        if (source == destination) {
            cv::Mat result;
            filter(in.mat(), result);
            result.copyTo(in.mat());
            in.store();
            return;
        }
        TextureMat out(*destination);
        filter(in.mat(), out.mat());
        out.store();
    };
    buffer.encodeHostPass(std::move(pass));
}

// Widths of three box blurs whose succession matches a Gaussian of `sigma`
// in variance (odd widths, the narrower ones first).
std::array<int, 3> boxWidthsForSigma(float sigma) {
    const double variance12 = 12.0 * double(sigma) * double(sigma);
    int lower = static_cast<int>(std::floor(std::sqrt(variance12 / 3.0 + 1.0)));
    if (lower % 2 == 0) --lower;
    const int upper = lower + 2;
    const double narrow = (variance12 - 3.0 * lower * lower - 12.0 * lower - 9.0) / (-4.0 * lower - 4.0);
    const int narrowCount = static_cast<int>(std::lround(narrow));
    std::array<int, 3> widths{};
    for (int i = 0; i < 3; ++i) widths[static_cast<std::size_t>(i)] = i < narrowCount ? lower : upper;
    return widths;
}

// A box blur over bands of rows in parallel. Each band reads the rows
// around it from the whole image (a band is a view into it), so the result
// is the one of a single blur; only the image's own edges are replicated.
void parallelBoxBlur(const cv::Mat& in, cv::Mat& out, int width, int height) {
    out.create(in.size(), in.type());
    const int bandRows = 64;
    const int bands = (in.rows + bandRows - 1) / bandRows;
    cv::parallel_for_(cv::Range(0, bands), [&](const cv::Range& range) {
        for (int band = range.start; band < range.end; ++band) {
            const int y0 = band * bandRows, y1 = std::min(in.rows, y0 + bandRows);
            cv::Mat target = out.rowRange(y0, y1);
            cv::blur(in.rowRange(y0, y1), target, cv::Size(width, height), cv::Point(-1, -1), cv::BORDER_REPLICATE);
        }
    });
}

// From this sigma on, three box blurs stand in for the Gaussian: they cost
// the same at any radius (running sums), where the Gaussian's cost grows
// with it, and differ from it by less than one 8-bit step on real images.
constexpr float boxApproximationSigma = 8.0f;

// The box blurs on 8-bit frames in our own integer code; false where it
// declines (other formats, boxes too wide for its sums).
bool boxBlurs(const cv::Mat& in, cv::Mat& out, const std::vector<int>& widths, const std::vector<int>& heights) {
    if (in.type() != CV_8UC4) return false;
    out.create(in.size(), in.type());
    return boxBlurs8(in.data, in.step, out.data, out.step, in.cols, in.rows, widths, heights);
}

}  // namespace

void GaussianBlur::encode(CommandBuffer& commandBuffer, const TextureRef& source, const TextureRef& destination) const {
    float sigma = sigma_;
    encodeFilter(commandBuffer, "GaussianBlur", "gaussianBlur", source, destination,
                 [sigma](const cv::Mat& in, cv::Mat& out) {
                     if (!(sigma > 0)) {
                         in.copyTo(out);
                         return;
                     }
                     if (sigma >= boxApproximationSigma) {
                         const auto widths = boxWidthsForSigma(sigma);
                         const std::vector<int> boxes(widths.begin(), widths.end());
                         if (boxBlurs(in, out, boxes, boxes)) return;
                         cv::Mat a, b;
                         parallelBoxBlur(in, a, widths[0], widths[0]);
                         parallelBoxBlur(a, b, widths[1], widths[1]);
                         parallelBoxBlur(b, out, widths[2], widths[2]);
                         return;
                     }
                     int radius = static_cast<int>(std::ceil(3.0f * sigma));
                     cv::GaussianBlur(in, out, cv::Size(2 * radius + 1, 2 * radius + 1), sigma, sigma,
                                      cv::BORDER_REPLICATE);
                 });
}

void GaussianBlur::encodeInPlace(CommandBuffer& commandBuffer, const TextureRef& texture) const {
    encode(commandBuffer, texture, texture);
}

BoxBlur::BoxBlur(DeviceRef device, int kernelWidth, int kernelHeight)
    : device_(std::move(device)), width_(std::max(1, kernelWidth) | 1), height_(std::max(1, kernelHeight) | 1) {}

void BoxBlur::encode(CommandBuffer& commandBuffer, const TextureRef& source, const TextureRef& destination) const {
    cv::Size size(width_, height_);
    encodeFilter(commandBuffer, "BoxBlur", "boxBlur", source, destination, [size](const cv::Mat& in, cv::Mat& out) {
        if (boxBlurs(in, out, {size.width}, {size.height})) return;
        parallelBoxBlur(in, out, size.width, size.height);
    });
}

void BoxBlur::encodeInPlace(CommandBuffer& commandBuffer, const TextureRef& texture) const {
    encode(commandBuffer, texture, texture);
}

}  // namespace gpu
