#include <gtest/gtest.h>

#include <set>
#include <string>

#include "editor/adjustment_model.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/bundle.h"
#include "tests/editor/edit_screen_fixture.h"

namespace {

class SavedEdit : public editortest::EditScreenTest {
protected:
    // The asset's adjustment data as an editor of ours would be handed it.
    std::optional<photos::AdjustmentData> savedAdjustmentData(const photos::AssetRef& asset) {
        photos::ContentEditingInputRequestOptions options;
        options.canHandleAdjustmentData = [](const photos::AdjustmentData& d) {
            return d.formatIdentifier == foundation::Bundle::main().bundleIdentifier() && d.formatVersion == "1.0";
        };
        bool done = false;
        std::optional<photos::ContentEditingInput> result;
        library->requestContentEditingInput(asset, options, [&](std::optional<photos::ContentEditingInput> in,
                                                                const photos::ContentEditingInputInfo&) {
            result = std::move(in);
            done = true;
        });
        if (!runMainUntil([&] { return done; }) || !result) return std::nullopt;
        return result->adjustmentData;
    }
};

// The user edits a photo (an exposure, a white balance with its tint, a film,
// a crop) and saves it from the bottom menu, in place or as a new photo: the
// saved asset's adjustment data reads back as the model on the screen.
TEST_F(SavedEdit, AModelSavedAsAdjustmentDataReadsBackEqual) {
    struct Case {
        const char* name;
        int menuItem;
        bool newAsset;
    } const cases[] = {{"Save", 0, false}, {"Save as new", 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto asset = addPhoto(editortest::redBlueJPEG(200, 100));
        open(asset);
        settle(3);  // past the rulers' start-up guard
        edit->didSelectPrimaryValue("Exposure", std::nullopt, 0.75f);
        edit->didSelectPrimaryValue("White Balance", std::nullopt, 6500);
        edit->didSelectSecondaryValue("White Balance", std::nullopt, -40);
        chooseFilm(6, 2);
        settle();
        ASSERT_NO_FATAL_FAILURE(cropCentre({120, 90}));
        ASSERT_TRUE(edit->adjustmentModel);
        const quorin::AdjustmentModelEncode model = *edit->adjustmentModel;
        // Each value the user set is in the model, so a save of any other
        // model would read back different.
        EXPECT_FLOAT_EQ(model.exposure, 0.75f);
        EXPECT_FLOAT_EQ(model.whiteBalance, 6500);
        EXPECT_FLOAT_EQ(model.tint, -40);
        EXPECT_NE(model.selectedFilterId, quorin::freshAdjustmentModel().selectedFilterId);
        EXPECT_NE(model.cropInfos, quorin::freshAdjustmentModel().cropInfos);
        ASSERT_TRUE(edit->isUnsaved);

        std::set<std::string> before;
        for (std::size_t i = 0; i < library->fetchAssets().count(); ++i)
            before.insert(library->fetchAssets().object(i)->localIdentifier);
        tapMenuItem(c.menuItem);
        runUntil([&] { return !edit->isUnsaved; });
        auto all = library->fetchAssets();
        ASSERT_EQ(all.count(), before.size() + (c.newAsset ? 1 : 0));
        photos::AssetRef saved = refreshed(asset);
        if (c.newAsset) {
            EXPECT_FALSE(saved->hasAdjustments) << "the original stays as it was";
            for (std::size_t i = 0; i < all.count(); ++i)
                if (!before.count(all.object(i)->localIdentifier)) saved = all.object(i);
            ASSERT_NE(saved->localIdentifier, asset->localIdentifier);
        }
        EXPECT_TRUE(saved->hasAdjustments);

        auto data = savedAdjustmentData(saved);
        ASSERT_TRUE(data) << "adjustment data of ours, in our format and version";
        auto read = quorin::decodeAdjustmentModel(std::string(data->data.begin(), data->data.end()));
        ASSERT_TRUE(read) << read.error().description();
        EXPECT_EQ(*read, model);
        closeScreen();
    }
}

// A depth photo given a blur by depth and saved: opened again, the editor
// shows the blur (the strip marks it, the picture has it) and keeps it, so
// a later Save of another change leaves it in the library's photo.
TEST_F(SavedEdit, ADepthEffectSavedIsShownAndKeptWhenTheEditorOpensAgain) {
    auto asset = addPhoto(editortest::texturedDepthHEIF(160, 120), "IMG_0004.HEIC");
    open(asset);
    ASSERT_TRUE(edit->isAssetDepth);
    settle(3);  // past the rulers' start-up guard
    edit->adjustDepthFilters->configureForEffect(quorin::DepthFilterSelectorType::Blur);
    settle();
    ASSERT_TRUE(edit->adjustmentModel);
    const quorin::AdjustmentModelEncode blurred = *edit->adjustmentModel;
    ASSERT_NE(blurred.selectedDepthFilterId, quorin::noDepthEffect);
    ASSERT_GT(editortest::meanDifference(*edited(), *edit->editMetalTexture), 1) << "the blur shows";
    tapMenuItem(0);
    runUntil([&] { return !edit->isUnsaved; });
    closeScreen();

    for (const char* step : {"opened again", "exposure saved, opened again"}) {
        SCOPED_TRACE(step);
        open(refreshed(asset));
        settle();
        ASSERT_TRUE(edit->adjustmentModel);
        EXPECT_EQ(edit->adjustmentModel->selectedDepthFilterId, blurred.selectedDepthFilterId);
        EXPECT_EQ(edit->adjustmentModel->selectedDepthRulerVal, blurred.selectedDepthRulerVal);
        EXPECT_EQ(edit->adjustmentModel->selectedDepthFilterVal1, blurred.selectedDepthFilterVal1);
        EXPECT_EQ(edit->adjustDepthFilters->depthFilterTypeList->filterListSelected,
                  static_cast<int>(blurred.selectedDepthFilterId));
        ASSERT_TRUE(edited());
        EXPECT_GT(editortest::meanDifference(*edited(), *edit->editMetalTexture), 1) << "the blur shows";
        EXPECT_FALSE(edit->isUnsaved);
        if (std::string(step) == "opened again") {
            edit->didSelectPrimaryValue("Exposure", std::nullopt, 0.5f);
            settle();
            tapMenuItem(0);
            runUntil([&] { return !edit->isUnsaved; });
            auto data = savedAdjustmentData(refreshed(asset));
            ASSERT_TRUE(data);
            auto read = quorin::decodeAdjustmentModel(std::string(data->data.begin(), data->data.end()));
            ASSERT_TRUE(read);
            EXPECT_FLOAT_EQ(read->exposure, 0.5f);
            EXPECT_EQ(read->selectedDepthFilterId, blurred.selectedDepthFilterId);
        }
        closeScreen();
    }
}

}  // namespace
