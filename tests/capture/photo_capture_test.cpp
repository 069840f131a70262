// Photo requests end to end: shutter, processor, library.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <cstdlib>
#include <functional>

#include "app/core/work_ledger.h"
#include "platform/imageio/image_transforms.h"
#include "platform/imageio/metadata.h"
#include "platform/imageio/raw_image.h"
#include "tests/capture/photo_test_support.h"
#include "tests/capture/upright_scene.h"
#include "tests/support/hang_guard.h"

namespace {

using phototest::PhotoTest;
using phototest::StoredAsset;
using photos::ResourceType;
namespace S = quorin::MainSettings;

using Types = std::vector<ResourceType>;

// The DNG resource as LibRaw reads it.
std::optional<imageio::RawInfo> rawInfo(const std::shared_ptr<photos::PhotoLibrary>& library, const StoredAsset& stored,
                                        ResourceType type) {
    auto file = library->resourceFile(stored.asset, type);
    if (!file) return std::nullopt;
    auto bytes = foundation::readFile(file->path);
    if (!bytes) return std::nullopt;
    return imageio::readRawInfo(*bytes);
}

TEST_F(PhotoTest, EachFileFormatBecomesOneAssetWithItsResources) {
    struct Case {
        int format;
        Types types;
        const char* photoType;  // of the photo resource
    } cases[] = {
        {0, {ResourceType::photo}, "public.jpeg"},
        {1, {ResourceType::photo}, "public.heic"},
        {2, {ResourceType::photo}, "public.tiff"},
        {3, {ResourceType::photo}, "com.adobe.raw-image"},
        {4, {ResourceType::photo, ResourceType::alternatePhoto}, "public.jpeg"},
    };
    S::defaultSettings.selectedFileFormatId = 0;
    start();
    std::size_t before = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        S::defaultSettings.selectedFileFormatId = c.format;
        shoot();
        auto stored = assets();
        ASSERT_EQ(stored.size(), before + 1);
        before = stored.size();
        const auto& asset = stored.back();
        EXPECT_EQ(asset.types(), c.types);
        EXPECT_EQ(asset.resources.front().uniformTypeIdentifier, c.photoType);
        EXPECT_FALSE(asset.asset->location);  // geotagging is off
        if (c.format >= 3) {
            // The DNG opens in a raw reader, at the full still size.
            auto kind = c.format == 3 ? ResourceType::photo : ResourceType::alternatePhoto;
            auto info = rawInfo(library(), asset, kind);
            ASSERT_TRUE(info);
            EXPECT_EQ(info->width, 640);
            EXPECT_GT(info->exposureTime, 0);
        } else {
            auto source = resource(asset, ResourceType::photo);
            ASSERT_TRUE(source);
            EXPECT_GT(phototest::exposureTime(*source), 0);
        }
        expectEnded();
    }
    EXPECT_EQ(photoDelegate->started, 5);
    EXPECT_TRUE(delegate->reports().empty());
    // The metadata of the last photo stays for the HDR code.
    ASSERT_TRUE(S::runTimeValues.lastCaptureMetadata.get());
    EXPECT_TRUE(S::runTimeValues.lastCaptureMetadata.get()->count("{Exif}"));
}

TEST_F(PhotoTest, PhotoModeCropsToTheAspectRatioAndKeepsTheRawWhole) {
    struct Case {
        int ratio;
        int orientationMode;
        double aspect;  // width / height as shown
    } cases[] = {
        {0, 2, 1.0}, {1, 2, 2.0 / 3}, {2, 2, 3.0 / 5}, {3, 2, 3.0 / 4}, {4, 2, 4.0 / 5},
        {5, 2, 5.0 / 7}, {6, 2, 9.0 / 16}, {0, 0, 1.0}, {6, 0, 16.0 / 9}, {9, 2, 3.0 / 4},
    };
    start();
    std::size_t count = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.ratio) + " in mode " + std::to_string(c.orientationMode));
        S::defaultSettings.currentAspectratioId = c.ratio;
        S::runTimeValues.deviceOrientationMode = c.orientationMode;
        shoot();
        auto stored = assets();
        ASSERT_EQ(stored.size(), ++count);
        auto source = resource(stored.back(), ResourceType::photo);
        ASSERT_TRUE(source);
        EXPECT_NEAR(phototest::shownAspect(*source), c.aspect, 0.01);
        EXPECT_GT(phototest::exposureTime(*source), 0);  // the crop keeps the metadata
    }

    // A RAW photo cropped: the square JPEG is shown, the DNG stays whole.
    S::defaultSettings.selectedFileFormatId = 3;
    S::defaultSettings.currentAspectratioId = 0;
    S::runTimeValues.deviceOrientationMode = 2;
    shoot();
    auto stored = assets();
    ASSERT_EQ(stored.size(), count + 1);
    EXPECT_EQ(stored.back().types(), (Types{ResourceType::photo, ResourceType::alternatePhoto}));
    auto shown = resource(stored.back(), ResourceType::photo);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->format(), imageio::ImageFormat::jpeg);
    EXPECT_NEAR(phototest::shownAspect(*shown), 1.0, 0.01);
    auto raw = rawInfo(library(), stored.back(), ResourceType::alternatePhoto);
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->width, 640);
    expectEnded();
}

// A look whose still render waits for the test, and which notes a reset
// that lands while it renders.
class HeldLook : public phototest::FillTextureRenderer {
public:
    gpu::TextureRef renderTexture(const gpu::TextureRef& input) override {
        rendering = true;
        entered.set_value();
        released.wait();
        auto out = FillTextureRenderer::renderTexture(input);
        rendering = false;
        return out;
    }
    void resetFilter() override {
        if (rendering) resetMidRender = true;
        FillTextureRenderer::resetFilter();
    }
    std::promise<void> entered, release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> rendering{false}, resetMidRender{false};
};

// Another look chosen (or the look dropped) while the still of the previous
// one renders leaves that renderer to the still: it is not reset under it.
TEST_F(PhotoTest, ALookReplacedWhileItsStillRendersIsLeftToTheStill) {
    for (bool dropped : {false, true}) {
        SCOPED_TRACE(dropped ? "look dropped" : "look replaced");
        auto look = std::make_shared<HeldLook>();
        S::runTimeValues.isLiveFilterSelected = true;
        if (!manager) start();
        manager->installFilters(std::make_shared<capturemgrtest::RecordingRenderer>(), look);
        drainVideo();
        const std::size_t before = assets().size();
        manager->startPhotoCapture();
        drainSession();
        clock.advance(3.0);
        ASSERT_EQ(look->entered.get_future().wait_for(std::chrono::duration<double>(testsupport::kHangGuardSeconds)), std::future_status::ready);
        if (dropped)
            manager->clearFilters();
        else
            manager->installFilters(std::make_shared<capturemgrtest::RecordingRenderer>(),
                                    std::make_shared<phototest::FillTextureRenderer>());
        drainVideo();
        look->release.set_value();
        manager->waitForPhotoCaptures();
        drainSession();
        clock.drain();
        EXPECT_FALSE(look->resetMidRender);
        EXPECT_EQ(look->resets.load(), 1) << "reset once, after its still";
        auto stored = assets();
        ASSERT_EQ(stored.size(), before + 1);
        auto image = resource(stored.back(), ResourceType::photo)->createImage();
        ASSERT_TRUE(image);
        const auto p = image->pixel(image->pixelWidth() / 2, image->pixelHeight() / 2);
        EXPECT_TRUE(p.r < 50 && p.g > 170 && p.b < 70) << "the still carries the look";
    }
    expectEnded();
}

// A look that notes the numbers it renders a still with, and what its own
// fields hold as its render begins; `duringRender` stands for the ruler
// moving while the still renders.
class StrengthLook : public phototest::FillTextureRenderer {
public:
    gpu::TextureRef renderTexture(const gpu::TextureRef& input) override {
        fieldsAtRender = values().intensity;
        if (duringRender) duringRender(*this);
        renderedIntensity = renderValues().intensity;
        renderedThreshold = renderValues().threshold;
        return FillTextureRenderer::renderTexture(input);
    }
    std::function<void(StrengthLook&)> duringRender;
    std::atomic<float> renderedIntensity{-1}, renderedThreshold{-1}, fieldsAtRender{-1};
};

// The look's strength ruler moved (or another look chosen) at once after
// the shutter, or while the still renders: the still carries the look and
// the numbers of its press, and the processing never writes the renderer's
// own numbers, which the ruler holds.
TEST_F(PhotoTest, TheStillCarriesTheLooksNumbersOfItsPress) {
    S::runTimeValues.isLiveFilterSelected = true;
    start();
    enum class Moved { strength, look, strengthDuringRender };
    for (auto moved : {Moved::strength, Moved::look, Moved::strengthDuringRender}) {
        SCOPED_TRACE(moved == Moved::look       ? "another look chosen"
                     : moved == Moved::strength ? "the strength moved"
                                                : "the strength moved during the render");
        auto look = std::make_shared<StrengthLook>();
        look->intensity = 0.8f;
        look->threshold = 0.3f;
        manager->installFilters(std::make_shared<capturemgrtest::RecordingRenderer>(), look);
        drainVideo();
        manager->startPhotoCapture();
        // The ruler writes into the renderer as the finger moves.
        float ruler = 0.2f;
        if (moved == Moved::strengthDuringRender) {
            ruler = 0.5f;
            look->duringRender = [](StrengthLook& renderer) {
                renderer.intensity = 0.5f;
                renderer.threshold = 0.9f;
            };
        } else {
            look->intensity = ruler;
            look->threshold = 0.9f;
        }
        auto other = std::make_shared<StrengthLook>();
        if (moved == Moved::look) {
            manager->installFilters(std::make_shared<capturemgrtest::RecordingRenderer>(), other);
            drainVideo();
        }
        drainSession();
        clock.advance(3.0);
        manager->waitForPhotoCaptures();
        drainSession();
        clock.drain();
        EXPECT_FLOAT_EQ(look->renderedIntensity.load(), 0.8f);
        EXPECT_FLOAT_EQ(look->renderedThreshold.load(), 0.3f);
        EXPECT_FLOAT_EQ(look->fieldsAtRender.load(), moved == Moved::strengthDuringRender ? 0.8f : ruler)
            << "the render leaves the renderer's numbers to the ruler";
        EXPECT_EQ(other->renders.load(), 0) << "the look of the press renders the still";
        EXPECT_FLOAT_EQ(look->intensity.get(), ruler) << "the ruler's number stays";
        EXPECT_FLOAT_EQ(look->threshold.get(), 0.9f);
    }
    expectEnded();
}

TEST_F(PhotoTest, ALiveLookFiltersTheStillAndKeepsTheOriginalWhenAsked) {
    auto look = std::make_shared<phototest::FillTextureRenderer>();
    S::runTimeValues.isLiveFilterSelected = true;
    S::defaultSettings.isSaveFilterOriginalImageON = true;
    start();
    manager->setPhotoFilter(look);
    drainVideo();

    auto colourOf = [&](const StoredAsset& stored, ResourceType type) {
        auto source = resource(stored, type);
        EXPECT_TRUE(source);
        auto image = source ? source->createImage() : std::nullopt;
        return image ? image->pixel(image->pixelWidth() / 2, image->pixelHeight() / 2) : imageio::Image::RGBA{};
    };
    auto isLook = [](imageio::Image::RGBA p) { return p.r < 50 && p.g > 170 && p.b < 70; };

    // JPEG: the filtered still, and the unfiltered original as its own asset.
    shoot();
    auto stored = assets();
    ASSERT_EQ(stored.size(), 2u);
    int filtered = 0;
    for (const auto& s : stored) filtered += isLook(colourOf(s, ResourceType::photo));
    EXPECT_EQ(filtered, 1);
    EXPECT_GT(look->resets.load(), 0);

    // RAW: the filtered picture is shown, the DNG is kept beside it, and the
    // original DNG is saved on its own too.
    S::defaultSettings.selectedFileFormatId = 3;
    shoot();
    stored = assets();
    ASSERT_EQ(stored.size(), 4u);
    std::vector<Types> kinds;
    for (std::size_t i = 2; i < 4; ++i) kinds.push_back(stored[i].types());
    const auto& main = kinds[0].size() == 2 ? stored[2] : stored[3];
    EXPECT_EQ(main.types(), (Types{ResourceType::photo, ResourceType::alternatePhoto}));
    EXPECT_TRUE(isLook(colourOf(main, ResourceType::photo)));
    EXPECT_TRUE(rawInfo(library(), main, ResourceType::alternatePhoto));

    // RAW plus processed: only the RAW photo carries the look.
    S::defaultSettings.selectedFileFormatId = 4;
    S::defaultSettings.isSaveFilterOriginalImageON = false;
    shoot();
    stored = assets();
    ASSERT_EQ(stored.size(), 5u);
    EXPECT_EQ(stored.back().types(), (Types{ResourceType::photo, ResourceType::alternatePhoto}));
    EXPECT_TRUE(isLook(colourOf(stored.back(), ResourceType::photo)));

    // A look that gives nothing leaves the photo unfiltered.
    look->fail = true;
    S::defaultSettings.selectedFileFormatId = 0;
    shoot();
    stored = assets();
    ASSERT_EQ(stored.size(), 6u);
    EXPECT_FALSE(isLook(colourOf(stored.back(), ResourceType::photo)));
    expectEnded();
}

TEST_F(PhotoTest, AnHDRBracketReachesTheEditorWithEachFramesExposureTime) {
    S::defaultSettings.quorinModeTag = 4;
    S::defaultSettings.hdrImageQuality = 1.5;
    S::defaultSettings.isSaveHDRUnprocessed = true;
    start();
    shoot();
    ASSERT_EQ(photoDelegate->brackets.size(), 1u);
    const auto& [images, times] = photoDelegate->brackets.front();
    ASSERT_EQ(images.size(), 3u);
    ASSERT_EQ(times.size(), 3u);
    // Biases -2, 0, +1 in that order (the camera caps the last at one frame).
    EXPECT_LT(times[0], times[1]);
    EXPECT_LE(times[1], times[2]);
    for (const auto& image : images) EXPECT_DOUBLE_EQ(image.scale(), 1.5);
    // Only the unprocessed frames are stored, each on its own with its time.
    auto stored = assets();
    ASSERT_EQ(stored.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        auto source = resource(stored[i], ResourceType::photo);
        ASSERT_TRUE(source);
        EXPECT_NEAR(phototest::exposureTime(*source), times[i], times[i] * 0.01);
    }
    expectEnded();

    // The manual bracket: each frame its own shutter position.
    S::defaultSettings.isHDRManual = 2;
    S::defaultSettings.isSaveHDRUnprocessed = false;
    shoot();
    ASSERT_EQ(photoDelegate->brackets.size(), 2u);
    const auto& manual = photoDelegate->brackets.back().second;
    const float sliders[] = {0.21f, 0.47f, 0.69f};
    ASSERT_EQ(manual.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        auto expected = manager->exposureDurationForSliderValue(sliders[i]);
        ASSERT_TRUE(expected);
        EXPECT_NEAR(manual[i], expected->seconds(), expected->seconds() * 0.02);
    }

    // Single manual frames go to the camera screen one at a time.
    S::defaultSettings.isHDRManual = 1;
    shoot();
    ASSERT_EQ(photoDelegate->manualFrames.size(), 1u);
    EXPECT_TRUE(photoDelegate->manualFrames.front().first);
    EXPECT_GT(photoDelegate->manualFrames.front().second, 0);
    EXPECT_EQ(assets().size(), 3u);

    // Without the tone-mapping editor a bracket reaches no one; its
    // unprocessed frames are still stored.
    S::defaultSettings.isHDRManual = 0;
    S::defaultSettings.useAdvancedToneMapping = false;
    S::defaultSettings.isSaveHDRUnprocessed = true;
    shoot();
    EXPECT_EQ(photoDelegate->brackets.size(), 2u);
    EXPECT_EQ(assets().size(), 6u);
    expectEnded();
}

TEST_F(PhotoTest, ALivePhotoKeepsItsMovieAsPairedVideo) {
    S::defaultSettings.quorinModeTag = 11;
    S::defaultSettings.selectedLiveFileFormatId = 2;  // uncompressed: still stored as data
    start();
    manager->setLivePhotoMode(quorin::QuorinCameraFeedManager::LivePhotoMode::on);
    shoot();
    auto stored = assets();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.front().types(), (Types{ResourceType::photo, ResourceType::pairedVideo}));
    EXPECT_TRUE(stored.front().asset->hasSubtype(photos::media_subtype::photoLive));
    EXPECT_EQ(manager->inProgressLivePhotoCapturesCount(), 0);
    expectEnded();  // the movie moved into the library
}

TEST_F(PhotoTest, DepthPhotosStoreTheirMattesAsSeparateHEIFAssets) {
    S::defaultSettings.isCameraManual = false;  // a depth camera
    S::defaultSettings.quorinModeTag = 3;
    start();
    ASSERT_EQ(manager->portraitEffectsMatteDeliveryMode(),
              quorin::QuorinCameraFeedManager::PortraitEffectsMatteDeliveryMode::on);
    const auto mattes = manager->selectedSemanticSegmentationMatteTypes();
    ASSERT_FALSE(mattes.empty());
    shoot();
    auto stored = assets();
    ASSERT_EQ(stored.size(), 2 + mattes.size());
    auto photo = resource(stored[0], ResourceType::photo);
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->format(), imageio::ImageFormat::heif);
    EXPECT_TRUE(photo->auxiliaryImage(imageio::AuxiliaryType::portraitEffectsMatte));  // the photo keeps its own
    auto portrait = resource(stored[1], ResourceType::photo);
    ASSERT_TRUE(portrait);
    EXPECT_EQ(portrait->format(), imageio::ImageFormat::heif);
    EXPECT_TRUE(portrait->auxiliaryImage(imageio::AuxiliaryType::portraitEffectsMatte));
    for (std::size_t i = 2; i < stored.size(); ++i) {
        auto matte = resource(stored[i], ResourceType::photo);
        ASSERT_TRUE(matte);
        EXPECT_EQ(matte->auxiliaryTypes().size(), 1u);
    }
    // Each matte says what its photo says of itself: when it was taken, by
    // which camera, with what exposure.
    auto said = [&](const StoredAsset& item, const char* dict, const char* key) {
        const foundation::PlistValue properties = resource(item, ResourceType::photo)->properties();
        const auto* value = properties.find(dict) ? properties.find(dict)->find(key) : nullptr;
        const auto* text = value ? value->get<std::string>() : nullptr;
        const auto* number = value ? value->get<double>() : nullptr;
        return text ? *text : number ? std::to_string(*number) : std::string("(missing)");
    };
    for (std::size_t i = 1; i < stored.size(); ++i) {
        SCOPED_TRACE(i);
        for (auto [dict, key] : {std::pair{"{Exif}", "DateTimeOriginal"}, {"{Exif}", "ExposureTime"}, {"{TIFF}", "Model"}}) {
            EXPECT_NE(said(stored[i], dict, key), "(missing)") << key;
            EXPECT_EQ(said(stored[i], dict, key), said(stored[0], dict, key)) << key;
        }
    }
    // So a library rebuilt from its files alone dates each matte as its photo.
    testsupport::TempFolder copy;
    std::filesystem::copy(library()->folder(), copy.path() / "Library", std::filesystem::copy_options::recursive);
    for (const char* name : {"Catalogue.sqlite", "Catalogue.sqlite-wal", "Catalogue.sqlite-shm"})
        std::filesystem::remove(copy.path() / "Library" / name);
    auto rebuilt = photos::PhotoLibrary::open(copy.path() / "Library");
    ASSERT_TRUE(rebuilt);
    (*rebuilt)->setAuthorizationStatus(photos::AuthorizationStatus::authorized);
    auto items = (*rebuilt)->fetchAssets();
    ASSERT_EQ(items.count(), stored.size());
    ASSERT_TRUE(items.object(0)->creationDate);
    for (std::size_t i = 1; i < items.count(); ++i)
        EXPECT_EQ(items.object(i)->creationDate, items.object(0)->creationDate) << i;

    // With both switches off only the photo is stored.
    S::defaultSettings.isSaveDepthMatteOn = false;
    S::defaultSettings.isSaveDepthSemanticOn = false;
    shoot();
    EXPECT_EQ(assets().size(), 3 + mattes.size());
    expectEnded();
}

TEST_F(PhotoTest, GeotaggingPutsTheLocationOnTheAssetAndIntoItsFile) {
    auto& world = location::SimulatedWorld::shared();
    world.setAuthorizationStatus(location::AuthorizationStatus::authorizedWhenInUse);
    world.moveTo(-33.8568, 151.2153, 35);
    S::defaultSettings.isGeoTaggingOn = true;
    start();
    // A file copied out of the library keeps its place: each format, also
    // when photo mode re-encodes the still for its crop.
    struct Case {
        int format;
        std::int64_t aspectRatio;
        const char* type;
    } cases[] = {
        {0, 3, "public.jpeg"}, {1, 3, "public.heic"}, {2, 3, "public.tiff"},
        {3, 3, "com.adobe.raw-image"}, {0, 0, "public.jpeg"},
    };
    std::size_t count = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " ratio " + std::to_string(c.aspectRatio));
        S::defaultSettings.selectedFileFormatId = c.format;
        S::defaultSettings.currentAspectratioId = c.aspectRatio;
        shoot();
        auto stored = assets();
        ASSERT_EQ(stored.size(), ++count);
        ASSERT_TRUE(stored.back().asset->location);
        EXPECT_NEAR(stored.back().asset->location->latitude, -33.8568, 1e-6);
        EXPECT_NEAR(stored.back().asset->location->longitude, 151.2153, 1e-6);

        auto file = library()->resourceFile(stored.back().asset, ResourceType::photo);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->uniformTypeIdentifier, c.type);
        auto bytes = foundation::readFile(file->path);
        ASSERT_TRUE(bytes);
        auto properties = imageio::readMetadata(*bytes);
        auto gps = properties.find(imageio::property::gps);
        ASSERT_NE(gps, properties.end());
        auto position = imageio::positionFromGPSDictionary(*gps->second.get<foundation::PlistDict>());
        ASSERT_TRUE(position);
        EXPECT_NEAR(position->latitude, -33.8568, 1e-5);
        EXPECT_NEAR(position->longitude, 151.2153, 1e-5);
        EXPECT_NEAR(position->altitude.value_or(0), 35, 1e-3);
    }

    S::defaultSettings.isGeoTaggingOn = false;
    S::defaultSettings.selectedFileFormatId = 0;
    shoot();
    auto stored = assets();
    ASSERT_EQ(stored.size(), count + 1);
    EXPECT_FALSE(stored.back().asset->location);
    auto bytes = foundation::readFile(library()->resourceFile(stored.back().asset, ResourceType::photo)->path);
    EXPECT_FALSE(imageio::readMetadata(*bytes).count(imageio::property::gps));
    expectEnded();
}

TEST_F(PhotoTest, HandOffModesReachTheCameraScreen) {
    struct Case {
        int tag;
        bool saveSetting;
        std::size_t assets;
    } cases[] = {
        {2, false, 0},   // panorama frame only
        {2, true, 1},    // and the original
        {12, false, 0},  // the sound-photo recorder only
        {12, true, 1},
        {1, false, 0},   // ND photo: the stacked frame is saved elsewhere
        {1, true, 1},
    };
    start();
    std::size_t total = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        S::defaultSettings.quorinModeTag = c.tag;
        S::defaultSettings.isSaveFilterOriginalPanoramaOn = c.saveSetting;
        S::defaultSettings.isAudioPhotoCaptureSaveOriginal = c.saveSetting;
        S::defaultSettings.isSaveNDOriginalImageON = c.saveSetting;
        shoot();
        total += c.assets;
        EXPECT_EQ(assets().size(), total);
    }
    EXPECT_EQ(photoDelegate->panoramas.size(), 2u);
    // Upright: the landscape still turned a quarter, showing the scene as
    // the camera of the phone held upright sees it.
    const auto scene = uprighttest::sceneUpright(manager->videoDeviceInput()->device()->frameView(0, 0),
                                                 capture::VideoOrientation::portrait, 120, 160);
    for (const auto& panorama : photoDelegate->panoramas) {
        ASSERT_TRUE(panorama);
        EXPECT_EQ(panorama->pixelWidth(), 480);
        EXPECT_EQ(panorama->pixelHeight(), 640);
        const auto shown = imageio::drawnUpright(*panorama);
        ASSERT_TRUE(shown);
        uprighttest::expectUpright(uprighttest::sampler(*shown), double(shown->pixelWidth()) / shown->pixelHeight(),
                                   *scene);
    }
    EXPECT_EQ(photoDelegate->soundPhotos.size(), 2u);
    expectEnded();
}

TEST_F(PhotoTest, RequestsInFlightKeepTheirOwnEntries) {
    start();
    manager->startPhotoCapture();
    manager->startPhotoCapture();
    drainSession();
    EXPECT_EQ(manager->photoCapturesInProgress(), 2);
    clock.advance(3.0);
    manager->waitForPhotoCaptures();
    drainSession();
    clock.drain();
    EXPECT_EQ(assets().size(), 2u);
    EXPECT_EQ(photoDelegate->started, 2);
    expectEnded();
}

// A depth photo that asks for its filtered still: once the photo itself has
// ended, the still (saved from a later preview frame) is still open work,
// so a quit waits for it rather than ending before it is saved.
TEST_F(PhotoTest, AFilteredDepthStillIsOpenWorkAfterItsPhotoEnded) {
    S::defaultSettings.quorinModeTag = 3;
    start();
    S::runTimeValues.isDepthEffectActive = true;
    S::defaultSettings.isSaveDepthFilteredOn = true;
    quorin::WorkLedger::shared().resetForLaunch();
    shoot();
    EXPECT_EQ(manager->photoCapturesInProgress(), 0);
    ASSERT_TRUE(manager->saveCurrentFilteredDepth) << "the still waits for the next frame";
    EXPECT_EQ(quorin::WorkLedger::shared().count(quorin::WorkKind::photo), 1) << "the still is nobody's work";
    S::runTimeValues.isDepthEffectActive = false;
    S::defaultSettings.isSaveDepthFilteredOn = false;
    quorin::WorkLedger::shared().resetForLaunch();
}


// the main thread and the manual clock: the captures' steps run on that
// clock, so the manager lets them end before it goes, and the photos are in
// the library, rather than waiting on the main thread for good. Run in a
// child process, which an alarm ends if it hangs.
TEST_F(PhotoTest, GoingWithPhotosInFlightKeepsThemAndReturns) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            alarm(120);
            start();
            auto kept = library();
            manager->startPhotoCapture();
            manager->startPhotoCapture();
            drainSession();
            manager.reset();
            const auto count = kept->fetchAssets().count();
            std::fprintf(stderr, "assets after the manager went: %zu\n", count);
            std::_Exit(count == 2 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "assets after the manager went: 2");
}

}  // namespace
