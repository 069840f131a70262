// EditView: the render chain (depth effect and depth mix for depth photos,
// the basic adjustments, the catalogue filter, the display) and the answers
// to the RAW panel, the depth panel and the crop screen, each of which
// writes the edit model and renders again.
#include <map>
#include <sstream>

#include "editor/edit_view.h"
#include "platform/foundation/console.h"
#include "platform/ui/animation.h"

namespace quorin {

namespace {

using ModelField = float AdjustmentModelEncode::*;

// Ties the name a primary ruler reports to the model field it sets, so didSelectPrimaryValue needs
// no chain of comparisons. The keys must match the reported names to the letter, spaces included.
// Tint and haze slope are absent because they arrive through didSelectSecondaryValue.
const std::map<std::string, ModelField>& primaryFields() {
    static const std::map<std::string, ModelField> fields{
        {"Brightness", &AdjustmentModelEncode::brightness}, {"Exposure", &AdjustmentModelEncode::exposure},
        {"Temp", &AdjustmentModelEncode::temperature},      {"Contrast", &AdjustmentModelEncode::contrast},
        {"Saturation", &AdjustmentModelEncode::saturation}, {"Sharpen", &AdjustmentModelEncode::sharpen},
        {"Fade", &AdjustmentModelEncode::fade},             {"Highlight", &AdjustmentModelEncode::highlight},
        {"Shadows", &AdjustmentModelEncode::shadows},       {"Gamma", &AdjustmentModelEncode::gamma},
        {"Hue", &AdjustmentModelEncode::hue},               {"Noise Reduction", &AdjustmentModelEncode::noiceReduction},
        {"Vibrance", &AdjustmentModelEncode::vibrance},     {"White Balance", &AdjustmentModelEncode::whiteBalance},
        {"Haze", &AdjustmentModelEncode::haze},             {"Vintage", &AdjustmentModelEncode::vintage},
        {"Monochrome", &AdjustmentModelEncode::monochrome},
    };
    return fields;
}

// A value of exactly 0 leaves the renderer's own value.
gpu::TextureRef renderThrough(FilterRenderer& renderer, float intensity, float threshold,
                              const gpu::TextureRef& input) {
    // Textures are prepared at the first render that uses this renderer, not when it is installed.
    if (!renderer.isPrepared()) renderer.prepareTextures();
    if (intensity != 0) renderer.intensity = intensity;
    if (threshold != 0) renderer.threshold = threshold;
    return renderer.renderTexture(input);
}

// Stream formatting keeps log lines short: 0.5 prints as "0.5", where std::to_string would give
// "0.500000".
std::string valueText(float value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

}  // namespace

// The render chain calls this off the main thread, while isUnsaved and the menu belong to the main
// thread, hence the post. The model is captured by value, so the comparison uses the edit that was
// rendered. A photo, or a video without a model, is marked unsaved without comparing.
void EditView::setUnsavedOnMain(const std::optional<AdjustmentModelEncode>& model) {
    postToMain([model](EditView& self) {
        // A video's edit drawn back to what the library holds (a film
        // chosen and taken off again) leaves nothing to save.
        if (self.isVideoEdit && model)
            self.isUnsaved = !drawsTheSame(*model, self.libraryEdit_.value_or(freshAdjustmentModel()));
        else
            self.isUnsaved = true;
        // The cells read isUnsaved only when they are built, so the red plates change only after a
        // reload.
        if (self.bottomMenu) self.bottomMenu->reloadData();
    });
}

void EditView::renderEditedTexture() {
    // The model is copied at the call, so edits made while the render waits or runs cannot mix
    // into it; they bring their own render.
    renderQueue_.async([this, model = adjustmentModel] { renderChain(model); });
}

// Puts the renderer at an index into the slot. The slot shares ownership with the list, so
// emptying it does not destroy the renderer. An index outside the list leaves the slot empty: with
// 5 renderers, -1 and 5 both do, and the callers must test the slot afterwards.
void EditView::installRenderer(std::int64_t index, const std::vector<std::shared_ptr<FilterRenderer>>& list,
                               std::shared_ptr<FilterRenderer>& slot) {
    // The outgoing renderer is reset even when the same index is installed again, so this must
    // come before renderThrough sets its values.
    if (slot) slot->resetFilter();
    slot.reset();
    if (index < 0 || index >= static_cast<std::int64_t>(list.size())) {
        foundation::debug("installRenderer: no renderer at index " + std::to_string(index));
        return;
    }
    slot = list[static_cast<std::size_t>(index)];
}

// Runs the stages in a fixed order, each drawing on the texture of the one before. A stage that
// yields no texture ends the render early, before editedMetalTexture and the display are touched.
void EditView::renderChain(const std::optional<AdjustmentModelEncode>& model, bool marksUnsaved) {
    if (marksUnsaved) setUnsavedOnMain(model);
    // The display keeps the last complete picture until this render ends.
    if (!editMetalTexture || !model) return;
    gpu::TextureRef texture = editMetalTexture;

    // The depth stage needs the map, its parameters, the input format and a chosen effect; if one
    // is lacking, the picture goes on to the adjustments as it is.
    if (depthMap && depthRenderParameters && inputTextureFormat && model->selectedDepthFilterId != noDepthEffect) {
        installRenderer(model->selectedDepthFilterId, filterRenderersDepthPhoto, photoDepthFilter);
        if (!photoDepthFilter) return;
        // The effect's picture is kept apart from the plain one because the mix below takes both,
        // along with the depth map.
        editedDepthMetalTexture =
            renderThrough(*photoDepthFilter, model->selectedDepthFilterVal1, model->selectedDepthFilterVal2, texture);
        if (!editedDepthMetalTexture) return;
        if (depthMixFilter) {
            if (!depthMixFilter->isPrepared()) depthMixFilter->prepareTextures();
            depthMixFilter->depthRenderParameters = *depthRenderParameters;
            depthMixFilter->intensity = model->selectedDepthRulerVal;
            depthMixFilter->flipValue = model->flipValue;
            texture = depthMixFilter->renderTexture(texture, editedDepthMetalTexture, depthMap, *inputTextureFormat);
            if (!texture) return;
        }
    }

    texture = renderAdjustments(*model, texture);
    if (!texture) return;
    if (adjustsFilter)
        foundation::debug("editedMetalTexture : " + std::to_string(texture->width()) + " x " + std::to_string(texture->height()));
    // The film comes after the adjustments, so it works on the adjusted colours; swapping the two
    // would change the look of existing edits.
    texture = renderCatalogueFilter(*model, texture);
    if (!texture) return;

    editedMetalTexture = texture;
    display_->setMetalTexture(texture);
    display_->setDrawing(true);
}

// Copies the whole set of values at each render because the filter object is kept between renders:
// a field left out would hold its last value. Unlike in renderThrough, a 0 is written too, so a
// ruler moved back to 0 takes effect. Without a filter the texture passes through.
gpu::TextureRef EditView::renderAdjustments(const AdjustmentModelEncode& model, const gpu::TextureRef& texture) {
    if (!adjustsFilter) return texture;
    if (!adjustsFilter->isPrepared()) adjustsFilter->prepareTextures();
    AdjustsFilter& f = *adjustsFilter;
    f.brightness = model.brightness, f.exposure = model.exposure, f.temperature = model.temperature;
    f.contrast = model.contrast, f.saturation = model.saturation, f.sharpen = model.sharpen;
    f.fade = model.fade, f.highlight = model.highlight, f.shadows = model.shadows, f.gamma = model.gamma;
    f.hue = model.hue, f.vibrance = model.vibrance, f.whiteBalance = model.whiteBalance, f.tint = model.tint;
    f.noiceReduction = model.noiceReduction, f.haze = model.haze, f.hazeSlope = model.hazeSlope;
    f.vintage = model.vintage, f.monochrome = model.monochrome;
    return f.render(texture);
}

gpu::TextureRef EditView::renderCatalogueFilter(const AdjustmentModelEncode& model, const gpu::TextureRef& texture) {
    // A negative id means no film, as didRemoveFilter sets it. An id beyond the list also passes
    // the picture through below, whereas a missing depth renderer ends the render.
    if (model.selectedFilterId < 0) return texture;
    installRenderer(model.selectedFilterId, filterRenderersPhoto, photoFilter);
    if (!photoFilter) return texture;
    return renderThrough(*photoFilter, model.selectedFilterVal1, model.selectedFilterVal2, texture);
}

// With an entry the value belongs to a film, without one to the basic adjustment called name. An
// unknown name changes nothing but still renders.
void EditView::didSelectPrimaryValue(const std::string& name, const std::optional<FilterEntry>& entry, float value) {
    if (!adjustmentModel) adjustmentModel = freshAdjustmentModel();
    if (entry) {
        if (auto code = entry->integer("FilterCode")) {
            foundation::debug("didselectItem code : " + std::to_string(*code));
            // Catalogue codes run 2 ahead of the renderer index: code 7 selects renderer 5. The
            // menu adds the 2 back when it marks the chosen film, so both places must change
            // together.
            selectedFilterCode = static_cast<int>(*code - 2);
            adjustmentModel->selectedFilterId = *code - 2;
        }
        adjustmentModel->selectedFilterVal1 = value;
    } else if (auto it = primaryFields().find(name); it != primaryFields().end()) {
        adjustmentModel.value().*(it->second) = value;
    }
    renderEditedTexture();
}

// Unlike the primary value, this creates no model: without one the value is dropped. Only two
// adjustments have a second value here, and other names are ignored.
void EditView::didSelectSecondaryValue(const std::string& name, const std::optional<FilterEntry>& entry,
                                       float value) {
    if (adjustmentModel) {
        if (entry) {
            adjustmentModel->selectedFilterVal2 = value;
        } else if (name == "White Balance") {
            adjustmentModel->tint = value;
        } else if (name == "Haze") {
            adjustmentModel->hazeSlope = value;
        }
    }
    renderEditedTexture();
}

void EditView::didRemoveFilter() {
    // The removed film must not come back at the next render or in the save.
    if (adjustmentModel) adjustmentModel->selectedFilterId = -1;
    // The slot is emptied on the render queue, where renderEditedTexture runs the chain that uses
    // it. The chain itself would not do so, since it returns on a negative id before reaching
    // installRenderer. Queued ahead of the new render.
    renderQueue_.async([this] {
        if (photoFilter) photoFilter->resetFilter();
        photoFilter.reset();
    });
    renderEditedTexture();
}

namespace {

// What a depth ruler's report is called and the model's field it sets.
struct DepthRulerField {
    const char* label;
    float AdjustmentModelEncode::*field;
};

DepthRulerField depthRulerField(DepthRulerValue::Ruler ruler) {
    switch (ruler) {
    case DepthRulerValue::Ruler::first:
        return {"didselectDepthFilterList1Value", &AdjustmentModelEncode::selectedDepthFilterVal1};
    case DepthRulerValue::Ruler::second:
        return {"didselectDepthFilterList2Value", &AdjustmentModelEncode::selectedDepthFilterVal2};
    // Strength leaves the switch for the return at the end, which also gives the function a result
    // for any other value.
    case DepthRulerValue::Ruler::strength: break;
    }
    return {"didselectDepthRulerListValue", &AdjustmentModelEncode::selectedDepthRulerVal};
}

}  // namespace

void EditView::storeDepthValue(DepthRulerValue::Ruler ruler, int code, float value) {
    const auto [label, field] = depthRulerField(ruler);
    foundation::debug(std::string(label) + " : value : " + valueText(value) +
                      " selectedDepthFilterCode : " + std::to_string(code));
    if (adjustmentModel) {
        // A ruler's report also selects its effect. The code is stored without the offset of 2
        // that films have, and serves directly as the index into the depth renderers.
        adjustmentModel->selectedDepthFilterId = code;
        adjustmentModel.value().*field = value;
    }
}

void EditView::depthValueChanged(DepthRulerValue::Ruler ruler, int code, float value) {
    storeDepthValue(ruler, code, value);
    renderEditedTexture();
}

// Stores all the values before rendering once, so three rulers cost one render and no half-set
// effect is drawn. An empty list renders the edit as it stands.
void EditView::didselectDepthEffectValues(int code, const std::vector<DepthRulerValue>& values) {
    for (const auto& v : values) storeDepthValue(v.ruler, code, v.value);
    renderEditedTexture();
}

void EditView::didselectDepthRulerListValue(int code, float value) {
    depthValueChanged(DepthRulerValue::Ruler::strength, code, value);
}

void EditView::didselectDepthFilterList1Value(int code, float value) {
    depthValueChanged(DepthRulerValue::Ruler::first, code, value);
}

void EditView::didselectDepthFilterList2Value(int code, float value) {
    depthValueChanged(DepthRulerValue::Ruler::second, code, value);
}

void EditView::didselectFlipButton(float value) {
    foundation::debug("didselectFlipButton : " + valueText(value));
    // Drawn by the strength the depth panel tells right after it, so the
    // picture changes once per press.
    if (adjustmentModel) adjustmentModel->flipValue = value;
}

// Only the effect id is cleared; the ruler values and the flip stay in the model, unused while
// renderChain skips the depth stage.
void EditView::didResetDepthFilterType() {
    foundation::print("didResetDepthFilterType");
    // No effect chosen: the picture goes back to what it is without one.
    if (adjustmentModel) adjustmentModel->selectedDepthFilterId = noDepthEffect;
    renderEditedTexture();
}

void EditView::cropScreenDidCrop(CropViewController&, const imageio::Image& cropped, const CropInfo& info, double,
                                 double) {
    foundation::debug("CropInfo " + description(info));
    ui::animate(0.5, [weak = ui::Weak<ui::View>(cropContainer)] {
        if (auto* box = weak.get()) box->setAlpha(0);
    });
    postToMain([cropped, info](EditView& self) {
        // The adjustments filter is used on the render queue, so its reset is queued there too,
        // ahead of whatever applyCroppedImage may queue.
        self.renderQueue_.async([&self] {
            if (self.adjustsFilter) self.adjustsFilter->reset();
        });
        self.applyCroppedImage(cropped);
        if (self.bottomMenu) self.bottomMenu->reloadData();
        self.cropInfo = info;
        if (self.adjustmentModel) {
            // The order of these eight numbers is the format of cropInfos: translation x and y,
            // rotation, scale, crop width and height, view width and height. Code that reads them
            // back depends on it.
            self.adjustmentModel->cropInfos = {
                static_cast<float>(info.translation.x),   static_cast<float>(info.translation.y),
                static_cast<float>(info.rotation),        static_cast<float>(info.scale),
                static_cast<float>(info.cropSize.width),  static_cast<float>(info.cropSize.height),
                static_cast<float>(info.imageViewSize.width), static_cast<float>(info.imageViewSize.height)};
        }
    });
}

// Cancelling only fades the crop container out; the model and the picture stay as they were, so
// nothing is rendered.
void EditView::cropScreenDidCancel(CropViewController&, const std::optional<imageio::Image>&) {
    ui::animate(0.5, [weak = ui::Weak<ui::View>(cropContainer)] {
        if (auto* box = weak.get()) box->setAlpha(0);
    });
}

}  // namespace quorin
