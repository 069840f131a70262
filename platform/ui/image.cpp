/*
 * Turns names into images and keeps pixels behind an opaque backing. ImageCatalog::image asks the
 * registered images, then the cache, then the provider or, when none is set, the bundle lookup;
 * what the last two answer is cached, a miss included. The bundle lookup parses a file just far
 * enough to learn its size and returns a named image without backing, so pixels() is null for it.
 * The maps have no lock, so calls on the shared catalogue must not overlap.
 */
#include "platform/ui/image.h"

#include <charconv>
#include <string_view>

#include "platform/foundation/bundle.h"
#include "platform/foundation/data.h"

namespace ui {

// A scale of zero, below zero or NaN becomes 1.
Image::Image(Size size, double scale, std::shared_ptr<const ImageBacking> backing, std::string name)
    : name_(std::move(name)), size_(size), scale_(scale > 0 ? scale : 1), backing_(std::move(backing)) {}

namespace {

// Local to this source, so pixels() can tell it from other backings by its type and answer null
// for those.
struct PixelBacking final : ImageBacking {
    explicit PixelBacking(imageio::Image p) : pixels(std::move(p)) {}
    imageio::Image pixels;
};

}  // namespace

// Members are initialised in the order the class declares them, so size_ and scale_ are read
// before the pixels move into the backing. Declaring backing_ ahead of them would read a
// moved-from picture.
Image::Image(imageio::Image pixels)
    : size_(pixels.size()), scale_(pixels.scale()), backing_(std::make_shared<PixelBacking>(std::move(pixels))) {}

// The pointer is valid for as long as some copy of this image holds the backing.
const imageio::Image* Image::pixels() const {
    auto* backing = dynamic_cast<const PixelBacking*>(backing_.get());
    return backing ? &backing->pixels : nullptr;
}

std::optional<Image> Image::named(const std::string& name) { return ImageCatalog::shared().image(name); }

// The copy shares the backing. Its mode takes part in ==, so it equals the source only if the mode
// was the same.
Image Image::withRenderingMode(ImageRenderingMode mode) const {
    Image copy = *this;
    copy.renderingMode_ = mode;
    return copy;
}

ImageCatalog& ImageCatalog::shared() {
    static ImageCatalog catalog;
    return catalog;
}

std::optional<Image> ImageCatalog::image(const std::string& name) {
    if (name.empty()) return std::nullopt;
    if (auto it = registered_.find(name); it != registered_.end()) return it->second;
    // A cached none counts as an answer: a missing name is not looked up again until clearCache()
    // or setProvider().
    if (auto it = cache_.find(name); it != cache_.end()) return it->second;
    std::optional<Image> found = provider_ ? provider_(name) : imageFromBundle(name);
    cache_.emplace(name, found);
    return found;
}

// Replaces an earlier image of that name. The cache needs no change, since registered images are
// found before it.
void ImageCatalog::registerImage(const std::string& name, Image image) { registered_[name] = std::move(image); }

void ImageCatalog::setProvider(Provider provider) {
    provider_ = std::move(provider);
    // Answers of the former lookup would otherwise hide the new provider's.
    cache_.clear();
}

void ImageCatalog::clearCache() { cache_.clear(); }

namespace {

// A length attribute of the <svg> element: "24", "24px", "24.5"; none for
// relative units, which give no intrinsic size.
std::optional<double> svgLength(std::string_view tag, std::string_view attribute) {
    std::size_t at = 0;
    while ((at = tag.find(attribute, at)) != std::string_view::npos) {
        // The name must follow white space. In `<svg stroke-width="2" width="24px">` the first
        // "width" follows a hyphen and is passed over; the second gives 24.
        bool boundary = at > 0 && (tag[at - 1] == ' ' || tag[at - 1] == '\n' || tag[at - 1] == '\t' || tag[at - 1] == '\r');
        std::size_t eq = at + attribute.size();
        while (eq < tag.size() && tag[eq] == ' ') ++eq;
        if (!boundary || eq >= tag.size() || tag[eq] != '=') {
            at += attribute.size();
            continue;
        }
        std::size_t quote = eq + 1;
        while (quote < tag.size() && tag[quote] == ' ') ++quote;
        if (quote >= tag.size() || (tag[quote] != '"' && tag[quote] != '\'')) return std::nullopt;
        std::size_t end = tag.find(tag[quote], quote + 1);
        if (end == std::string_view::npos) return std::nullopt;
        std::string_view value = tag.substr(quote + 1, end - quote - 1);
        double number = 0;
        // Parsing stops at the first character that is not part of the number, and the rest is the
        // unit: "24.5px" leaves "px" and gives 24.5, "100%" leaves "%" and gives none.
        auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
        if (ec != std::errc() || number <= 0) return std::nullopt;
        std::string_view unit = value.substr(ptr - value.data());
        if (!unit.empty() && unit != "px" && unit != "pt") return std::nullopt;
        return number;
    }
    return std::nullopt;
}

std::optional<Size> svgSize(const foundation::Data& data) {
    std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    std::size_t start = text.find("<svg");
    if (start == std::string_view::npos) return std::nullopt;
    std::size_t end = text.find('>', start);
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view tag = text.substr(start, end - start);
    auto w = svgLength(tag, "width"), h = svgLength(tag, "height");
    // One length alone is not enough. With width="100%", height="24" and viewBox="0 0 48 24" the
    // width gives none, so the view box decides: 48 by 24.
    if (w && h) return Size{*w, *h};
    std::size_t vb = tag.find("viewBox");
    if (vb == std::string_view::npos) return std::nullopt;
    std::size_t q = tag.find_first_of("\"'", vb);
    if (q == std::string_view::npos) return std::nullopt;
    double values[4] = {};
    const char* p = tag.data() + q + 1;
    const char* last = tag.data() + tag.size();
    // Four numbers parted by spaces or commas; fewer than four give none. The first two are the
    // box's origin and do not affect the size.
    for (double& v : values) {
        while (p < last && (*p == ' ' || *p == ',')) ++p;
        auto [next, ec] = std::from_chars(p, last, v);
        if (ec != std::errc()) return std::nullopt;
        p = next;
    }
    if (values[2] <= 0 || values[3] <= 0) return std::nullopt;
    return Size{values[2], values[3]};
}

std::optional<Size> pngSize(const foundation::Data& data) {
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The 24 bytes reach to the end of the height: 8 of signature, 8 for the first chunk's length
    // and type, then width and height, 4 bytes each with the highest first.
    if (data.size() < 24 || !std::equal(signature, signature + 8, data.begin())) return std::nullopt;
    auto be32 = [&](std::size_t at) {
        return (std::uint32_t(data[at]) << 24) | (std::uint32_t(data[at + 1]) << 16) | (std::uint32_t(data[at + 2]) << 8) |
               std::uint32_t(data[at + 3]);
    };
    std::uint32_t w = be32(16), h = be32(20);
    if (w == 0 || h == 0) return std::nullopt;
    return Size{double(w), double(h)};
}

}  // namespace

std::optional<Image> ImageCatalog::imageFromBundle(const std::string& name) {
    auto& bundle = foundation::Bundle::main();
    if (auto path = bundle.pathForResource(name, "svg")) {
        if (auto data = foundation::readFile(*path)) {
            if (auto size = svgSize(*data)) return Image(*size, 1, nullptr, name);
        }
        // An SVG that exists settles the matter: if it cannot be read or sized, a PNG of the same
        // name is not tried.
        return std::nullopt;
    }
    if (auto path = bundle.pathForResource(name, "png")) {
        if (auto data = foundation::readFile(*path)) {
            if (auto size = pngSize(*data)) return Image(*size, 1, nullptr, name);
        }
    }
    return std::nullopt;
}

}  // namespace ui
