/*
 * Takes photo edits through a whole library round trip: an editing input is requested, an output
 * with adjustment data and a rendered JPEG is saved, and the asset is fetched again to see what
 * changed. Pixel sizes tell the files apart, since original and renderings differ in width and
 * height. The tests also cover reverting, saving an edit as a new asset, refusing incomplete
 * outputs and reaching items that must be downloaded first. Input requests answer on the main
 * queue, so each test runs that queue until its handler has been called.
 */
#include <gtest/gtest.h>

#include "platform/dispatch/queue.h"
#include "platform/imageio/image_source.h"
#include "tests/platform/photos/photos_fixture.h"

namespace {

using namespace photos;
using photostest::LibraryTest;
namespace fs = std::filesystem;

const std::string kEditor = "app.quorin.camera";

class Edit : public LibraryTest {
protected:
    // Requests the input and runs the main queue until it arrives.
    std::optional<ContentEditingInput> input(const AssetRef& asset, const std::string& acceptedVersion,
                                             ContentEditingInputInfo* infoOut = nullptr) {
        ContentEditingInputRequestOptions options;
        // Format and version must both match. The saves here write "1.0", so asking with "2.0"
        // plays an editor that can't read the data.
        options.canHandleAdjustmentData = [acceptedVersion](const AdjustmentData& d) {
            return d.formatIdentifier == kEditor && d.formatVersion == acceptedVersion;
        };
        bool done = false;
        std::optional<ContentEditingInput> result;
        library->requestContentEditingInput(asset, options, [&](std::optional<ContentEditingInput> in,
                                                                const ContentEditingInputInfo& info) {
            EXPECT_TRUE(dispatch::isMainThread());
            result = std::move(in);
            if (infoOut) *infoOut = info;
            done = true;
        });
        // The handler writes to locals by reference, so this must not return before it has run. A
        // request that never answered would hang here, which is why failures have to answer too.
        dispatch::runMainLoop([&] { return done; });
        return result;
    }

    // An AssetRef keeps the values it was fetched with: after a save the old one still has the old
    // version, so changes show only on a fresh fetch.
    AssetRef current(const AssetRef& asset) {
        return library->fetchAssets(std::vector<std::string>{asset->localIdentifier}).firstObject();
    }

    // Saves an edit whose rendering is a w x h JPEG.
    std::optional<PhotosError> save(const AssetRef& asset, const ContentEditingInput& in, int w, int h) {
        // The rendering has to be on disk before the change is performed. An empty result means
        // success, hence the ASSERT_FALSE around calls.
        ContentEditingOutput output(in);
        output.adjustmentData = AdjustmentData{kEditor, "1.0", foundation::dataFromString("{\"exposure\":0.5}")};
        photostest::writeFile(output.renderedContentURL(), photostest::jpeg(w, h));
        return library->performChangesAndWait([&](ChangeTransaction& t) { t.changeRequest(asset).contentEditingOutput = output; });
    }
};

// Empty when the file can't be opened or has no readable size, so a comparison with an expected
// size then fails instead of crashing.
std::optional<imageio::Size> sizeOf(const fs::path& file) {
    auto source = imageio::ImageSource::createFromFile(file);
    return source ? source->pixelSize() : std::nullopt;
}

TEST_F(Edit, SavingReopeningAndRevertingAnEdit) {
    auto asset = addPhoto(64, 48);
    auto first = input(asset, "1.0");
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->adjustmentData);
    EXPECT_EQ(sizeOf(*first->fullSizeImageURL), (imageio::Size{64, 48}));

    // Gives the rendering's path for the check after the save, which writes through its own
    // output. That check relies on outputs of one input sharing a path.
    ContentEditingOutput probe(*first);
    ASSERT_FALSE(save(asset, *first, 40, 30));
    EXPECT_FALSE(fs::exists(probe.renderedContentURL()));
    auto edited = current(asset);
    EXPECT_TRUE(edited->hasAdjustments);
    EXPECT_EQ(edited->pixelWidth, 40);
    EXPECT_GT(edited->version, asset->version);

    // An editor that knows the data gets the original with it; another gets the rendering.
    auto knowing = input(edited, "1.0");
    ASSERT_TRUE(knowing && knowing->adjustmentData);
    EXPECT_EQ(knowing->adjustmentData->data, foundation::dataFromString("{\"exposure\":0.5}"));
    EXPECT_EQ(sizeOf(*knowing->fullSizeImageURL), (imageio::Size{64, 48}));
    auto other = input(edited, "2.0");
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->adjustmentData);
    EXPECT_EQ(sizeOf(*other->fullSizeImageURL), (imageio::Size{40, 30}));

    // A second save replaces the first rendering.
    ASSERT_FALSE(save(edited, *knowing, 32, 24));
    // This is the 40 x 30 rendering handed to the other editor; the 32 x 24 one takes its place.
    EXPECT_FALSE(fs::exists(*other->fullSizeImageURL));
    EXPECT_EQ(current(asset)->pixelWidth, 32);

    ASSERT_FALSE(library->performChangesAndWait(
        [&](ChangeTransaction& t) { t.changeRequest(current(asset)).revertAssetContentToOriginal = true; }));
    auto reverted = current(asset);
    EXPECT_FALSE(reverted->hasAdjustments);
    EXPECT_EQ(reverted->pixelWidth, 64);
    EXPECT_EQ(sizeOf(library->contentFile(reverted, ContentVersion::current)->path), (imageio::Size{64, 48}));
}

TEST_F(Edit, SaveAsNewKeepsTheOriginalAndCarriesTheEdit) {
    auto asset = addPhoto(64, 48);
    auto in = input(asset, "1.0");
    std::string created;
    ASSERT_FALSE(library->performChangesAndWait([&](ChangeTransaction& t) {
        // Even asked to move it, the library copies a file it holds itself.
        auto& request = t.creationRequestForAsset();
        request.addResource(ResourceType::photo, *in->fullSizeImageURL, {true, "", ""});
        // The new asset doesn't exist until the change is done, so its placeholder stands in where
        // the other tests use an input.
        ContentEditingOutput output(request.placeholderForCreatedAsset());
        output.adjustmentData = AdjustmentData{kEditor, "1.0", foundation::dataFromString("{}")};
        photostest::writeFile(output.renderedContentURL(), photostest::jpeg(20, 10));
        request.contentEditingOutput = output;
        created = request.identifier;
    }));
    auto copy = library->fetchAssets(std::vector<std::string>{created}).firstObject();
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->hasAdjustments);
    EXPECT_EQ(copy->pixelWidth, 20);
    EXPECT_FALSE(current(asset)->hasAdjustments);
    EXPECT_TRUE(fs::exists(*in->fullSizeImageURL));
    // Accepting "1.0" yields the copy's original, 64 x 48; its 20 x 10 rendering would mean the
    // original was lost.
    EXPECT_EQ(sizeOf(*input(copy, "1.0")->fullSizeImageURL), (imageio::Size{64, 48}));
}

TEST_F(Edit, IncompleteOutputsAreRefused) {
    auto asset = addPhoto();
    auto in = input(asset, "1.0");
    // A rendering without adjustment data is an invalid request; below, data without a rendering
    // is an invalid resource. Neither may leave the asset marked as adjusted.
    ContentEditingOutput noData(*in);
    photostest::writeFile(noData.renderedContentURL(), photostest::jpeg(8, 8));
    auto error = library->performChangesAndWait([&](ChangeTransaction& t) { t.changeRequest(asset).contentEditingOutput = noData; });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, ErrorCode::invalidRequest);

    ContentEditingOutput noFile(*in);
    noFile.adjustmentData = AdjustmentData{kEditor, "1.0", {}};
    error = library->performChangesAndWait([&](ChangeTransaction& t) { t.changeRequest(asset).contentEditingOutput = noFile; });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, ErrorCode::invalidResource);
    EXPECT_FALSE(current(asset)->hasAdjustments);

    ContentEditingInputInfo info;
    // An asset made by hand, whose identifier the library doesn't hold.
    auto ghost = std::make_shared<Asset>();
    ghost->localIdentifier = "missing";
    EXPECT_FALSE(input(ghost, "1.0", &info));
    ASSERT_TRUE(info.error);
    EXPECT_EQ(info.error->code, ErrorCode::notFound);
}

TEST_F(Edit, ItemsNotOnTheDeviceNeedNetworkAccessAndReportProgress) {
    auto asset = addPhoto();
    library->setCloudOnlyForTesting(asset, true);
    ContentEditingInputInfo info;
    EXPECT_FALSE(input(asset, "1.0", &info));
    EXPECT_TRUE(info.inCloud);
    ASSERT_TRUE(info.error);
    EXPECT_EQ(info.error->code, ErrorCode::networkAccessRequired);

    // Made directly, because the fixture's helper sets neither network access nor a progress
    // handler.
    ContentEditingInputRequestOptions options;
    options.networkAccessAllowed = true;
    std::vector<double> progress;
    options.progressHandler = [&](double p) { progress.push_back(p); };
    bool done = false;
    library->requestContentEditingInput(asset, options, [&](auto in, const auto&) {
        EXPECT_TRUE(in);
        done = true;
    });
    dispatch::runMainLoop([&] { return done; });
    EXPECT_EQ(progress, (std::vector<double>{0.25, 0.5, 0.75, 1.0}));
    // The download leaves the item on the device, so it no longer counts as cloud-only.
    EXPECT_FALSE(library->isCloudOnly(asset->localIdentifier));
}

}  // namespace
