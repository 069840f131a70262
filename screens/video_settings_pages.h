// The video settings pages: VideoZoomView (the zoom ramp rate on a ruler),
// VideoQualityView (preset, codec, and on cameras with both ProRes and HDR
// video the HDR/ProRes choice and the ProRes flavour), VideoStabilizationView
// and VolumeButtonsView. Each page is the delegate of its pickers; a report
// stores its field and saves. A stored id with no row in its list marks
// nothing and is not scrolled to.
#pragma once

#include "pickers/exposure_rulers.h"
#include "pickers/video_format_bars.h"
#include "platform/ui/controls.h"
#include "platform/ui/label.h"
#include "screens/settings_page.h"

namespace quorin {

class VideoZoomView : public SettingsPage, public TorchLevelControlListDelegate {
public:
    VideoZoomView();
    ui::Weak<ui::Label> titleLabel, descriptionLabel;
    ui::Weak<TorchLevelControlList> videoZoomRateList;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void selectStoredRate();
    void didSelectTorchLevel(float value) override;
};

class VideoQualityView : public SettingsPage,
                         public VideoPresetSelectionListDelegate,
                         public CodecTypeListDelegate,
                         public CodecTypeListProResDelegate {
public:
    VideoQualityView();
    ui::Weak<ui::Label> proResCodecLabel;
    ui::Weak<ui::View> proResCodecView;
    ui::Weak<ui::Label> descriptionLabel, descriptionLabel2, advancedLabel;
    ui::Weak<ui::SegmentedControl> proResHDRSelector;  // 0 HDR, 1 ProRes
    ui::Weak<CodecTypeListProRes> proResCodecs;
    ui::Weak<ui::Label> titleLabel;
    ui::Weak<CodecTypeList> codecTypeList;
    ui::Weak<VideoPresetSelectionList> videoQualityList;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void selectStoredRows();
    void proResHDRSelectorValueChanged();
    void localizeTexts();
    void didSelectVideoPreset(int preset) override;
    void didSelectVideoCodec(int codec) override;
    void didSelectProResCodec(int codec) override;

private:
    void showProResList(bool shown);
};

class VideoStabilizationView : public SettingsPage, public VideoStabilizationModeListDelegate {
public:
    VideoStabilizationView();
    ui::Weak<ui::Label> descriptionLabel, titleLabel;
    ui::Weak<VideoStabilizationModeList> videoStabilizationList;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void selectStoredMode();
    void didSelectStabilizationMode(int mode) override;
};

class VolumeButtonsView : public SettingsPage {
public:
    VolumeButtonsView();
    ui::Weak<ui::Switch> volumeButtonSwitch;
    ui::Weak<ui::Label> buttonLabel, descriptionLabel, titleLabel;
    void viewDidLoad() override;
};

// Marks and centres (without animation) the first row of the ruler whose
// value equals `value` exactly; a value the ruler lacks leaves it as it is.
void selectRulerValue(RulerList& ruler, float value);

void registerVideoSettingsNibs();

}  // namespace quorin
