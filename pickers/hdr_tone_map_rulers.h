// The HDR editing screen's tone-map rulers: Drago (gamma, saturation,
// bias), Reinhard (gamma, intensity, light and colour adaptation), Mantiuk
// (gamma, scale, saturation) and the plain gamma tone map. Each reports the
// entry under its centre to one operation of DragoGammaRulerDelegate; the
// screen positions them on its fields each time it is shown.
#pragma once

#include <memory>

#include "pickers/hdr_ruler.h"

namespace quorin {

class DragoGammaRulerDelegate {
public:
    virtual ~DragoGammaRulerDelegate() = default;
    virtual void didSelectDragoGamma(float value) = 0;
    virtual void didSelectDragoSaturation(float value) = 0;
    virtual void didSelectDragoBias(float value) = 0;
    virtual void didSelectReinhardGamma(float value) = 0;
    virtual void didSelectReinhardIntensity(float value) = 0;
    virtual void didSelectReinhardLightAdaptation(float value) = 0;
    virtual void didSelectReinhardColorAdaptation(float value) = 0;
    virtual void didSelectMantiukGamma(float value) = 0;
    virtual void didSelectMantiukScale(float value) = 0;
    virtual void didSelectMantiukSaturation(float value) = 0;
    virtual void didSelectToneMapGamma(float value) = 0;
};

// One member: its range and the operation it reports through. The screen
// holds its rulers, so `delegateVal` does not hold the screen.
template <void (DragoGammaRulerDelegate::*Operation)(float)>
class ToneMapRuler : public HdrRuler {
public:
    ToneMapRuler(PickerNibKey key, const ui::Rect& frame, float min, float max, float stepValue)
        : HdrRuler(key, frame, {Family::toneMap, {55, 35}, min, max, stepValue}) {}

    ui::Weak<DragoGammaRulerDelegate> delegateVal;

protected:
    bool report(float value) override {
        auto* screen = delegateVal.get();
        if (!screen) return false;
        (screen->*Operation)(value);
        return true;
    }
};

#define QUORIN_TONE_MAP_RULER(Name, operation, min, max, stepValue)                                   \
    class Name : public ToneMapRuler<&DragoGammaRulerDelegate::operation> {                            \
    public:                                                                                            \
        Name(PickerNibKey key, const ui::Rect& frame) : ToneMapRuler(key, frame, min, max, stepValue) {} \
    };

QUORIN_TONE_MAP_RULER(DragoGammaRuler, didSelectDragoGamma, 0.0f, 5.0f, 0.01f)
QUORIN_TONE_MAP_RULER(DragoSaturationRuler, didSelectDragoSaturation, 0.0f, 5.0f, 0.01f)
QUORIN_TONE_MAP_RULER(DragoBiasRuler, didSelectDragoBias, 0.0f, 1.0f, 0.01f)
QUORIN_TONE_MAP_RULER(ReinhardGammaRuler, didSelectReinhardGamma, 0.0f, 5.0f, 0.01f)
QUORIN_TONE_MAP_RULER(ReinhardIntencityRuler, didSelectReinhardIntensity, -8.0f, 8.0f, 0.2f)
QUORIN_TONE_MAP_RULER(ReinhardLightAdaptationRuler, didSelectReinhardLightAdaptation, 0.0f, 1.0f, 0.05f)
QUORIN_TONE_MAP_RULER(ReinhardColorAdaptationRuler, didSelectReinhardColorAdaptation, 0.0f, 1.0f, 0.05f)
QUORIN_TONE_MAP_RULER(MantiukGammaRuler, didSelectMantiukGamma, 0.0f, 5.0f, 0.01f)
QUORIN_TONE_MAP_RULER(MantiukScaleRuler, didSelectMantiukScale, 0.0f, 1.0f, 0.01f)
QUORIN_TONE_MAP_RULER(MantiukSaturation, didSelectMantiukSaturation, 0.0f, 5.0f, 0.01f)
QUORIN_TONE_MAP_RULER(ToneMapGammeList, didSelectToneMapGamma, 0.0f, 5.0f, 0.01f)

#undef QUORIN_TONE_MAP_RULER

}  // namespace quorin
