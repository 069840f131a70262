// HDREditView: the colour step every result passes through (the automatic
// correction with fixed values, or the manual values of the adjustment
// panel), the switch between them and the panel's reports. The filter runs
// on "hdrprocess" only.
#include <map>

#include "app/core/default_settings.h"
#include "app/core/main_settings.h"
#include "hdr/edit/hdr_edit_view.h"
#include "platform/foundation/console.h"

namespace quorin {

namespace {

namespace S = MainSettings;
using ModelField = float AdjustmentModelEncode::*;

// The panel's names and the fields they set.
const std::map<std::string, ModelField>& adjustmentFields() {
    // The table is built on the first call and reused afterwards. Storing pointers to members lets
    // one lookup pick the float to write: "Exposure" yields the exposure field, which
    // didSelectPrimaryValue then sets on whichever model it holds. A new slider needs an entry
    // here and a line in handOver.
    static const std::map<std::string, ModelField> fields{
        {"Brightness", &AdjustmentModelEncode::brightness},
        {"Exposure", &AdjustmentModelEncode::exposure},
        {"Temp", &AdjustmentModelEncode::temperature},
        {"Contrast", &AdjustmentModelEncode::contrast},
        {"Saturation", &AdjustmentModelEncode::saturation},
        {"Sharpen", &AdjustmentModelEncode::sharpen},
        {"Fade", &AdjustmentModelEncode::fade},
        {"Highlight", &AdjustmentModelEncode::highlight},
        {"Shadows", &AdjustmentModelEncode::shadows},
        {"Gamma", &AdjustmentModelEncode::gamma},
        {"Hue", &AdjustmentModelEncode::hue},
        {"Vibrance", &AdjustmentModelEncode::vibrance},
        {"White Balance", &AdjustmentModelEncode::whiteBalance},
        {"Noise Reduction", &AdjustmentModelEncode::noiceReduction},
        {"Haze", &AdjustmentModelEncode::haze},
        {"Vintage", &AdjustmentModelEncode::vintage},
        {"Monochrome", &AdjustmentModelEncode::monochrome},
    };
    return fields;
}

// The eighteen values the filter takes (not bloom, not tint).
void handOver(const AdjustmentModelEncode& m, AdjustsFilter& f) {
    // The same filter object serves the automatic and the manual pass, so each of these fields is
    // overwritten on each call. A field skipped here would keep the value of the pass before.
    f.brightness = m.brightness;
    f.exposure = m.exposure;
    f.temperature = m.temperature;
    f.contrast = m.contrast;
    f.saturation = m.saturation;
    f.sharpen = m.sharpen;
    f.fade = m.fade;
    f.highlight = m.highlight;
    f.shadows = m.shadows;
    f.gamma = m.gamma;
    f.hue = m.hue;
    f.vibrance = m.vibrance;
    f.whiteBalance = m.whiteBalance;
    f.noiceReduction = m.noiceReduction;
    f.haze = m.haze;
    f.hazeSlope = m.hazeSlope;
    f.vintage = m.vintage;
    f.monochrome = m.monochrome;
}

}  // namespace

void HDREditView::applyAutoColorCorrection() {
    // The model is created once and kept. Just seven fields are set below; the others stay as the
    // model already has them.
    if (!adjustmentModelAuto) adjustmentModelAuto = freshAdjustmentModel();
    auto& m = *adjustmentModelAuto;
    m.exposure = 0.1f;
    m.temperature = 0.2f;
    m.contrast = 1.07f;
    m.saturation = 1.03f;
    m.sharpen = 0.45f;
    m.gamma = 1.1f;
    m.noiceReduction = 0.3f;
    applyAdjustments(m);
}

void HDREditView::applyAdjustments(const AdjustmentModelEncode& model) {
    // Cleared first, so that leaving early does not keep an edited texture from an older result.
    editedMetalTexture = nullptr;
    if (!editMetalTexture || !adjustsFilter) return;
    editedMetalTexture = editMetalTexture;
    stopPreview();
    if (!adjustsFilter->isPrepared()) adjustsFilter->prepareTextures();
    // The filter's input is editMetalTexture, not the last corrected output, so corrections do not
    // pile up: contrast 1.07 applied twice still gives 1.07, not about 1.145. If render returns
    // nothing, editedMetalTexture stays the uncorrected texture.
    handOver(model, *adjustsFilter);
    // Without a texture the preview stays stopped until the next result.
    if (auto out = adjustsFilter->render(editedMetalTexture)) {
        editedMetalTexture = out;
        showTexture(out);
    }
}

void HDREditView::removeColorCorrection() {
    // Goes back to the picture stored by showResult before its colour step. Both textures are
    // replaced, so a later correction starts from this picture too.
    finalImage = unEditedHdrImage;
    foundation::debug("removeColorCorrection");
    if (!finalImage) return;
    auto texture = textureFromJPEG(*finalImage);
    if (!texture) return;
    editMetalTexture = texture;
    editedMetalTexture = texture;
    showTexture(texture);
}

void HDREditView::autoColorCorrectionSwitchVal() {
    // The switch is read here, before the work is queued, and its value is copied into both
    // closures. The job therefore does what was asked at the tap even if the switch moves
    // meanwhile.
    const bool on = autoColorCorrectionSwitch->isOn();
    S::defaultSettings.isApplyAutoColorCorrection = on;
    saveSettings();
    showLoader();
    enqueue([on](HDREditView& self) {
        if (on) {
            self.applyAutoColorCorrection();
        } else {
            self.removeColorCorrection();
        }
        // Views are touched through onMain, not from the queued job. The manual panel is hidden
        // while the automatic correction is on.
        self.onMain([on](HDREditView& screen) {
            screen.hideLoader();
            if (screen.rawFilterList) screen.rawFilterList->setHidden(on);
        });
    });
}

void HDREditView::applyManualAdjustments() {
    // The job gets its own copy of the model, so slider moves made after this call do not change
    // values it is reading. With no manual model yet, fresh values are used.
    enqueue([model = adjustmentModel.value_or(freshAdjustmentModel())](HDREditView& self) {
        self.applyAdjustments(model);
    });
}

void HDREditView::didSelectPrimaryValue(const std::string& name, const std::optional<FilterEntry>&, float value) {
    foundation::debug("filterName : " + name);
    if (!adjustmentModel) adjustmentModel = freshAdjustmentModel();
    // An unknown name changes no field, but the adjustments are still applied again.
    if (auto it = adjustmentFields().find(name); it != adjustmentFields().end()) (*adjustmentModel).*(it->second) = value;
    applyManualAdjustments();
}

}  // namespace quorin
