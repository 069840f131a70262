/*
 * Stores a small JPEG with known Exif values in the shared photo library and asks for its
 * properties through loadContentEditingInput, first with access granted and then with access
 * denied. The helper turns the callback into a return value by running the main queue. Both
 * requests use one asset reference, so only the authorization status differs between them.
 */
#include <gtest/gtest.h>

#include "app/core/asset_metadata.h"
#include "platform/dispatch/queue.h"
#include "platform/imageio/image.h"
#include "platform/imageio/image_encoding.h"
#include "platform/photos/photo_library.h"
#include "tests/support/temp_folder.h"

namespace {

// Runs the main queue until the completion has been called.
std::vector<std::optional<foundation::PlistDict>> load(const photos::AssetRef& asset) {
    // A list keeps two things apart that a single optional would merge: no answer yet (empty list)
    // and an answer of nothing (one empty entry). A second call made before the loop ends would
    // show as size 2.
    std::vector<std::optional<foundation::PlistDict>> answers;
    quorin::loadContentEditingInput(asset, [&](std::optional<foundation::PlistDict> p) { answers.push_back(p); });
    dispatch::runMainLoop([&] { return !answers.empty(); });
    return answers;
}

TEST(AssetMetadata, GivesThePhotosPropertiesOrNothingWhenTheInputCannotBeHad) {
    testsupport::FreshDataFolder data;
    auto library = photos::PhotoLibrary::shared();
    library->setAuthorizationStatus(photos::AuthorizationStatus::authorized);

    foundation::PlistDict properties;
    properties["{Exif}"] = foundation::PlistDict{{"ExposureTime", 0.004}, {"ISOSpeedRatings", foundation::PlistArray{400}}};
    auto jpeg = imageio::encodeImage(*imageio::Image::filled(32, 24, 0.2, 0.4, 0.6), imageio::ImageFormat::jpeg,
                                     properties);
    ASSERT_TRUE(jpeg);
    std::string photoId;
    ASSERT_FALSE(library->performChangesAndWait([&](photos::ChangeTransaction& t) {
        auto& request = t.creationRequestForAsset();
        request.addResource(photos::ResourceType::photo, *jpeg);
        photoId = request.identifier;
    }));
    auto photo = library->fetchAssets(std::vector<std::string>{photoId}).firstObject();
    auto answers = load(photo);
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_TRUE(answers[0]);
    auto* exif = answers[0]->find("{Exif}") != answers[0]->end() ? &answers[0]->at("{Exif}") : nullptr;
    ASSERT_TRUE(exif);
    ASSERT_TRUE(exif->find("ExposureTime"));
    // The exposure time has been through JPEG encoding and back, so it is compared within 1e-6 and
    // not exactly.
    EXPECT_NEAR(*exif->find("ExposureTime")->get<double>(), 0.004, 1e-6);

    library->setAuthorizationStatus(photos::AuthorizationStatus::denied);
    answers = load(photo);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0]);
}

}  // namespace
