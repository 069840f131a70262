// The one renderer class behind every filter that has the skeleton's shape:
// it runs the kernel of its FilterDescription with the description's bundle
// images and parameters. A filter class is a ComputeFilter made from its row
// of a description table; see MonochromeFilter for the commented example.
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "filters/core/filter_description.h"
#include "filters/core/filter_renderer.h"
#include "filters/core/filter_skeleton.h"
#include "platform/foundation/field.h"

namespace quorin {

// Field syntax over one of a filter's own parameters:
// `filter.color = QuorinMetalColor{...}; QuorinMetalColor c = filter.color;`.
// A new value reaches the kernel at the next render.
template <class T>
class Parameter {
public:
    Parameter(const Parameter&) = delete;
    Parameter& operator=(const Parameter&) = delete;
    Parameter& operator=(const T& value) {
        slot_->set(ParameterValue(value));
        return *this;
    }
    operator T() const { return get(); }
    // Only values of type T are ever stored (ComputeFilter::parameter).
    T get() const { return std::get<T>(slot_->get()); }

private:
    friend class ComputeFilter;
    explicit Parameter(foundation::Field<ParameterValue>* slot) : slot_(slot) {}
    foundation::Field<ParameterValue>* slot_;
};

class ComputeFilter : public FilterRenderer, private FilterPassBindings {
public:
    // `description` must outlive the filter (descriptions are static tables).
    explicit ComputeFilter(const FilterDescription& description);
    ~ComputeFilter() override;

    const std::string& description() const override { return skeleton_.description(); }
    bool isPrepared() const override { return skeleton_.isPrepared(); }
    void prepareFilter(const pix::FormatDescriptionRef& format, int retainedBufferCountHint) override;
    void prepareTextures() override;
    gpu::TextureRef renderTexture(const gpu::TextureRef& input) override;
    void resetFilter() override { skeleton_.resetFilter(); }
    pix::FormatDescriptionRef outputFormatDescription() const override { return skeleton_.outputFormatDescription(); }
    pix::FormatDescriptionRef inputFormatDescription() const override { return skeleton_.inputFormatDescription(); }
    pix::PixelBufferRef renderPixelBuffer(const pix::PixelBufferRef& input) override;

    const FilterDescription& filterDescription() const { return description_; }
    // The skeleton's fields (pool, cache, pipeline, ...), for the filter's
    // owner and for tests.
    const FilterSkeleton& skeleton() const { return skeleton_; }
    // The current value of a parameter by name (common ones included: those
    // given to the render under way, else the fields).
    std::optional<ParameterValue> parameterValue(std::string_view name) const;

protected:
    // A typed handle on the own parameter `name`, which the description
    // must declare with a value of type T: another name or type stops the
    // program when the filter is made (descriptionFault).
    template <class T>
    Parameter<T> parameter(std::string_view name) {
        auto* field = slot(name);
        if (!std::holds_alternative<T>(field->get()))
            descriptionFault(std::string(description_.className) + ": parameter \"" + std::string(name) +
                             "\" is declared with another type");
        return Parameter<T>(field);
    }
    // The bundle images of this render (the description's by default).
    virtual std::vector<BundleImage> imagesForRender() const;
    // Called at every render once its frame textures exist, before the
    // bundle images are read and the command queue is taken: the place for
    // parameters a filter derives from others (a render that stops earlier
    // leaves them as the last render set them).
    virtual void willRender() {}

private:
    std::vector<gpu::TextureRef> extraTextures(const std::vector<gpu::TextureRef>& inputs) override;
    void encodeParameters(gpu::ComputeCommandEncoder& encoder) override;
    foundation::Field<ParameterValue>* slot(std::string_view name);

    const FilterDescription& description_;
    FilterSkeleton skeleton_;
    std::vector<std::unique_ptr<foundation::Field<ParameterValue>>> parameters_;  // in the description's order
};

// Reads and decodes bundle images in order; an image that is missing,
// unreadable or not an image leaves its place empty.
std::vector<gpu::TextureRef> loadBundleImages(const FilterSkeleton& skeleton, const std::vector<BundleImage>& images);

}  // namespace quorin
