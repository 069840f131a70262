// The roads to the screen: the camera screen's bracket finish hands it the
// frames, the library pager's HDR edit button opens it in edit mode on the
// centred photo. Both on the real screens, and the application quitting
// with the screen open at the end of the library's road.
#include <gtest/gtest.h>

#include "app/core/work_ledger.h"
#include "camera_screen/main_view.h"
#include "camera_screen/hdr_bracket_controller.h"
#include "hdr/edit/hdr_edit_view.h"
#include "tests/hdr/bracket_fixture.h"
#include "tests/library/library_fixture.h"

namespace {

class HdrRoads : public librarytest::LibraryFromCamera {
protected:
    void SetUp() override {
        LibraryFromCamera::SetUp();
        quorin::registerHDREditView();
    }
    quorin::HDREditView* shownEditor(ui::ViewController& over) {
        auto* editor = dynamic_cast<quorin::HDREditView*>(over.presentedViewController());
        if (!editor && nav->presentedViewController())
            editor = dynamic_cast<quorin::HDREditView*>(nav->presentedViewController());
        return editor;
    }
    static bool merged(quorin::HDREditView* editor) {
        return editor && editor->loaderView && editor->loaderView->isHidden() && editor->saveButton->isEnabled();
    }
    // The library's second photo in the pager, its HDR edit button tapped:
    // the editor over the pager once it shows its merge; none when it does not.
    quorin::HDREditView* mergedFromThePager() {
        auto* grid = openLibrary();
        auto* pager = grid ? openPager(*grid, 1) : nullptr;
        if (!pager) return nullptr;
        tap(*pager->hdrEditButton);
        return waitFor([&] { return merged(shownEditor(*pager)); }) ? shownEditor(*pager) : nullptr;
    }
};

TEST_F(HdrRoads, TheCameraBracketFinishOpensTheScreenWhichMergesTheFrames) {
    auto* camera = dynamic_cast<quorin::MainView*>(nav->topViewController());
    ASSERT_TRUE(camera);
    camera->presentHDREditor(hdrtest::smallBracket({0.125, 0.5, 2.0}), {0.125f, 0.5f, 2.0f}, {});
    ASSERT_TRUE(waitFor([&] { return merged(shownEditor(*camera)); }));
    auto* editor = shownEditor(*camera);
    EXPECT_FALSE(editor->isEditMode);
    EXPECT_EQ(editor->images.size(), 3u);
    EXPECT_EQ(editor->modalPresentationStyle, ui::ModalPresentationStyle::fullScreen);
    EXPECT_TRUE(camera->hdrBracket().frames().empty());
}

TEST_F(HdrRoads, ThePagersHdrEditButtonOpensTheCentredPhotoInEditMode) {
    auto* editor = mergedFromThePager();
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isEditMode);
    ASSERT_TRUE(editor->assetObject);
    EXPECT_EQ(editor->assetObject->localIdentifier, green->localIdentifier);
    ASSERT_EQ(editor->images.size(), 1u);
    auto* pager = editor->presentingViewController();
    editor->cancelButtonAction();
    EXPECT_TRUE(waitFor([&] { return !shownEditor(*pager); }));
}

// The editor over the library's pager is reached by the quit through its
// work entry: a save asked for there ends before the quit does.
TEST_F(HdrRoads, AQuitOverThePagerLetsASaveAskedForInEditModeEnd) {
    auto* camera = dynamic_cast<quorin::MainView*>(nav->viewControllers().front().get());
    ASSERT_TRUE(camera);
    auto* editor = mergedFromThePager();
    ASSERT_TRUE(editor);
    const std::size_t before = library->fetchAssets().count();
    tap(*editor->saveButton, 0);
    camera->finishCapturesForQuit();
    EXPECT_EQ(quorin::WorkLedger::shared().finishForQuit(quorin::workQuitBound), 0);
    quorin::WorkLedger::shared().resetForLaunch();
    EXPECT_TRUE(editor->imghdr.isStopped()) << "the quit reached the editor";
    EXPECT_EQ(library->fetchAssets().count(), before + 1) << "the save ended first";
}

}  // namespace
