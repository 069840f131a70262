// The tone-map menu and Apply: operators on the kept merge result with the
// values the rulers stored; the rulers store only.
#include <gtest/gtest.h>

#include <atomic>

#include "app/core/main_settings.h"
#include "platform/imageio/image_encoding.h"
#include "platform/imageio/image_source.h"
#include "platform/imageio/pixel_conversion.h"
#include "tests/hdr/bracket_fixture.h"
#include "tests/hdr/edit/hdr_edit_fixture.h"

namespace {

namespace S = quorin::MainSettings;
using quorin::OpencvWrapper;

// A button without an image for the normal state gives an empty name, so a missing arrow fails the
// comparison instead of dereferencing null.
std::string arrowName(const quorin::HDREditView& s) {
    auto image = s.openCloseToneButton->image(ui::ControlStates::normal);
    return image ? image->name() : "";
}

class HdrTone : public hdredittest::HdrEditTest {
protected:
    // Selects a segment and sends valueChanged by hand, then moves the clock so that callers can
    // read the menu's new layout. Choosing alone leaves the image as it was; only apply()
    // computes.
    void choose(int tone) {
        screen->toneSelectionSegment->setSelectedSegmentIndex(tone);
        screen->toneSelectionSegment->sendActions(ui::ControlEvent::valueChanged);
        clock.advance(1);
    }
    void apply() {
        screen->applyButton->sendActions(ui::ControlEvent::touchUpInside);
        // The result is read right after this returns, so the work started by the tap has to be
        // finished here.
        settle();
    }
};

TEST_F(HdrTone, ApplyToneMapsTheKeptResultOfTheMergeThatWasMade) {
    for (int method : {0, 1}) {
        SCOPED_TRACE(method);
        // Set before the bracket is opened, because opening it makes the merge. The same choice
        // goes into the expected image below as method == 0.
        S::defaultSettings.selectedHDRMethod = method;
        auto& s = openBracket();
        ASSERT_TRUE(s.unEditedHdrImage);
        // A copy, since Apply replaces the screen's image and the merge is compared again at the
        // end of the pass.
        const auto merged = *s.unEditedHdrImage;
        choose(2);
        apply();
        // A fresh wrapper is given no merge, so the kept result has to be reachable from outside
        // the screen's own instance.
        auto expected = OpencvWrapper().hdrApplyDrago(1.0f, 1.0f, 0.85f, method == 0);
        ASSERT_TRUE(expected && s.unEditedHdrImage);
        EXPECT_TRUE(s.unEditedHdrImage->samePixels(*expected));
        EXPECT_FALSE(s.unEditedHdrImage->samePixels(merged));
        // The texture the colour step starts from shows what a full-quality
        // JPEG of the result decodes to.
        ASSERT_TRUE(s.editMetalTexture);
        const auto& texture = *s.editMetalTexture;
        auto shown = imageio::imageFromTextureBytes(
            {texture.width(), texture.height(), texture.bytesPerRow(), texture.pixelFormat(), texture.contents()});
        // JPEG is lossy, so an exact match needs the decoded JPEG here and not the expected image
        // itself.
        auto decoded = imageio::decodeImage(*imageio::jpegData(*expected, 1.0));
        ASSERT_TRUE(shown && decoded);
        EXPECT_TRUE(shown->samePixels(*decoded));
        // Again: from the kept result, not from the tone-mapped image.
        apply();
        EXPECT_TRUE(s.unEditedHdrImage->samePixels(*expected));
        EXPECT_FALSE(loaderShown());
        // Segment 0 merges anew.
        choose(0);
        apply();
        EXPECT_TRUE(s.unEditedHdrImage->samePixels(merged));
        // The screen is dismissed and released so that the next method starts from a new one.
        screen->dismiss(false);
        settle();
        screen.reset();
    }
}

TEST_F(HdrTone, ARulerStoresItsValueAndNothingIsRecomputed) {
    std::atomic<int> fusions{0};
    OpencvWrapper::setFusionMergeObserverForTesting([&](const std::vector<imageio::Image>&) { ++fusions; });
    auto& s = openBracket();
    // Opening the bracket already calls the observer, so the later check compares with this count
    // and not with zero.
    const int merged = fusions;
    const auto before = *s.unEditedHdrImage;
    choose(2);
    auto* ruler = s.dragoBiasRuler.get();
    ruler->setContentOffset({ruler->contentOffset().x + 3 * 55, 0});
    clock.advance(1);
    settle();
    // The observer holds a reference to a local counter and must be removed before the test ends.
    // Removing it here also keeps the Apply below out of the count.
    OpencvWrapper::setFusionMergeObserverForTesting({});
    // Three 0.01 ticks of 55 points up from 0.85.
    EXPECT_NEAR(s.dragoBias, 0.88f, 1e-4);
    EXPECT_FLOAT_EQ(s.dragoGamma, 1.0f);
    EXPECT_EQ(fusions, merged);
    EXPECT_TRUE(s.unEditedHdrImage->samePixels(before));
    // Apply takes the stored value.
    apply();
    // Uses the stored bias and not 0.88, because the pixels must match exactly while the bias is
    // only known to within 1e-4.
    auto expected = OpencvWrapper().hdrApplyDrago(1.0f, 1.0f, s.dragoBias, true);
    ASSERT_TRUE(expected);
    EXPECT_TRUE(s.unEditedHdrImage->samePixels(*expected));
}

TEST_F(HdrTone, TheMenuShowsTheGroupOfTheToneAtItsHeightAndClosesBelowTheFoot) {
    auto& s = openBracket();
    // Tone 0 comes last, so the four groups must all be hidden again after others were shown, and
    // the height must shrink from 250 to 120.
    const std::pair<int, double> heights[] = {{1, 170}, {2, 250}, {3, 300}, {4, 250}, {0, 120}};
    for (const auto& [tone, height] : heights) {
        choose(tone);
        EXPECT_DOUBLE_EQ(s.toneMenuHeight->constant(), height) << tone;
        EXPECT_EQ(s.toneMapRulerView->isHidden(), tone != 1);
        EXPECT_EQ(s.dragoRulersView->isHidden(), tone != 2);
        EXPECT_EQ(s.rainHardRulerView->isHidden(), tone != 3);
        EXPECT_EQ(s.mantiukRulerView->isHidden(), tone != 4);
    }
    // A tone outside 0 to 4 gets the same height as tone 0.
    EXPECT_DOUBLE_EQ(quorin::HDREditView::toneMenuHeightFor(7), 120);
    choose(3);
    s.openCloseToneButton->sendActions(ui::ControlEvent::touchUpInside);
    clock.advance(1);
    EXPECT_EQ(s.tonemapLabel->text(), "Open Tone Map");
    EXPECT_EQ(arrowName(s), "upArrow");
    EXPECT_DOUBLE_EQ(s.toneMapBottom->constant(), -250);
    // Closing changes the bottom constant and keeps the height of tone 3, so reopening has only to
    // bring the bottom back to 0.
    EXPECT_DOUBLE_EQ(s.toneMenuHeight->constant(), 300);
    EXPECT_TRUE(s.rainHardRulerView->isHidden());
    s.openCloseToneButton->sendActions(ui::ControlEvent::touchUpInside);
    clock.advance(1);
    EXPECT_EQ(s.tonemapLabel->text(), "Close Tone Map");
    EXPECT_EQ(arrowName(s), "downArrow");
    EXPECT_DOUBLE_EQ(s.toneMapBottom->constant(), 0);
    EXPECT_DOUBLE_EQ(s.toneMenuHeight->constant(), 300);
    // The chosen tone outlives the closing: its group returns without a new choice.
    EXPECT_FALSE(s.rainHardRulerView->isHidden());
}

}  // namespace
