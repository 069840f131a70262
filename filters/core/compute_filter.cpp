/*
 * Runs the one kernel a description names, with each render passed to the skeleton, which calls
 * back into this object for extra textures and buffer values. The constructor turns the
 * description's parameters into fields; typed handles write them and `parameterValue` reads them
 * by name. In a render, `extraTextures` comes before `encodeParameters`, so values derived in
 * `willRender` are in the fields before they are bound.
 */
#include "filters/core/compute_filter.h"

#include "platform/foundation/bundle.h"
#include "platform/foundation/data.h"

namespace quorin {

ComputeFilter::ComputeFilter(const FilterDescription& description)
    : FilterRenderer(description.intensity, description.threshold, description.quantizationLevels),
      description_(description),
      skeleton_(description.className, description.kernel, description.encoderLabel) {
    // Filled here because subclass members call `parameter()` right after this constructor. Each
    // field is its own allocation, so the pointers kept by handles stay valid as the vector grows.
    // Index i must match the description's entry i, since lookups by name rely on it.
    for (const auto& p : description.parameters)
        parameters_.push_back(std::make_unique<foundation::Field<ParameterValue>>(p.initial));
}

ComputeFilter::~ComputeFilter() = default;

void ComputeFilter::prepareFilter(const pix::FormatDescriptionRef& format, int hint) {
    skeleton_.prepareFilter(format, hint);
}

void ComputeFilter::prepareTextures() {
    if (description_.texturePath) skeleton_.prepareTextures();
}

gpu::TextureRef ComputeFilter::renderTexture(const gpu::TextureRef& input) {
    // Without a texture path the caller gets null, and `prepareTextures` has prepared nothing.
    if (!description_.texturePath) return nullptr;
    return skeleton_.renderTexture(input, *this);
}

pix::PixelBufferRef ComputeFilter::renderPixelBuffer(const pix::PixelBufferRef& input) {
    return skeleton_.renderPixelBuffer({input}, *this);
}

std::vector<BundleImage> ComputeFilter::imagesForRender() const { return description_.images; }

std::vector<gpu::TextureRef> ComputeFilter::extraTextures(const std::vector<gpu::TextureRef>&) {
    // Must run first: a subclass may derive here the values its `imagesForRender` depends on.
    willRender();
    return loadBundleImages(skeleton_, imagesForRender());
}

void ComputeFilter::encodeParameters(gpu::ComputeCommandEncoder& encoder) {
    encodeDescribedBuffers(encoder, description_, [this](std::string_view name) { return parameterValue(name); });
}

foundation::Field<ParameterValue>* ComputeFilter::slot(std::string_view name) {
    for (std::size_t i = 0; i < description_.parameters.size(); ++i)
        if (description_.parameters[i].name == name) return parameters_[i].get();
    // Ends the program, so no return follows.
    descriptionFault(std::string(description_.className) + ": no parameter \"" + std::string(name) +
                     "\" in its description");
}

std::optional<ParameterValue> ComputeFilter::parameterValue(std::string_view name) const {
    // Taken once per lookup. The common names are matched first, so an own parameter with one of
    // these names would never be reached.
    const auto common = renderValues();
    if (name == "intensity") return ParameterValue(common.intensity);
    if (name == "threshold") return ParameterValue(common.threshold);
    if (name == "quantizationLevels") return ParameterValue(common.quantizationLevels);
    for (std::size_t i = 0; i < description_.parameters.size(); ++i)
        if (description_.parameters[i].name == name) return parameters_[i]->get();
    return std::nullopt;
}

std::vector<gpu::TextureRef> loadBundleImages(const FilterSkeleton& skeleton, const std::vector<BundleImage>& images) {
    // All located first, then all read, then all decoded.
    std::vector<std::optional<std::filesystem::path>> paths;
    for (const auto& image : images)
        paths.push_back(foundation::Bundle::main().pathForResource(std::string(image.name), std::string(image.extension)));
    std::vector<std::optional<foundation::Data>> files;
    for (const auto& path : paths) files.push_back(path ? foundation::readFile(*path) : std::nullopt);
    std::vector<gpu::TextureRef> textures;
    for (std::size_t i = 0; i < images.size(); ++i) {
        gpu::TextureRef texture = files[i] ? skeleton.loadLookupTexture(*files[i]) : nullptr;
        if (texture) texture->setLabel(std::string(images[i].name));
        // A null is pushed too, so later images keep their texture positions: with the second of
        // three missing, the third is still at position 2.
        textures.push_back(std::move(texture));
    }
    return textures;
}

}  // namespace quorin
