// HDR mode on the camera screen: the ruler button with the capture mode's
// icon, the three bracket-bias rulers' answers, and the manual bracket the
// capture manager fills frame by frame until the tool panel's finish hands
// it to the HDR editing screen (made by name). The screen merges nothing.
//
// The frames collected are one entry of the work ledger from the first
// frame until the editor takes them, a reset drops them or they are kept. A quit can no
// longer bring them to the editor (its merge would hold the quit for
// minutes): each frame not saved already is kept as a photo, and so is a
// bracket that arrives during the quit.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/core/work_ledger.h"
#include "pickers/hdr_bracket_rulers.h"
#include "platform/foundation/plist.h"
#include "platform/imageio/image.h"
#include "platform/ui/object.h"

namespace ui {
class ViewController;
}

namespace quorin {

class MainView;
class ModeTools;

class HdrBracketController final : public ui::Object,
                                   public HdrExposure1ListDelegate,
                                   public HdrExposure2ListDelegate,
                                   public HdrExposure3ListDelegate {
public:
    // `screen` owns the controller and outlives it.
    explicit HdrBracketController(MainView& screen);

    // The three bias rulers of `tools` report here.
    void connectRulers(ModeTools& tools);
    void setHdrRulerButtonVisible(bool visible);

    void didSelectHdrExposure1(float bias) override { storeBias(1, bias); }
    void didSelectHdrExposure2(float bias) override { storeBias(2, bias); }
    void didSelectHdrExposure3(float bias) override { storeBias(3, bias); }
    // Frame 1, 2 or 3: its bias and the camera's current exposure time stored;
    // in automatic HDR the bias previewed on the camera, unless the report
    // is the ruler's set-up's.
    void storeBias(int frame, float bias);

    // One frame of the manual bracket; the third makes finish usable.
    // `saved`: the capture put it in the library already.
    void addFrame(const std::optional<imageio::Image>& image, double exposureTime, bool saved);
    // The collection dropped (the editor took it, or it was kept).
    void dropFrames();
    // A bracket of the capture's own arrived (the HDR type changed since the
    // single frames collected): those frames are no part of it. They are
    // kept as photos in the background, the collection starts anew, and the
    // user is told where they went.
    void setAsideCollectedFrames();
    // The collection cleared with its thumbnails and finish disabled.
    void resetHDRFrames();
    // The tool panel's reset and finish.
    void resetHDRBracket();
    void finishHDRBracket();
    // The frames collected so far and their exposure times.
    const std::vector<imageio::Image>& frames() const { return images_; }
    const std::vector<float>& frameTimes() const { return imageTimes_; }
    // The HDR editing screen, made by name, holding the bracket (`saved`:
    // the frames the capture put in the library already).
    std::shared_ptr<ui::ViewController> makeEditor(const std::vector<imageio::Image>& bracket,
                                                   const std::vector<float>& exposureTimes,
                                                   const foundation::PlistDict& metadata,
                                                   const std::vector<bool>& saved) const;
    // Shows the editor over the camera screen, whose card it dismisses.
    void presentEditor(const std::shared_ptr<ui::ViewController>& editor, std::function<void()> completion = {});

    // ---- the application quitting
    // Each frame not `saved` already a JPEG photo in the library (among the
    // kept captures when the library does not take them), carrying the
    // capture's metadata with its own exposure time; the console says what
    // was kept and what was lost. True when no frame was lost.
    bool keepFrames(const std::vector<imageio::Image>& bracket, const std::vector<float>& exposureTimes,
                    const foundation::PlistDict& metadata, const std::vector<bool>& saved);
    // The manual frames collected so far, kept so, and the entry closed.
    bool keepCollectedFrames();
    // Whether the manual frames collected are open work in the ledger.
    bool holdsFramesInLedger() const { return framesTicket_ && framesTicket_->isOpen(); }

    // Each ruler's first report after the screen is made, frame 1 to 3, is
    // its set-up's (the ruler's initial value), not the user's.
    std::array<bool, 3> isFirstOpenHDR{true, true, true};

private:
    // The ledger's entry for the frames, opened with the first.
    void holdFramesInLedger();

    MainView& screen_;
    std::vector<imageio::Image> images_;
    std::vector<float> imageTimes_;
    std::vector<bool> framesSaved_;
    WorkTicketRef framesTicket_;
};

}  // namespace quorin
