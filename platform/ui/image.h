// Images of the view tree and the asset catalogue of named images.
//
// An Image is a size in points, a scale, an optional name and an optional
// backing that holds its pixels. The view tree only needs names and sizes;
// the drawing layer supplies backings (decoded or rasterised pixels) through
// the catalogue's provider, without this header knowing their type. An
// image made of pixels (camera frames, thumbnails, pictures drawn in code)
// holds an imageio::Image, the program's one picture type.
//
// The catalogue finds a named image (any UTF-8 name) as a resource of the
// main bundle: "<name>.svg" (size from the root element's width and height,
// else its viewBox) or "<name>.png" (size from its header). Explicitly
// registered images come first.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/imageio/image.h"
#include "platform/ui/geometry.h"

namespace ui {

// Pixels of an image, defined by whoever draws them.
class ImageBacking {
public:
    virtual ~ImageBacking() = default;
};

enum class ImageRenderingMode { automatic, alwaysOriginal, alwaysTemplate };

class Image {
public:
    Image() = default;
    explicit Image(Size size, double scale = 1, std::shared_ptr<const ImageBacking> backing = nullptr,
                   std::string name = {});
    // An image of those pixels: its size in points is theirs, oriented,
    // over their scale. Shares the pixels; no copy.
    explicit Image(imageio::Image pixels);

    // The catalogue's image of that name; none when it has none.
    static std::optional<Image> named(const std::string& name);

    const std::string& name() const { return name_; }
    Size size() const { return size_; }
    double scale() const { return scale_; }
    const std::shared_ptr<const ImageBacking>& backing() const { return backing_; }
    // The pixels it was made of; null for a named or sized image.
    const imageio::Image* pixels() const;
    ImageRenderingMode renderingMode() const { return renderingMode_; }
    Image withRenderingMode(ImageRenderingMode mode) const;

    friend bool operator==(const Image&, const Image&) = default;

private:
    std::string name_;
    Size size_;
    double scale_ = 1;
    std::shared_ptr<const ImageBacking> backing_;
    ImageRenderingMode renderingMode_ = ImageRenderingMode::automatic;
};

class ImageCatalog {
public:
    using Provider = std::function<std::optional<Image>(const std::string& name)>;

    static ImageCatalog& shared();

    std::optional<Image> image(const std::string& name);
    // An image under a name, found before any resource.
    void registerImage(const std::string& name, Image image);
    // Replaces the resource lookup (the drawing layer installs one that
    // rasterises); none restores the built-in lookup of names and sizes.
    void setProvider(Provider provider);
    // Forgets what was looked up (after resources change).
    void clearCache();

    // The built-in lookup: size of "<name>.svg" or "<name>.png" in the bundle.
    static std::optional<Image> imageFromBundle(const std::string& name);

private:
    ImageCatalog() = default;
    std::map<std::string, Image> registered_;
    std::map<std::string, std::optional<Image>> cache_;
    Provider provider_;
};

}  // namespace ui
