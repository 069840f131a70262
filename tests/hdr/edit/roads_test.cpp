// The roads to the screen: the camera screen's bracket finish hands it the
// frames, the library pager's HDR edit button opens it in edit mode on the
// centred photo. Both on the real screens.
#include <gtest/gtest.h>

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
    auto* grid = openLibrary();
    ASSERT_TRUE(grid);
    auto* pager = openPager(*grid, 1);
    ASSERT_TRUE(pager);
    tap(*pager->hdrEditButton);
    ASSERT_TRUE(waitFor([&] { return merged(shownEditor(*pager)); }));
    auto* editor = shownEditor(*pager);
    EXPECT_TRUE(editor->isEditMode);
    ASSERT_TRUE(editor->assetObject);
    EXPECT_EQ(editor->assetObject->localIdentifier, green->localIdentifier);
    ASSERT_EQ(editor->images.size(), 1u);
    editor->cancelButtonAction();
    EXPECT_TRUE(waitFor([&] { return !shownEditor(*pager); }));
}

}  // namespace
