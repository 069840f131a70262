// Edit mode: one library photo merged as a one-frame bracket, once its own
// metadata has arrived; its working scale; the refusals.
#include <gtest/gtest.h>

#include "app/core/localization_tool.h"
#include "app/core/main_settings.h"
#include "platform/foundation/data_folder.h"
#include "tests/hdr/edit/hdr_edit_fixture.h"
#include "tests/platform/media/media_test_support.h"

namespace {

namespace S = quorin::MainSettings;
using hdredittest::HdrEditTest;
using hdredittest::photoJPEG;

// Returns -1 when there is no metadata, no Exif dictionary, no exposure time, or one not stored as
// a double. No real exposure time is negative, so the value cannot be mistaken for one.
double exposureTimeOf(const std::optional<foundation::PlistDict>& metadata) {
    if (!metadata) return -1;
    auto exif = metadata->find("{Exif}");
    if (exif == metadata->end()) return -1;
    auto* time = exif->second.find("ExposureTime");
    auto* seconds = time ? time->get<double>() : nullptr;
    return seconds ? *seconds : -1;
}

TEST_F(HdrEditTest, ALibraryPhotoIsWorkedAtItsScaleWithItsOwnMetadata) {
    // Width, quality setting and the exposure time written into the file go in; the working scale
    // and the time given to the merge are expected out. An exposure of 0 means that none is
    // written.
    struct Case {
        int width;
        double quality;
        double exposure;
        double scale;
        float time;
    };
    // The 6048 pixel photo is worked at 1.8 and its time reaches the merge. At 4032 pixels the
    // scale equals the quality setting, and the merge gets time 0 even when the file says 0.02. A
    // height of 16 keeps these wide pictures small.
    for (const Case c : {Case{6048, 1.0, 0.01, 1.8, 0.01f}, Case{4032, 1.0, 0.02, 1.0, 0.0f}, Case{4032, 2.0, 0, 2.0, 0.0f}}) {
        SCOPED_TRACE(c.width);
        S::defaultSettings.hdrImageQuality = c.quality;
        // The previous capture's metadata must not survive into this edit.
        S::runTimeValues.lastCaptureMetadata =
            foundation::PlistDict{{"{Exif}", foundation::PlistDict{{"ExposureTime", 9.0}}}};
        auto& s = openAsset(addPhoto(photoJPEG(c.width, 16, c.exposure)));
        EXPECT_TRUE(s.isEditMode);
        ASSERT_EQ(s.images.size(), 1u);
        EXPECT_DOUBLE_EQ(s.images[0].scale(), c.scale);
        ASSERT_EQ(s.imageTimes.size(), 1u);
        EXPECT_FLOAT_EQ(s.imageTimes[0], c.time);
        // The metadata keeps the file's own time, even where the merge was given 0. The 9.0
        // planted above must be gone in all three cases, also in the one whose file has no time.
        EXPECT_DOUBLE_EQ(exposureTimeOf(S::runTimeValues.lastCaptureMetadata.get()), c.exposure > 0 ? c.exposure : -1);
        ASSERT_TRUE(s.unEditedHdrImage);
        // The size is counted in points, pixels divided by scale: 6048 / 1.8 = 3360, 4032 / 1 =
        // 4032 and 4032 / 2 = 2016.
        EXPECT_NEAR(s.unEditedHdrImage->size().width, c.width / c.scale, 1);
        EXPECT_FALSE(loaderShown());
        // Edit mode keeps the method selector as the nib made it.
        EXPECT_FALSE(s.selectHdriMethod->isUserInteractionEnabled());
        // The screen is dismissed and its work finished before it is released, so the next turn
        // presents a new one on a free navigation controller.
        screen->dismiss(false);
        settle();
        screen.reset();
    }
}

TEST_F(HdrEditTest, TheTraditionalMergeOfOnePhotoIsRefusedAndOkHidesTheOverlay) {
    // Method 1 is the traditional merge and 0 the fusion, as the alert's text and the next test
    // show.
    S::defaultSettings.selectedHDRMethod = 1;
    auto& s = openAsset(addPhoto(photoJPEG(64, 48)));
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->alertTitle(), "Notification");
    EXPECT_EQ(alertMessage(), "Traditional HDRi doesn't support single Image file. Please use Fusion HDRi");
    const std::string fusion = quorin::localizedText(quorin::HDREditView::useFusionKey);
    EXPECT_EQ(alert()->actionTitles(), (std::vector<std::string>{"Ok", fusion}));
    // The overlay stays up behind the alert until an answer is given.
    EXPECT_TRUE(loaderShown());
    alert()->tapAction("Ok");
    settle();
    EXPECT_FALSE(loaderShown());
    // Ok only closes the refusal: nothing was merged, so there is nothing to save.
    EXPECT_FALSE(s.unEditedHdrImage);
    EXPECT_FALSE(s.saveButton->isEnabled());
}

TEST_F(HdrEditTest, TheRefusedSinglePhotoIsFusedFromTheAlertThoughTheMethodControlIsOff) {
    S::defaultSettings.selectedHDRMethod = 1;
    auto& s = openAsset(addPhoto(photoJPEG(64, 48)));
    // Confirms that the user could not change the method by hand, which leaves the alert's action
    // as the way to the fusion.
    ASSERT_FALSE(s.selectHdriMethod->isUserInteractionEnabled());
    ASSERT_TRUE(alert());
    ASSERT_TRUE(alert()->tapAction(quorin::localizedText(quorin::HDREditView::useFusionKey)));
    settle();
    EXPECT_FALSE(alert());
    // The choice changes the setting in use and is also stored, so it lasts beyond this photo.
    EXPECT_EQ(S::defaultSettings.selectedHDRMethod.get(), 0);
    EXPECT_EQ(testscreens::storedSettings().selectedHDRMethod.get(), 0);
    EXPECT_FALSE(loaderShown());
    ASSERT_TRUE(s.unEditedHdrImage);
    EXPECT_TRUE(s.saveButton->isEnabled());
}

TEST_F(HdrEditTest, ALargePhotoWithoutAnExposureTimeIsFusedAtItsScale) {
    // The fusion uses no exposure time: none is needed to merge the photo.
    S::defaultSettings.selectedHDRMethod = 0;
    auto& s = openAsset(addPhoto(photoJPEG(6048, 16)));
    EXPECT_FALSE(alert());
    EXPECT_FALSE(loaderShown());
    ASSERT_EQ(s.images.size(), 1u);
    EXPECT_DOUBLE_EQ(s.images[0].scale(), 1.8);
    ASSERT_TRUE(s.unEditedHdrImage);
    EXPECT_NEAR(s.unEditedHdrImage->size().width, 6048 / 1.8, 1);
    EXPECT_TRUE(s.saveButton->isEnabled());
}

TEST_F(HdrEditTest, AVideoIsRefused) {
    const auto movie = foundation::temporaryFolder() / "clip.mov";
    ASSERT_EQ(mediatest::writeMovie(movie, {}), media::WriterStatus::completed);
    std::string id;
    // The block's identifier is used only after the change has gone through; the call returns an
    // error, so false means success.
    ASSERT_FALSE(library->performChangesAndWait([&](photos::ChangeTransaction& t) {
        id = t.creationRequestForAssetFromVideo(movie).identifier;
    }));
    // Planted so that the last check can tell cleared metadata from metadata that was never there.
    S::runTimeValues.lastCaptureMetadata = foundation::PlistDict{{"previous", 1}};
    auto& s = openAsset(library->fetchAssets(std::vector<std::string>{id}).firstObject());
    EXPECT_FALSE(loaderShown());
    EXPECT_EQ(alertMessage(), quorin::localizedText(quorin::HDREditView::mergeFailedKey));
    EXPECT_TRUE(s.images.empty());
    // Nothing of the previous capture is left for a save to embed.
    EXPECT_FALSE(S::runTimeValues.lastCaptureMetadata.get());
}

}  // namespace
