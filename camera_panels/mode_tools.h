// The mode tools above the exposure panel: one tool set per camera mode
// (ND frames and seconds, panorama quality, the depth-effect lists, the
// frame rate with its flip button, the dual-window layout, slow motion,
// time-lapse interval, and the three HDR sets: bracket biases, single
// manual shots, manual bracket). The panel loads its views from the nib
// "ModeTools"; a tool set shows by its views' alpha.
//
// The depth lists join the nib and the set-up order when they are built;
// their views are here already, so the tool-id table is complete.
#pragma once

#include <memory>

#include "pickers/depth_effect_table.h"
#include "pickers/depth_filter_list.h"
#include "pickers/depth_rulers.h"
#include "pickers/dual_window_pickers.h"
#include "pickers/frame_count_rulers.h"
#include "pickers/hdr_bracket_rulers.h"
#include "pickers/hdr_mode_selector_list.h"
#include "pickers/panorama_quality_ruler.h"
#include "pickers/timer_bars.h"
#include "pickers/video_format_bars.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/layout_constraint.h"
#include "platform/ui/view.h"

namespace quorin {

// What the panel tells the camera screen.
class ModeToolsDelegate {
public:
    virtual ~ModeToolsDelegate() = default;
    virtual void didSelectHdrISO(float iso) = 0;
    virtual void didSelectHdrShutterSpeed(float value) = 0;
    virtual void hdrReset() = 0;
    virtual void hdrFinish() = 0;
    virtual void flip() = 0;
};

class ModeTools : public ui::View,
                  public hdrISOListDelegate,
                  public hdrShutterSpeedListDelegate,
                  public HdrModeSelectorDelegate {
public:
    // The height the nib lays its bands out at when the panel starts closed.
    static constexpr double builtHeight = 60;
    // The height of a picker in the panel: one row of its tiles (35 points
    // and the layout's insets), too low for a second.
    static constexpr double pickerRowHeight = 47;

    explicit ModeTools(const ui::Rect& frame = {0, 0, 390, builtHeight});

    ui::Weak<ModeToolsDelegate> delegate;
    // The nib's root view, owned through the view tree.
    ui::Weak<ui::View> view;

    // ---- outlets (nib "ModeTools")
    // Single manual HDR shots.
    ui::Weak<ui::View> hdrManualView;
    ui::Weak<ui::Button> hdrResetButton, hdrFinishButton, hdrButton3, hdrButton2, hdrButton1;
    ui::Weak<ui::ImageView> hdrImgView3, hdrImgView2, hdrImgView1;
    // Automatic HDR bracket biases and the manual bracket.
    ui::Weak<ui::View> hdrExposure1View, hdrExposure2View, hdrExposure3View;
    ui::Weak<ui::View> hdrShutterSpeedView, hdrMainSetsView;
    ui::Weak<HdrISOList> hdrISOList;
    ui::Weak<HdrShutterSpeedList> hdrShutterSpeedList;
    ui::Weak<quorin::HdrExposure1List> HdrExposure1List;
    ui::Weak<HdrExposure2List> hdrExposure2List;
    ui::Weak<HdrExposure3List> hdrExposure3List;
    // The manual bracket's frame strip: the frame the two rulers edit.
    ui::Weak<HdrModeSelectorList> hdrMainSetsList;
    // Slow motion, time-lapse, frame rate.
    ui::Weak<SlowMotionList> slowMotionList;
    ui::Weak<ui::View> slowMotionView;
    ui::Weak<TimeLapseInterval> timeLapseInterval;
    ui::Weak<ui::View> TimeLapseIntervalView;
    ui::Weak<CameraFramerateList> cameraFramerateList;
    ui::Weak<ui::Button> flipButton;
    ui::Weak<ui::View> cameraFramerateView;
    // Dual window: the layout bar and the small windows' size ruler.
    ui::Weak<ui::View> DualWindowModeView, DualWindowRulerView;
    ui::Weak<DualWindowSelectionList> DualWindowModeList;
    ui::Weak<DualWindowSizeRuler> DualWindowRulerList;
    // Depth effect.
    ui::Weak<ui::View> depthRulerView, depthTypeView, depthFilterCont;
    // Panorama: the quality ruler (the camera screen's panel of thumbnails
    // is another view of the same name).
    ui::Weak<ui::View> panoramaView;
    // The depth tools (tool 2): the effect strip over the strength ruler
    // over the parameter row, where the first ruler spans the row or, with
    // the two constraints' priorities swapped, shares it with the second
    // ruler and the divider `centerView`. The camera screen is the
    // delegate of all four pickers.
    ui::Weak<DepthFilterList> depthFilterTypeList;
    ui::Weak<DepthRulerList> depthRulerList;
    ui::Weak<DepthFilterList1> depthFilterList1;
    ui::Weak<DepthFilterList2> depthFilterList2;
    ui::Weak<ui::LayoutConstraint> depthFilterListSuperViewConstrait, depthFilterList1CenterContrait;
    // The height the depth tools are laid out for.
    static constexpr double depthToolsHeight = 172;
    DepthParameterRow depthParameterRow() const;
    ui::Weak<PanaromaQualitySelectorList> panoramaList;
    // ND.
    ui::Weak<ui::View> centerView, NSSecondsView, NDFrameView;
    ui::Weak<NDFrameList> ndFrameList;
    ui::Weak<NDsecondsList> ndSecondsList;

    // Shows the views of tool set `toolId` (0 to 9) and hides the others;
    // for the HDR set (3) the stored HDR mode picks the views when called.
    void showToolPanel(int toolId);
    // Turns the lists (and the ND seconds bar twice, as it re-centres after
    // its neighbours).
    void setLandscape(bool landscape);
    void layoutSubviews() override;

    // The manual bracket's rulers report here: the device follows at once
    // through the delegate, then the value is stored for the bracket frame
    // being edited (0 to 2; another frame stores nothing) and shown on the
    // frame strip.
    void didSelectHdrISO(float iso) override;
    void didSelectHdrShutterSpeed(float value) override;

private:
    void loadContentView();
    // Writes `value` into the strip's field of the frame being edited and
    // reloads the strip.
    void showOnFrameStrip(float HdrModeSelectorList::*first, float HdrModeSelectorList::*second,
                          float HdrModeSelectorList::*third, float value);
    // Every tool view, in the order showToolPanel hides them.
    std::vector<ui::View*> toolViews() const;
};

// Registers the nib "ModeTools" (once).
void registerModeToolsNib();

}  // namespace quorin
