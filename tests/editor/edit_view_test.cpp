#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <future>
#include <thread>
#include <optional>
#include <chrono>

#include "app/core/kept_captures.h"
#include "app/core/localization_tool.h"
#include "app/core/refused_result_keeper.h"
#include "app/core/work_ledger.h"
#include "editor/edit_bottom_menu_cells.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/console.h"
#include "platform/gpu/trace.h"
#include "platform/imageio/image_encoding.h"
#include "platform/imageio/image_source.h"
#include "platform/ui/controller_registry.h"
#include "platform/ui/label.h"
#include "platform/ui/text_field.h"
#include "platform/ui/nib.h"
#include "tests/editor/edit_screen_fixture.h"
#include "tests/editor/queue_hold.h"
#include "tests/platform/photos/photos_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

using editortest::EditScreenTest;
using editortest::Rgba;
using quorin::AdjustmentModelEncode;

using editortest::text;

Rgba texel(const gpu::Texture& t, int x, int y) {
    const std::uint8_t* p = t.contents() + static_cast<std::size_t>(y) * t.bytesPerRow() + static_cast<std::size_t>(x) * 4;
    if (t.pixelFormat() == gpu::PixelFormat::bgra32) return {p[2], p[1], p[0], p[3]};
    return {p[0], p[1], p[2], p[3]};
}

Rgba shotPixel(const imageio::Image& shot, double x, double y) {
    auto c = shot.pixel(static_cast<int>(x), static_cast<int>(y));
    return {c.r, c.g, c.b, c.a};
}

bool isRed(Rgba c) { return c.r > 150 && c.g < 60 && c.b < 60; }
bool isBlue(Rgba c) { return c.b > 150 && c.r < 60 && c.g < 60; }
bool isBlack(Rgba c) { return c.r < 20 && c.g < 20 && c.b < 20; }

const ui::Label* labelWithText(const ui::View& view, const std::string& wanted) {
    if (auto* label = dynamic_cast<const ui::Label*>(&view); label && label->text() == wanted) return label;
    for (const auto& sub : view.subviews())
        if (auto* found = labelWithText(*sub, wanted)) return found;
    return nullptr;
}

// ---- the screen as the library presents it

TEST_F(EditScreenTest, IsRegisteredByNameWithEveryOutletOfItsNib) {
    EXPECT_TRUE(ui::NibRegistry::shared().contains("EditView"));
    auto asset = addPhoto(editortest::redBlueJPEG(200, 100));
    open(asset);
    EXPECT_TRUE(edit->unboundOutlets().empty());
    EXPECT_EQ(edit->filterRenderersPhoto.size(), 110u);
    EXPECT_EQ(edit->filterRenderersDepthPhoto.size(), 15u);
    // Codes 40 and 95 are both the cartoon effect, as two instances.
    EXPECT_EQ(edit->filterRenderersPhoto[38]->description(), edit->filterRenderersPhoto[93]->description());
    EXPECT_NE(edit->filterRenderersPhoto[38], edit->filterRenderersPhoto[93]);
    for (const char* key : {"attentionTitle", "unsavedEdits", "saveCloseTitle", "closeButton", "loadingTitle",
                            "cancelButton", quorin::EditView::saveFailedKey}) {
        for (const char* language : {"en", "de", "ar"}) {
            quorin::LocalizationTool().loadLanguageTable(language);
            EXPECT_FALSE(text(key).empty()) << key << " in " << language;
        }
        quorin::LocalizationTool().loadLanguageTable("en");
    }
}

TEST_F(EditScreenTest, ShowsTheOpenedPhotoFittedBetweenBlackBarsUnderTheChevron) {
    auto asset = addPhoto(editortest::redBlueJPEG(200, 100));
    open(asset);
    ASSERT_TRUE(edit->editMetalTexture);
    EXPECT_EQ(edit->editMetalTexture->width(), 200);
    EXPECT_EQ(edit->editMetalTexture->height(), 100);
    ASSERT_TRUE(edit->adjustmentModel);
    EXPECT_EQ(*edit->adjustmentModel, quorin::freshAdjustmentModel());

    auto shot = screenshot("edit_view_photo");
    const ui::Rect area = edit->scrollView->frame();
    const double w = area.width();
    const double pictureHeight = w / 2;
    const double top = area.y() + (area.height() - pictureHeight) / 2;
    const double middle = top + pictureHeight / 2;
    EXPECT_TRUE(isRed(shotPixel(shot, w * 0.25, middle))) << shotPixel(shot, w * 0.25, middle).r;
    EXPECT_TRUE(isBlue(shotPixel(shot, w * 0.75, middle)));
    EXPECT_TRUE(isBlack(shotPixel(shot, w * 0.25, top - 10)));
    EXPECT_TRUE(isBlack(shotPixel(shot, w * 0.75, top + pictureHeight + 10)));
    // The white chevron's stroke crosses the back button's middle row.
    const ui::Rect back = edit->backButton->convertRect(edit->backButton->bounds(), nullptr);
    bool chevron = false;
    for (double x = back.x(); x < back.x() + back.width(); ++x)
        chevron |= shotPixel(shot, x, back.y() + back.height() / 2).r > 200;
    EXPECT_TRUE(chevron);
    EXPECT_LT(back.x(), 20);
    EXPECT_LT(back.y(), 60);
    // The menu strip along the bottom, dark grey, not black.
    const ui::Rect menu = edit->bottomMenu->convertRect(edit->bottomMenu->bounds(), nullptr);
    EXPECT_GT(menu.y(), top + pictureHeight);
    EXPECT_GT(shotPixel(shot, w / 2, menu.y() + menu.height() / 2).r, 15);

    const Rgba before = shotPixel(shot, w * 0.25, middle);
    edit->didSelectPrimaryValue("Brightness", std::nullopt, 0.3f);
    settle();
    const Rgba after = shotPixel(screenshot("edit_view_brightness"), w * 0.25, middle);
    EXPECT_GT(after.r + after.g + after.b, before.r + before.g + before.b + 60);
    EXPECT_FLOAT_EQ(edit->adjustmentModel->brightness, 0.3f);
}

TEST_F(EditScreenTest, BackWithUnsavedEditsAsksSaveFirstThenDiscard) {
    auto asset = addPhoto(editortest::redBlueJPEG(200, 100));
    open(asset);
    edit->didSelectPrimaryValue("Exposure", std::nullopt, 0.5f);
    settle();
    ASSERT_TRUE(edit->isUnsaved);
    tap(*edit->backButton);
    auto* question = alert();
    ASSERT_TRUE(question);
    EXPECT_EQ(question->alertTitle(), text("attentionTitle"));
    EXPECT_EQ(question->message, text("unsavedEdits"));
    EXPECT_EQ(question->actionTitles(), (std::vector<std::string>{text("saveCloseTitle"), text("closeButton")}));
    // The texts are drawn: each label's box holds light strokes on the dark card.
    auto shot = screenshot("edit_view_unsaved_alert");
    for (const char* key : {"attentionTitle", "unsavedEdits"}) {
        const ui::Label* label = labelWithText(question->view(), text(key));
        ASSERT_TRUE(label) << key;
        const ui::Rect box = label->convertRect(label->bounds(), nullptr);
        int light = 0;
        for (double y = box.y(); y < box.y() + box.height(); ++y)
            for (double x = box.x(); x < box.x() + box.width(); ++x) light += shotPixel(shot, x, y).g > 150;
        EXPECT_GT(light, 20) << key;
    }

    // Discarding leaves the library as it was and closes.
    ASSERT_TRUE(question->tapAction(text("closeButton")));
    settle();
    EXPECT_FALSE(edit->presentingViewController());
    EXPECT_FALSE(refreshed(asset)->hasAdjustments);
}

TEST_F(EditScreenTest, BackWithNothingUnsavedClosesAtOnce) {
    auto asset = addPhoto(editortest::redBlueJPEG(200, 100));
    open(asset);
    // Showing the photo as loaded is no edit.
    EXPECT_FALSE(edit->isUnsaved);
    tap(*edit->backButton);
    settle();
    EXPECT_FALSE(alert());
    EXPECT_FALSE(edit->presentingViewController());
    EXPECT_FALSE(edit->assetObject);
}

// The library's pager opens the editor over itself: leaving it, with or
// without the question, comes back to the pager, not to what lies under it.
TEST_F(EditScreenTest, LeavingComesBackToTheScreenThatOpenedTheEditor) {
    auto asset = addPhoto(editortest::redBlueJPEG(200, 100));
    auto pager = std::make_shared<ui::ViewController>();
    pager->modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
    nav->present(pager, false);
    settle();
    for (bool unsaved : {false, true}) {
        SCOPED_TRACE(unsaved ? "after the question's close" : "at once");
        edit = std::dynamic_pointer_cast<quorin::EditView>(ui::ViewControllerRegistry::shared().make("EditView"));
        ASSERT_TRUE(edit);
        edit->assetObject = asset;
        edit->modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
        pager->present(edit, true);
        settle();
        if (unsaved) {
            edit->didSelectPrimaryValue("Exposure", std::nullopt, 0.5f);
            settle();
        }
        tap(*edit->backButton);
        settle();
        if (unsaved) {
            ASSERT_TRUE(alert());
            ASSERT_TRUE(alert()->tapAction(text("closeButton")));
            settle();
        }
        EXPECT_FALSE(alert());
        EXPECT_FALSE(edit->presentingViewController());
        EXPECT_EQ(pager->presentedViewController(), nullptr);
        EXPECT_EQ(nav->presentedViewController(), pager.get());
        EXPECT_EQ(pager->presentingViewController(), nav.get());
    }
    edit.reset();
}

TEST_F(EditScreenTest, SaveAndCloseClosesOnSuccessAndStaysWithAnAlertOnFailure) {
    auto asset = addPhoto(editortest::redBlueJPEG(200, 100));
    open(asset);
    edit->didSelectPrimaryValue("Contrast", std::nullopt, 1.4f);
    settle();
    // The asset is gone: the save fails, the screen stays with its edits.
    ASSERT_FALSE(library->performChangesAndWait([&](photos::ChangeTransaction& t) { t.deleteAssets({asset}); }));
    edit->confirmClose();
    settle();
    ASSERT_TRUE(alert());
    ASSERT_TRUE(alert()->tapAction(text("saveCloseTitle")));
    settle();
    EXPECT_TRUE(edit->presentingViewController());
    ASSERT_TRUE(alert());
    // The edited picture is kept, and the user told so.
    EXPECT_EQ(alert()->message, quorin::keptResultMessage(text(quorin::EditView::saveFailedKey), true));
    EXPECT_EQ(quorin::keptCaptures().size(), 1u);
    EXPECT_TRUE(edit->isUnsaved);
    ASSERT_TRUE(alert()->tapAction(text("closeButton")));
    settle();

    // With an asset that exists the save goes through and the screen closes.
    auto second = addPhoto(editortest::redBlueJPEG(200, 100));
    edit->assetObject = second;
    edit->confirmClose();
    settle();
    ASSERT_TRUE(alert() && alert()->tapAction(text("saveCloseTitle")));
    settle();
    EXPECT_FALSE(edit->presentingViewController());
    EXPECT_TRUE(refreshed(second)->hasAdjustments);
}

// ---- loading

TEST_F(EditScreenTest, APhotoTurnedByExifSixIsEditedUpright) {
    open(addPhoto(editortest::redBlueJPEG(200, 100, 6)));
    ASSERT_TRUE(edit->editMetalTexture);
    EXPECT_EQ(edit->editMetalTexture->width(), 100);
    EXPECT_EQ(edit->editMetalTexture->height(), 200);
    // Turned a quarter clockwise: the red left half is now on top.
    EXPECT_TRUE(isRed(texel(*edit->editMetalTexture, 50, 40)));
    EXPECT_TRUE(isBlue(texel(*edit->editMetalTexture, 50, 160)));
}

TEST_F(EditScreenTest, AnEarlierEditOfOursIsRestoredWithItsCrop) {
    struct Case {
        const char* name;
        quorin::CropInfosEncode crop;
        int width, height;
    };
    const Case cases[] = {
        {"no crop (0 x 0)", {}, 200, 100},
        {"a crop", {0, 0, 0, 1, 80, 60, 200, 100}, 80, 60},
        {"absurd crop numbers", {0, 0, 0, 0, 1e30f, 1e30f, -1, 0}, 200, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto asset = addPhoto(editortest::redBlueJPEG(200, 100));
        auto model = quorin::freshAdjustmentModel();
        model.cropInfos = c.crop;
        model.exposure = 0.25f;
        giveEdit(asset, editortest::plainJPEG(200, 100, {0, 200, 0}),
                 {foundation::Bundle::main().bundleIdentifier(), "1.0", editortest::modelData(model)});
        open(refreshed(asset));
        EXPECT_TRUE(edit->isAdjusted);
        ASSERT_TRUE(edit->adjustmentModel && edit->editMetalTexture);
        EXPECT_FLOAT_EQ(edit->adjustmentModel->exposure, 0.25f);
        EXPECT_EQ(edit->editMetalTexture->width(), c.width);
        EXPECT_EQ(edit->editMetalTexture->height(), c.height);
        // The unedited original is edited, not the green rendering.
        EXPECT_FALSE(texel(*edit->editMetalTexture, c.width / 4, c.height / 2).g > 150);
        ASSERT_TRUE(edited());
        closeScreen();
    }
}

TEST_F(EditScreenTest, AdjustmentDataNotOursOrBrokenGivesTheFreshModelOnTheCurrentPicture) {
    auto model = quorin::freshAdjustmentModel();
    model.exposure = 0.5f;
    const std::string bundle = foundation::Bundle::main().bundleIdentifier();
    struct Case {
        const char* name;
        photos::AdjustmentData data;
        bool current;  // the rendering (green) is what is edited
    };
    const Case cases[] = {
        {"another identifier", {"org.example.other", "1.0", editortest::modelData(model)}, true},
        {"version 2.0", {bundle, "2.0", editortest::modelData(model)}, true},
        {"broken JSON", {bundle, "1.0", foundation::dataFromString("{\"cropInfos\": [")}, false},
        {"a wrong type", {bundle, "1.0", foundation::dataFromString("{\"cropInfos\": 3}")}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto asset = addPhoto(editortest::redBlueJPEG(200, 100));
        giveEdit(asset, editortest::plainJPEG(200, 100, {0, 200, 0}), c.data);
        open(refreshed(asset));
        ASSERT_TRUE(edit->adjustmentModel && edit->editMetalTexture);
        EXPECT_EQ(*edit->adjustmentModel, quorin::freshAdjustmentModel());
        EXPECT_EQ(texel(*edit->editMetalTexture, 50, 50).g > 150, c.current);
        closeScreen();
    }
}

TEST_F(EditScreenTest, AFilterIndexOutsideTheListReadsAsNoFilter) {
    auto model = quorin::freshAdjustmentModel();
    model.selectedFilterId = 500;
    model.exposure = 0.5f;
    auto asset = addPhoto(editortest::redBlueJPEG(200, 100));
    giveEdit(asset, editortest::plainJPEG(200, 100, {0, 200, 0}),
             {foundation::Bundle::main().bundleIdentifier(), "1.0", editortest::modelData(model)});
    open(refreshed(asset));
    ASSERT_TRUE(edit->adjustmentModel);
    EXPECT_EQ(edit->adjustmentModel->selectedFilterId, -1);
    EXPECT_FLOAT_EQ(edit->adjustmentModel->exposure, 0.5f);
    EXPECT_FALSE(edit->photoFilter);
    EXPECT_TRUE(edited());
}

TEST_F(EditScreenTest, NEFInTheImportedNameLoadsByImageRequest) {
    // With our edit on it, the file path gives the unedited red and blue
    // picture, the image request the current green rendering.
    struct Case {
        const char* filename;
        bool byRequest;
    };
    for (const Case& c : {Case{"DSC_0001.NEF", true}, Case{"MYNEF.JPG", true}, Case{"dsc_0001.nef", false}}) {
        SCOPED_TRACE(c.filename);
        auto asset = addPhoto(editortest::redBlueJPEG(200, 100), c.filename);
        giveEdit(asset, editortest::plainJPEG(200, 100, {0, 200, 0}),
                 {foundation::Bundle::main().bundleIdentifier(), "1.0",
                  editortest::modelData(quorin::freshAdjustmentModel())});
        open(refreshed(asset));
        ASSERT_TRUE(edit->editMetalTexture);
        EXPECT_EQ(texel(*edit->editMetalTexture, 50, 50).g > 150, c.byRequest);
        closeScreen();
    }
}

TEST_F(EditScreenTest, ADepthPhotoKeepsItsDisparityRangeAndMixesByDepth) {
    // A 16-bit disparity map from 0.5 to 1.05 in 55 steps.
    const int w = 120, h = 80;
    auto depth = pix::PixelBuffer::create(w / 2, h / 2, pix::PixelFormat::disparityFloat16);
    for (int y = 0; y < h / 2; ++y)
        for (int x = 0; x < w / 2; ++x) {
            const std::uint16_t v = imageio::floatToHalf(0.5f + static_cast<float>(std::min(x, 55)) * 0.01f);
            std::memcpy(depth->row(y) + x * 2, &v, 2);
        }
    auto picture = imageio::Image::filled(w, h, 0.8, 0.5, 0.2);
    auto heif = imageio::encodeImage(*picture, imageio::ImageFormat::heif, {},
                                     {{imageio::AuxiliaryType::disparity, depth}});
    ASSERT_TRUE(heif);
    auto asset = addPhoto(*heif, "IMG_0002.HEIC");
    open(asset);
    EXPECT_TRUE(edit->isAssetDepth);
    ASSERT_TRUE(edit->depthMap && edit->depthRenderParameters && edit->inputTextureFormat);
    EXPECT_EQ(*edit->inputTextureFormat, quorin::DepthTextureFormat::r32Float);
    EXPECT_NEAR(edit->depthRenderParameters->offset, 0.5f, 0.002f);
    EXPECT_NEAR(edit->depthRenderParameters->range, 0.55f, 0.003f);

    // Effect 3 (sketch), then the mix, the adjustments and the film, in order.
    gpu::TraceRecorder trace;
    edit->didselectDepthFilterList1Value(3, 2.0f);
    settle();
    edit->didSelectPrimaryValue("Film", quorin::filterEntry(2), 0.5f);
    settle();
    std::vector<std::string> kernels;
    for (const auto& pass : trace.passes())
        if (pass.label != "Preview display") kernels.push_back(pass.kernel);
    ASSERT_FALSE(kernels.empty());
    auto at = [&](const std::string& name) {
        return std::find(kernels.rbegin(), kernels.rend(), name) - kernels.rbegin();
    };
    // Read from the last render backwards: film, adjustments, mix, sketch.
    EXPECT_LT(at("adjustKernel"), at("depthMixKernel"));
    EXPECT_LT(at("depthMixKernel"), static_cast<long>(kernels.size()));
    EXPECT_EQ(edit->photoDepthFilter, edit->filterRenderersDepthPhoto[3]);
    EXPECT_EQ(edit->photoFilter, edit->filterRenderersPhoto[0]);
}

TEST_F(EditScreenTest, NoInputOrAnUnreadableFileShowsInputError) {
    // Truncated on disk after import: the header of a JPEG and nothing after.
    auto truncated = addPhoto(editortest::redBlueJPEG(200, 100));
    auto file = library->contentFile(truncated, photos::ContentVersion::current);
    ASSERT_TRUE(file);
    auto bytes = *foundation::readFile(file->path);
    bytes.resize(40);
    ASSERT_TRUE(foundation::writeFileAtomically(file->path, bytes));
    open(truncated);
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->alertTitle(), "Input Error");
    EXPECT_FALSE(edit->editMetalTexture);
    ASSERT_TRUE(alert()->tapAction(text("closeButton")));
    settle();
    edit->confirmClose();
    settle();
    edit.reset();

    auto gone = addPhoto(editortest::redBlueJPEG(200, 100));
    ASSERT_FALSE(library->performChangesAndWait([&](photos::ChangeTransaction& t) { t.deleteAssets({gone}); }));
    open(gone);
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->alertTitle(), "Input Error");
    EXPECT_EQ(alert()->message->rfind("Can't get the content-editing input: ", 0), 0u);
}

TEST_F(EditScreenTest, AVideoWaitsUnderTheLoadingAlertThenShowsItsTimeline) {
    testsupport::TempFolder folder;
    const auto movie = folder.path() / "clip.mov";
    photostest::writeMovie(movie, "qt  ", 640, 480, 30, 2);
    std::string id;
    ASSERT_FALSE(library->performChangesAndWait(
        [&](photos::ChangeTransaction& t) { id = t.creationRequestForAssetFromVideo(movie).identifier; }));
    auto video = library->fetchAssets(std::vector<std::string>{id}).firstObject();
    ASSERT_TRUE(video);
    // Not on the device: the download reports its progress into the alert.
    library->setCloudOnlyForTesting(video, true);
    edit = std::dynamic_pointer_cast<quorin::EditView>(ui::ViewControllerRegistry::shared().make("EditView"));
    edit->assetObject = video;
    nav->present(edit, false);
    auto loading = edit->loadingAlert.lock();
    ASSERT_TRUE(loading);
    EXPECT_EQ(loading->alertTitle(), text("loadingTitle"));
    EXPECT_EQ(loading->actionTitles(), std::vector<std::string>{text("cancelButton")});
    ASSERT_EQ(loading->textFields().size(), 1u);
    std::shared_ptr<ui::TextField> progress = loading->textFields().front();
    EXPECT_FALSE(progress->isEnabled());
    // The download comes a chunk at a time over the program's clock.
    for (int i = 0; i < 40 && loading->presentingViewController(); ++i) settle(0.25);
    settle();
    EXPECT_EQ(progress->text(), "%100.0");
    EXPECT_FALSE(loading->presentingViewController());  // closed by itself once the video arrived
    EXPECT_FALSE(alert());
    EXPECT_TRUE(edit->isVideoEdit);
    ASSERT_TRUE(edit->mediaFile);
    EXPECT_TRUE(std::filesystem::exists(*edit->mediaFile));
    EXPECT_FALSE(edit->timeLineContainer->isHidden());
    EXPECT_FALSE(edit->editMetalTexture);  // no still of its own: the timeline's frames come later
}

TEST_F(EditScreenTest, DepthMapsOfEveryKindOrNoneReadable) {
    struct Case {
        const char* name;
        imageio::AuxiliaryType type;
        pix::PixelFormat format;
        float value;
        bool depthStage;
    };
    const Case cases[] = {
        {"stored depth, no disparity", imageio::AuxiliaryType::depth, pix::PixelFormat::depthFloat32, 2.0f, true},
        {"disparity of 32 bits", imageio::AuxiliaryType::disparity, pix::PixelFormat::disparityFloat32, 0.5f, true},
        {"no map", imageio::AuxiliaryType::disparity, pix::PixelFormat::disparityFloat32, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto map = pix::PixelBuffer::create(30, 20, c.format);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x) {
                const float v = c.value + static_cast<float>(x) * 0.01f;
                std::memcpy(map->row(y) + x * 4, &v, 4);
            }
        std::vector<imageio::AuxiliaryImage> aux;
        if (c.depthStage) aux.push_back({c.type, map});
        auto heif = imageio::encodeImage(*imageio::Image::filled(60, 40, 0.5, 0.5, 0.5), imageio::ImageFormat::heif, {},
                                         aux);
        ASSERT_TRUE(heif);
        open(addPhoto(*heif, "IMG_0003.HEIC"));
        EXPECT_EQ(bool(edit->depthMap), c.depthStage);
        ASSERT_TRUE(edited());  // the picture renders either way
        if (c.depthStage) {
            EXPECT_EQ(*edit->inputTextureFormat, quorin::DepthTextureFormat::r32Float);
            // Depth 2.0 to 2.29 m reads as disparity 0.5 to 0.437.
            EXPECT_GT(edit->depthRenderParameters->range, 0.05f);
        }
        closeScreen();
    }
}

// ---- the chain and the panels' answers

TEST_F(EditScreenTest, PanelAnswersWriteTheModelAndRenderIt) {
    open(addPhoto(editortest::redBlueJPEG(200, 100)));
    // "Hue" with no model yet makes the fresh one first.
    edit->adjustmentModel.reset();
    edit->didSelectPrimaryValue("Hue", std::nullopt, 0.2f);
    ASSERT_TRUE(edit->adjustmentModel);
    EXPECT_FLOAT_EQ(edit->adjustmentModel->hue, 0.2f);
    EXPECT_FLOAT_EQ(edit->adjustmentModel->contrast, 1);
    EXPECT_FLOAT_EQ(edit->adjustmentModel->gamma, 1);

    edit->didSelectSecondaryValue("White Balance", std::nullopt, 30);
    edit->didSelectSecondaryValue("Haze", std::nullopt, 0.4f);
    EXPECT_FLOAT_EQ(edit->adjustmentModel->tint, 30);
    EXPECT_FLOAT_EQ(edit->adjustmentModel->hazeSlope, 0.4f);
    settle();
    EXPECT_FLOAT_EQ(edit->adjustsFilter->tint, 30);

    // A filter value of exactly 0 keeps the renderer's own; 0.001 is applied.
    auto entry = quorin::filterEntry(97);
    ASSERT_TRUE(entry);
    edit->didSelectPrimaryValue("", entry, 0.7f);
    settle();
    auto& renderer = *edit->filterRenderersPhoto[95];
    EXPECT_EQ(edit->photoFilter.get(), &renderer);
    EXPECT_EQ(edit->selectedFilterCode, 95);
    EXPECT_FLOAT_EQ(renderer.intensity, 0.7f);
    edit->didSelectPrimaryValue("", entry, 0);
    settle();
    EXPECT_FLOAT_EQ(renderer.intensity, 0.7f);
    edit->didSelectPrimaryValue("", entry, 0.001f);
    settle();
    EXPECT_FLOAT_EQ(renderer.intensity, 0.001f);

    // Code 40 and code 95 are separate cartoon renderers.
    edit->didSelectPrimaryValue("", quorin::filterEntry(40), 0.3f);
    settle();
    EXPECT_EQ(edit->photoFilter, edit->filterRenderersPhoto[38]);
    EXPECT_NE(edit->photoFilter, edit->filterRenderersPhoto[93]);

    // Removing the film clears the choice: the next render has no film.
    edit->didRemoveFilter();
    settle();
    EXPECT_EQ(edit->adjustmentModel->selectedFilterId, -1);
    EXPECT_FALSE(edit->photoFilter);
    edit->didSelectPrimaryValue("Fade", std::nullopt, 0.1f);
    settle();
    EXPECT_FALSE(edit->photoFilter);
}

TEST_F(EditScreenTest, ASecondaryValueBeforeAnyModelRendersNothingNew) {
    open(addPhoto(editortest::redBlueJPEG(200, 100)));
    auto shown = edited();
    edit->adjustmentModel.reset();
    edit->didSelectSecondaryValue("Haze", std::nullopt, 0.4f);
    settle();
    EXPECT_FALSE(edit->adjustmentModel);
    // The display keeps the last complete picture.
    EXPECT_EQ(edited(), shown);
    EXPECT_EQ(edit->metalView->metalTexture(), shown);
}

TEST_F(EditScreenTest, FlipIsStoredAndDrawnWithTheNextStrength) {
    open(addPhoto(editortest::texturedDepthHEIF(160, 120), "IMG_0004.HEIC"));
    ASSERT_TRUE(edit->depthMap);
    edit->didselectDepthRulerListValue(0, 1.0f);  // a blur, mixed in by depth
    settle();
    ASSERT_TRUE(edited());
    const double unflipped = editortest::meanDifference(*edited(), *edit->editMetalTexture);
    std::vector<std::uint8_t> before(edited()->contents(), edited()->contents() + edited()->bytesPerRow() * edited()->height());
    foundation::ConsoleCapture console;
    edit->didselectFlipButton(1);
    settle();
    EXPECT_FLOAT_EQ(edit->adjustmentModel->flipValue, 1);
    EXPECT_TRUE(console.contains("didselectFlipButton : 1"));
    // The flip alone draws nothing: the depth panel tells the strength it
    // restarts at right after it, and that draws the flipped picture once.
    ASSERT_TRUE(edited());
    EXPECT_TRUE(std::equal(before.begin(), before.end(), edited()->contents()));
    edit->didselectDepthRulerListValue(0, 1.0f);
    settle();
    // The other depth zone is blurred now: the picture differs from before.
    ASSERT_TRUE(edited());
    std::vector<std::uint8_t> after(edited()->contents(), edited()->contents() + edited()->bytesPerRow() * edited()->height());
    EXPECT_FALSE(before == after);
    EXPECT_GT(editortest::meanDifference(*edited(), *edit->editMetalTexture), 1);
    EXPECT_GT(unflipped, 1);

    // Without an effect the flip is kept, and nothing is drawn for it.
    edit->didResetDepthFilterType();
    settle();
    edit->isUnsaved = false;
    edit->didselectFlipButton(0);
    settle();
    EXPECT_FLOAT_EQ(edit->adjustmentModel->flipValue, 0);
    EXPECT_FALSE(edit->isUnsaved);
}

TEST_F(EditScreenTest, ACropAnswerStoresItsEightNumbersAndACancelNothing) {
    open(addPhoto(editortest::redBlueJPEG(200, 100)));
    auto crop = std::make_shared<quorin::CropViewController>(std::nullopt, quorin::Config{},
                                                             quorin::CropViewControllerMode::normal, nullptr);
    edit->cropContainer->setAlpha(1);
    edit->cropScreenDidCancel(*crop, std::nullopt);
    settle();
    EXPECT_EQ(edit->cropContainer->alpha(), 0);
    EXPECT_FALSE(edit->cropInfo);

    quorin::CropInfo info;
    info.translation = {1.5, -2};
    info.rotation = 0.1;
    info.scale = 1.25;
    info.cropSize = {80, 60};
    info.imageViewSize = {200, 100};
    auto cropped = imageio::Image::filled(80, 60, 0, 1, 0);
    edit->cropScreenDidCrop(*crop, *cropped, info, 0, 0);
    settle();
    ASSERT_TRUE(edit->cropInfo);
    EXPECT_EQ(*edit->cropInfo, info);
    EXPECT_EQ(edit->adjustmentModel->cropInfos, (quorin::CropInfosEncode{1.5f, -2, 0.1f, 1.25f, 80, 60, 200, 100}));
    ASSERT_TRUE(edit->editMetalTexture);
    EXPECT_EQ(edit->editMetalTexture->width(), 80);
    EXPECT_TRUE(edit->isAdjusted);
}

// ---- saving

TEST_F(EditScreenTest, ASavedEditReopensWithItsModelAndCrop) {
    auto asset = addPhoto(editortest::redBlueJPEG(200, 100));
    open(asset);
    edit->didSelectPrimaryValue("Exposure", std::nullopt, 0.4f);
    settle();
    ASSERT_NO_FATAL_FAILURE(cropCentre({80, 60}));
    std::optional<bool> result;
    edit->saveEdits([&](bool ok) {
        result = ok;
        edit->finishSave(ok);
    });
    settle();
    ASSERT_EQ(result, true);
    EXPECT_FALSE(edit->isUnsaved);

    auto saved = refreshed(asset);
    EXPECT_TRUE(saved->hasAdjustments);
    auto current = library->contentFile(saved, photos::ContentVersion::current);
    ASSERT_TRUE(current);
    auto source = imageio::ImageSource::createFromFile(current->path);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->format(), imageio::ImageFormat::jpeg);
    EXPECT_EQ(source->pixelSize()->width, 80);  // the cropped picture, full size

    const quorin::AdjustmentModelEncode model = *edit->adjustmentModel;
    edit->confirmClose();
    settle();
    edit.reset();
    open(saved);
    ASSERT_TRUE(edit->adjustmentModel);
    EXPECT_EQ(*edit->adjustmentModel, model);
    EXPECT_EQ(edit->editMetalTexture->width(), 80);
    EXPECT_EQ(edit->editMetalTexture->height(), 60);
}

// The library's changes wait at their start until released (at the latest
// when this goes): the user acts while a save is under way.
class LibraryChangeHold {
public:
    LibraryChangeHold() {
        photos::PhotoLibrary::setChangePhaseHookForTesting(
            [reached = reached_, going = release_.get_future().share()](photos::ChangePhase phase) {
                if (phase != photos::ChangePhase::begun) return;
                *reached = true;
                going.wait();
            });
    }
    ~LibraryChangeHold() {
        release();
        photos::PhotoLibrary::setChangePhaseHookForTesting(nullptr);
    }
    bool reached() const { return *reached_; }
    void release() {
        if (!std::exchange(released_, true)) release_.set_value();
    }

private:
    std::promise<void> release_;
    bool released_ = false;
    // Shared with the hook, which may still run as this goes.
    std::shared_ptr<std::atomic<bool>> reached_ = std::make_shared<std::atomic<bool>>(false);
};

// A second film chosen while the photo's save waits in the library: the
// save marks saved only the edit it wrote, so the newer film keeps the
// unsaved mark, and Save and Close keeps the screen open with it.
TEST_F(EditScreenTest, AFilmChosenWhileAPhotoSaveRunsStaysUnsaved) {
    struct Case {
        const char* name;
        int menuItem;  // none: Back, then Save and Close
        bool depthPhoto;  // a HEIF with depth, else a JPEG
    };
    const Case cases[] = {{"Save", 0, false},
                          {"Save as new", 1, false},
                          {"Back, Save and Close", -1, false},
                          {"Save, a depth photo", 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto asset = c.depthPhoto ? addPhoto(editortest::texturedDepthHEIF(160, 120), "IMG_0004.HEIC")
                                  : addPhoto(editortest::redBlueJPEG(200, 100));
        open(asset);
        ASSERT_EQ(edit->isAssetDepth, c.depthPhoto);
        settle(3);  // past the rulers' start-up guard
        chooseFilm(6, 0);
        settle();
        ASSERT_TRUE(edit->isUnsaved);
        const auto before = library->fetchAssets().count();
        {
            LibraryChangeHold hold;
            if (c.menuItem >= 0) {
                tapMenuItem(c.menuItem);
            } else {
                tap(*edit->backButton);
                ASSERT_TRUE(alert());
                ASSERT_TRUE(alert()->tapAction(text("saveCloseTitle")));
                clock.advance(1);
            }
            ASSERT_TRUE(runMainUntil([&] { return hold.reached(); }));
            chooseFilm(6, 1);
            edit->renderQueue().sync([] {});  // the film's render has marked the edit
            clock.drain();
            hold.release();
            runUntil([&] { return library->fetchAssets().count() != before || refreshed(asset)->hasAdjustments; });
        }
        settle();
        EXPECT_TRUE(edit->isUnsaved);
        EXPECT_TRUE(edit->presentingViewController());
        EXPECT_EQ(library->fetchAssets().count(), before + (c.menuItem == 1 ? 1 : 0));
        EXPECT_EQ(refreshed(asset)->hasAdjustments, c.menuItem != 1);
        closeScreen();
    }
}

// Save and Revert tapped at once, in either order, while the library
// answers the first: the second waits out (its plate dimmed, nothing asked
// of the library), so the library ends as the screen shows it. Save and
// Close asked meanwhile follows the first, then closes.
TEST_F(EditScreenTest, SaveAndRevertAtOnceLeaveTheLibraryAsTheScreenShowsIt) {
    struct Case {
        const char* name;
        int first, second;  // menu items: 0 Save, 2 Revert; -1 Back, then Save and Close
        bool editedAfter;
    };
    const Case cases[] = {{"Save, then Revert", 0, 2, true},
                          {"Revert, then Save", 2, 0, false},
                          {"Save, then Back and Save and Close", 0, -1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto asset = addPhoto(editortest::redBlueJPEG(200, 100));
        open(asset);
        settle(3);  // past the rulers' start-up guard
        if (c.first == 2) {
            // Something to revert: a film saved first.
            chooseFilm(6, 0);
            settle();
            tapMenuItem(0);
            runUntil([&] { return refreshed(asset)->hasAdjustments && !edit->isPhotoEditRunning(); });
        }
        chooseFilm(6, 1);
        settle();
        ASSERT_TRUE(edit->isUnsaved);
        {
            LibraryChangeHold hold;
            tapMenuItem(c.first);
            ASSERT_TRUE(runMainUntil([&] { return hold.reached(); }));
            clock.drain();
            EXPECT_TRUE(edit->isPhotoEditRunning());
            // Save, save as new and revert show that they wait.
            for (int item : {0, 1, 2}) {
                auto* plate = dynamic_cast<quorin::EditViewBottomMenuCell*>(menuItemCell(item));
                ASSERT_TRUE(plate);
                EXPECT_EQ(plate->cellImage->alpha(), 0.5) << item;
            }
            if (c.second >= 0) {
                tapMenuItem(c.second);
            } else {
                tap(*edit->backButton);
                clock.drain();
                ASSERT_TRUE(alert());
                ASSERT_TRUE(alert()->tapAction(text("saveCloseTitle")));
            }
            clock.drain();
            hold.release();
            runUntil([&] { return !edit->isPhotoEditRunning(); });
        }
        settle();
        EXPECT_EQ(refreshed(asset)->hasAdjustments, c.editedAfter);
        if (c.second < 0) {
            EXPECT_FALSE(edit->presentingViewController()) << "closed once the save was in";
            EXPECT_FALSE(alert());
            edit.reset();
            ASSERT_FALSE(library->performChangesAndWait([&](photos::ChangeTransaction& t) { t.deleteAssets({asset}); }));
            continue;
        }
        EXPECT_EQ(edit->isAdjusted, c.editedAfter);
        EXPECT_EQ(edit->isUnsaved, false);
        EXPECT_EQ(library->fetchAssets().count(), 1u);
        auto* plate = dynamic_cast<quorin::EditViewBottomMenuCell*>(menuItemCell(2));
        ASSERT_TRUE(plate);
        EXPECT_EQ(plate->cellImage->alpha(), 1) << "revert is back";
        closeScreen();
        ASSERT_FALSE(library->performChangesAndWait([&](photos::ChangeTransaction& t) { t.deleteAssets({asset}); }));
    }
}

// How many items the main queue runs up to and including a marker posted
// now: 1 when nothing else was queued and nothing posts itself again.
int mainItemsUpToAMarker() {
    bool reached = false;
    int checks = 0;
    dispatch::Queue::main().async([&] { reached = true; });
    dispatch::runMainLoop([&] {
        ++checks;
        return reached;
    });
    return checks - 1;
}

// Save and Close asked while a save waits in the library waits on the
// library's answers, not on the main queue: when Revert is tapped the
// moment the save's answer comes (before the screen has heard it), the
// close waits for the revert too, nothing is posted meanwhile, and the
// library's changes land in the order asked.
TEST_F(EditScreenTest, SaveAndCloseWaitsOnTheEditsUnderWayWithoutPostingAndFollowsInOrder) {
    auto asset = addPhoto(editortest::redBlueJPEG(200, 100));
    open(asset);
    settle(3);  // past the rulers' start-up guard
    chooseFilm(6, 1);
    settle();
    ASSERT_TRUE(edit->isUnsaved);
    std::optional<LibraryChangeHold> hold(std::in_place);
    tapMenuItem(0);
    ASSERT_TRUE(runMainUntil([&] { return hold->reached(); }));
    clock.drain();
    tap(*edit->backButton);
    clock.drain();
    ASSERT_TRUE(alert());
    ASSERT_TRUE(alert()->tapAction(text("saveCloseTitle")));
    clock.drain();
    // The library answers the save; the main queue has not run since.
    hold->release();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(testsupport::kHangGuardSeconds);
    while (edit->isPhotoEditRunning() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    ASSERT_FALSE(edit->isPhotoEditRunning());
    ASSERT_TRUE(refreshed(asset)->hasAdjustments) << "the save is in";
    hold.emplace();
    edit->didTapBottomMenuItem(2);
    ASSERT_TRUE(runMainUntil([&] { return hold->reached(); }));
    EXPECT_TRUE(edit->isPhotoEditRunning()) << "the revert runs";
    mainItemsUpToAMarker();
    EXPECT_EQ(mainItemsUpToAMarker(), 1) << "nothing posts itself while the revert runs";
    EXPECT_TRUE(edit->presentingViewController()) << "the close waits for the revert";
    hold->release();
    runUntil([&] { return !edit->isPhotoEditRunning(); });
    hold.reset();
    settle();
    EXPECT_FALSE(edit->presentingViewController()) << "closed once both were in";
    EXPECT_FALSE(refreshed(asset)->hasAdjustments) << "the revert came after the save";
    EXPECT_FALSE(alert());
}

// Revert ends once the unedited picture and the fresh edit are on screen.
// A Save or Save as new tapped after the library has reverted but before
// the picture is back waits (it does nothing), so the edit just taken off
// does not go back into the library while the screen shows the original.
TEST_F(EditScreenTest, ASaveTappedBeforeTheRevertedPictureIsBackLeavesTheOriginal) {
    for (int saveItem : {0, 1}) {
        SCOPED_TRACE(saveItem == 0 ? "Save" : "Save as new");
        auto asset = addPhoto(editortest::redBlueJPEG(200, 100));
        auto model = quorin::freshAdjustmentModel();
        model.brightness = 0.3f;
        giveEdit(asset, editortest::plainJPEG(200, 100, {0, 200, 0}),
                 {foundation::Bundle::main().bundleIdentifier(), "1.0", editortest::modelData(model)});
        open(refreshed(asset));
        settle(3);  // past the rulers' start-up guard
        ASSERT_TRUE(edit->isAdjusted);
        const auto assets = library->fetchAssets().count();
        const auto kept = quorin::keptCaptures();
        {
            // The reload of the picture waits behind the render queue.
            editortest::QueueHold hold(edit->renderQueue());
            tapMenuItem(2);
            ASSERT_TRUE(runMainUntil([&] { return !refreshed(asset)->hasAdjustments && !edit->isAdjusted; }));
            clock.drain();
            EXPECT_TRUE(edit->isPhotoEditRunning()) << "the revert runs until its picture is back";
            tapMenuItem(saveItem);
            clock.drain();
            hold.release();
            runUntil([&] { return !edit->isPhotoEditRunning(); });
        }
        settle();
        EXPECT_FALSE(refreshed(asset)->hasAdjustments);
        EXPECT_EQ(library->fetchAssets().count(), assets);
        EXPECT_EQ(quorin::keptCaptures(), kept) << "nothing was refused";
        ASSERT_TRUE(edit->adjustmentModel);
        EXPECT_EQ(*edit->adjustmentModel, quorin::freshAdjustmentModel());
        EXPECT_FALSE(edit->isUnsaved);
        EXPECT_FALSE(edit->isAdjusted);
        closeScreen();
        ASSERT_FALSE(library->performChangesAndWait([&](photos::ChangeTransaction& t) { t.deleteAssets({asset}); }));
    }
}

// Save as new reads the editor's copy of the picture in the library's
// change: the copy stays until then, even when the editor closes first,
// and goes once the new photo is made.
TEST_F(EditScreenTest, SaveAsNewStillMakesItsPhotoWhenTheEditorClosesFirst) {
    auto asset = addPhoto(editortest::redBlueJPEG(200, 100));
    const auto originalBytes = foundation::readFile(library->contentFile(asset, photos::ContentVersion::current)->path);
    open(asset);
    settle(3);  // past the rulers' start-up guard
    chooseFilm(6, 0);
    settle();
    ASSERT_TRUE(edit->assetFullSizeImageURL);
    const auto copy = *edit->assetFullSizeImageURL;
    const auto kept = quorin::keptCaptures();
    {
        LibraryChangeHold hold;
        tapMenuItem(1);
        ASSERT_TRUE(runMainUntil([&] { return hold.reached(); }));
        clock.drain();
        // Back, and Close without saving, while the library works.
        tap(*edit->backButton);
        clock.drain();
        ASSERT_TRUE(alert());
        ASSERT_TRUE(alert()->tapAction(text("closeButton")));
        ASSERT_TRUE(runMainUntil([&] {
            clock.advance(0.5);  // the alert's and the screen's animations
            return !edit->presentingViewController();
        }));
        edit.reset();
        hold.release();
        ASSERT_TRUE(runMainUntil([] { return quorin::WorkLedger::shared().count(quorin::WorkKind::photoEdit) == 0; }));
    }
    settle();
    auto all = library->fetchAssets();
    ASSERT_EQ(all.count(), 2u);
    photos::AssetRef made;
    for (std::size_t i = 0; i < all.count(); ++i)
        if (all.object(i)->localIdentifier != asset->localIdentifier) made = all.object(i);
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->hasAdjustments);
    auto original = library->contentFile(made, photos::ContentVersion::unadjusted);
    ASSERT_TRUE(original);
    EXPECT_EQ(foundation::readFile(original->path), originalBytes);
    EXPECT_EQ(quorin::keptCaptures(), kept) << "nothing was refused";
    EXPECT_FALSE(std::filesystem::exists(copy)) << "the copy goes once read";
}

// A photo another app edited is edited from that app's picture: Save
// replaces it in the library, and a Save as new after it still makes its
// photo from the picture that was edited, with nothing to tell.
TEST_F(EditScreenTest, SaveThenSaveAsNewOfAPhotoAnotherAppEditedMakesBoth) {
    auto asset = addPhoto(editortest::redBlueJPEG(200, 100));
    giveEdit(asset, editortest::plainJPEG(200, 100, {0, 200, 0}),
             {"org.example.other", "1.0", foundation::dataFromString("{}")});
    open(refreshed(asset));
    settle(3);  // past the rulers' start-up guard
    ASSERT_GT(texel(*edit->editMetalTexture, 50, 50).g, 150) << "the other app's picture is edited";
    chooseFilm(6, 0);
    settle();
    tapMenuItem(0);
    runUntil([&] { return !edit->isUnsaved && !edit->isPhotoEditRunning(); });
    ASSERT_TRUE(refreshed(asset)->hasAdjustments);
    chooseFilm(6, 1);
    settle();
    tapMenuItem(1);
    runUntil([&] { return !edit->isPhotoEditRunning(); });
    settle();
    EXPECT_FALSE(alert()) << "nothing failed";
    auto all = library->fetchAssets();
    ASSERT_EQ(all.count(), 2u);
    photos::AssetRef made;
    for (std::size_t i = 0; i < all.count(); ++i)
        if (all.object(i)->localIdentifier != asset->localIdentifier) made = all.object(i);
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->hasAdjustments);
    // Made on the picture that was edited: the other app's green.
    auto original = library->contentFile(made, photos::ContentVersion::unadjusted);
    ASSERT_TRUE(original);
    auto decoded = imageio::decodeImage(*foundation::readFile(original->path));
    ASSERT_TRUE(decoded);
    EXPECT_GT(decoded->pixel(50, 50).g, 150);
    closeScreen();
}

TEST_F(EditScreenTest, SaveAsNewMakesASecondAssetOnTheUneditedFile) {
    auto asset = addPhoto(editortest::redBlueJPEG(200, 100));
    open(asset);
    edit->didSelectPrimaryValue("Saturation", std::nullopt, 0.2f);
    settle();
    const auto before = library->fetchAssets().count();
    std::optional<bool> result;
    edit->saveAsNewAsset([&](bool ok) { result = ok; });
    settle();
    ASSERT_EQ(result, true);
    auto all = library->fetchAssets();
    ASSERT_EQ(all.count(), before + 1);
    photos::AssetRef made;
    for (std::size_t i = 0; i < all.count(); ++i)
        if (all.object(i)->localIdentifier != asset->localIdentifier) made = all.object(i);
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->hasAdjustments);
    EXPECT_FALSE(refreshed(asset)->hasAdjustments);
    auto original = library->contentFile(made, photos::ContentVersion::unadjusted);
    ASSERT_TRUE(original);
    EXPECT_EQ(foundation::readFile(original->path), foundation::readFile(*edit->assetFullSizeImageURL));
}

TEST_F(EditScreenTest, SaveAsNewWithAccessRefusedCreatesNothing) {
    auto asset = addPhoto(editortest::redBlueJPEG(200, 100));
    open(asset);
    edit->didSelectPrimaryValue("Saturation", std::nullopt, 0.2f);
    settle();
    library->setAuthorizationStatus(photos::AuthorizationStatus::denied);
    std::optional<bool> result;
    edit->saveAsNewAsset([&](bool ok) {
        result = ok;
        edit->finishSave(ok);
    });
    settle();
    EXPECT_EQ(result, false);
    EXPECT_TRUE(edit->isUnsaved);
    library->setAuthorizationStatus(photos::AuthorizationStatus::authorized);
    EXPECT_EQ(library->fetchAssets().count(), 1u);
}

TEST_F(EditScreenTest, RevertRestoresTheOriginalAndAFailedRevertKeepsTheEdit) {
    auto asset = addPhoto(editortest::redBlueJPEG(200, 100));
    const auto originalBytes = foundation::readFile(library->contentFile(asset, photos::ContentVersion::current)->path);
    auto model = quorin::freshAdjustmentModel();
    model.exposure = 0.6f;
    giveEdit(asset, editortest::plainJPEG(200, 100, {0, 200, 0}),
             {foundation::Bundle::main().bundleIdentifier(), "1.0", editortest::modelData(model)});
    open(refreshed(asset));
    ASSERT_TRUE(edit->isAdjusted);
    EXPECT_FALSE(edit->isUnsaved);
    // An edit not saved, then the revert: the original comes back with the
    // fresh model, and nothing is left unsaved.
    edit->didSelectPrimaryValue("Contrast", std::nullopt, 1.3f);
    settle();
    ASSERT_TRUE(edit->isUnsaved);
    std::optional<bool> result;
    edit->revertAsset([&](bool ok) { result = ok; });
    settle();
    ASSERT_EQ(result, true);
    EXPECT_FALSE(edit->isAdjusted);
    EXPECT_FALSE(edit->isUnsaved);
    EXPECT_EQ(*edit->adjustmentModel, quorin::freshAdjustmentModel());
    auto reverted = refreshed(asset);
    EXPECT_FALSE(reverted->hasAdjustments);
    EXPECT_EQ(foundation::readFile(library->contentFile(reverted, photos::ContentVersion::current)->path),
              originalBytes);

    // The asset is gone: the revert fails and keeps the flag and the picture.
    edit->isAdjusted = true;
    auto shown = edit->editMetalTexture;
    ASSERT_FALSE(library->performChangesAndWait([&](photos::ChangeTransaction& t) { t.deleteAssets({reverted}); }));
    foundation::ConsoleCapture console;
    result.reset();
    edit->revertAsset([&](bool ok) { result = ok; });
    settle();
    EXPECT_EQ(result, false);
    EXPECT_TRUE(edit->isAdjusted);
    EXPECT_EQ(edit->editMetalTexture, shown);
    bool logged = false;
    for (const auto& line : console.lines()) logged |= line.rfind("Can't revert the asset: ", 0) == 0;
    EXPECT_TRUE(logged);
}

}  // namespace
