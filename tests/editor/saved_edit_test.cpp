#include <gtest/gtest.h>

#include "editor/adjustment_model.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/bundle.h"
#include "tests/platform/photos/photos_fixture.h"

namespace {

using photostest::LibraryTest;

class SavedEdit : public LibraryTest {
protected:
    std::optional<photos::ContentEditingInput> input(const photos::AssetRef& asset) {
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
        dispatch::runMainLoop([&] { return done; });
        return result;
    }
};

TEST_F(SavedEdit, AModelSavedAsAdjustmentDataReadsBackEqual) {
    auto model = quorin::freshAdjustmentModel();
    model.cropInfos = {12.5f, -3, 0.25f, 1.5f, 300, 200, 390, 520};
    model.exposure = 0.75f;
    model.whiteBalance = 6500;
    model.tint = -40;
    model.selectedFilterId = 30;
    model.selectedFilterVal1 = 0.4f;
    auto json = quorin::encodeAdjustmentModel(model);
    ASSERT_TRUE(json);

    auto asset = addPhoto(64, 48);
    auto first = input(asset);
    ASSERT_TRUE(first);
    photos::ContentEditingOutput output(*first);
    output.adjustmentData =
        photos::AdjustmentData{foundation::Bundle::main().bundleIdentifier(), "1.0", foundation::dataFromString(*json)};
    photostest::writeFile(output.renderedContentURL(), photostest::jpeg(64, 48));
    ASSERT_FALSE(library->performChangesAndWait(
        [&](photos::ChangeTransaction& t) { t.changeRequest(asset).contentEditingOutput = output; }));

    auto edited = library->fetchAssets(std::vector<std::string>{asset->localIdentifier}).firstObject();
    auto again = input(edited);
    ASSERT_TRUE(again && again->adjustmentData);
    const auto& data = again->adjustmentData->data;
    auto read = quorin::decodeAdjustmentModel(std::string(data.begin(), data.end()));
    ASSERT_TRUE(read) << read.error().description();
    EXPECT_EQ(*read, model);
}

}  // namespace
