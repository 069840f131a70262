// Photo requests on the simulated phone: a manager with small 640 x 480
// stills, a fresh data folder (so the shared photo library and the temporary
// folder start empty), a delegate that records the photo reports, and a look
// with a texture path.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "app/core/main_settings.h"
#include "platform/foundation/data_folder.h"
#include "platform/gpu/texture.h"
#include "platform/imageio/image_source.h"
#include "platform/location/location_manager.h"
#include "platform/photos/photo_library.h"
#include "tests/capture/manager_fixture.h"
#include "tests/support/temp_folder.h"

namespace phototest {

namespace S = quorin::MainSettings;

class PhotoDelegate : public capturemgrtest::RecordingCameraDelegate {
public:
    void didStartTakingPhoto() override { ++started; }
    void didFinishTakingPhoto() override { ++finished; }
    void didCaptureManualHDRFrame(const std::optional<imageio::Image>& image, double time, bool saved) override {
        manualFrames.push_back({image, time});
        manualFramesSaved.push_back(saved);
    }
    void presentHDREditor(const std::vector<imageio::Image>& images, const std::vector<float>& times,
                          const foundation::PlistDict&, bool framesSaved) override {
        brackets.push_back({images, times});
        bracketsSaved.push_back(framesSaved);
    }
    void didCapturePanoramaPhoto(const std::optional<imageio::Image>& image) override { panoramas.push_back(image); }
    void presentPhotoAudioRecorder(const foundation::Data& data) override { soundPhotos.push_back(data); }

    // Main-queue reports only: read on the main thread after draining.
    int started = 0;
    int finished = 0;
    std::vector<std::pair<std::optional<imageio::Image>, double>> manualFrames;
    std::vector<bool> manualFramesSaved;
    std::vector<std::pair<std::vector<imageio::Image>, std::vector<float>>> brackets;
    std::vector<bool> bracketsSaved;
    std::vector<std::optional<imageio::Image>> panoramas;
    std::vector<foundation::Data> soundPhotos;
};

// A look with a texture path: its result is one colour (RGBA bytes), or
// nothing while `fail` is set.
class FillTextureRenderer : public quorin::FilterRenderer {
public:
    explicit FillTextureRenderer(std::array<std::uint8_t, 4> rgba = {20, 200, 40, 255})
        : FilterRenderer(1, 0, 0), rgba_(rgba) {}
    const std::string& description() const override {
        static const std::string text = "FillTextureRenderer (Metal)";
        return text;
    }
    bool isPrepared() const override { return prepared_; }
    void prepareFilter(const pix::FormatDescriptionRef&, int) override { prepared_ = true; }
    void prepareTextures() override { prepared_ = true; }
    gpu::TextureRef renderTexture(const gpu::TextureRef& input) override {
        ++renders;
        if (fail || !prepared_ || !input) return nullptr;
        auto out = gpu::Texture::make(gpu::TextureDescriptor::texture2D(gpu::PixelFormat::rgba32, input->width(),
                                                                         input->height()));
        for (int y = 0; y < out->height(); ++y) {
            auto* row = out->contents() + static_cast<std::size_t>(y) * out->bytesPerRow();
            for (int x = 0; x < out->width(); ++x) std::memcpy(row + 4 * x, rgba_.data(), 4);
        }
        return out;
    }
    void resetFilter() override {
        prepared_ = false;
        ++resets;
    }
    pix::FormatDescriptionRef outputFormatDescription() const override { return nullptr; }
    pix::FormatDescriptionRef inputFormatDescription() const override { return nullptr; }
    pix::PixelBufferRef renderPixelBuffer(const pix::PixelBufferRef&) override { return nullptr; }

    std::atomic<bool> fail{false};
    std::atomic<int> renders{0};
    std::atomic<int> resets{0};

private:
    std::array<std::uint8_t, 4> rgba_;
    std::atomic<bool> prepared_{false};
};

inline void resetPhotoValues() {
    S::runTimeValues.reset();
    location::SimulatedWorld::shared().reset();
}

// One asset of the library with its resources.
struct StoredAsset {
    photos::AssetRef asset;
    std::vector<photos::AssetResource> resources;
    std::vector<photos::ResourceType> types() const {
        std::vector<photos::ResourceType> out;
        for (const auto& r : resources) out.push_back(r.type);
        return out;
    }
};

class PhotoTest : public capturemgrtest::ManagerTest {
protected:
    PhotoTest() {
        resetPhotoValues();
        delegate = photoDelegate;
        S::defaultSettings.isCameraManual = true;  // the back wide-angle camera: Bayer RAW
    }
    ~PhotoTest() override {
        if (manager) manager->waitForPhotoCaptures();
        resetPhotoValues();
    }

    // Sets the session up for the settings chosen, with 640 x 480 stills.
    quorin::QuorinCameraFeedManager& start() {
        auto& m = make();
        m.setUpCaptureSession();
        useSmallStills();
        m.session().setFrameDelivery(capture::Session::FrameDelivery::manual);
        m.startSession();
        drainSession();
        m.session().deliverFrames(1);
        return m;
    }

    // The active camera's 640 x 480 format, whose stills are that size.
    void useSmallStills() {
        auto device = manager->videoDeviceInput()->device();
        for (const auto& format : device->formats()) {
            if (format->dimensions.width != 640 || format->supportedMaxPhotoDimensions.empty()) continue;
            EXPECT_FALSE(device->lockForConfiguration());
            EXPECT_FALSE(device->setActiveFormat(format));
            device->unlockForConfiguration();
            break;
        }
        EXPECT_EQ(manager->photoOutput()->maxPhotoDimensions().width, 640);
    }

    // Presses the shutter and waits until the request has ended.
    void shoot() {
        manager->startPhotoCapture();
        drainSession();
        clock.advance(3.0);
        manager->waitForPhotoCaptures();
        drainSession();
        clock.drain();
    }

    std::shared_ptr<photos::PhotoLibrary> library() { return manager->photoLibrary(); }

    std::vector<StoredAsset> assets() {
        auto lib = library();
        auto fetched = lib->fetchAssets();
        std::vector<StoredAsset> out;
        for (std::size_t i = 0; i < fetched.count(); ++i)
            out.push_back({fetched.object(i), lib->resources(fetched.object(i))});
        return out;
    }

    std::optional<imageio::ImageSource> resource(const StoredAsset& stored, photos::ResourceType type) {
        auto file = library()->resourceFile(stored.asset, type);
        if (!file) return std::nullopt;
        return imageio::ImageSource::createFromFile(file->path);
    }

    // Whatever is left in the temporary folder.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> out;
        std::error_code error;
        auto folder = foundation::temporaryFolder();
        if (!std::filesystem::exists(folder, error)) return out;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
            if (entry.is_regular_file()) out.push_back(entry.path().filename().string());
        return out;
    }

    // Every request ended: the processing state went off as often as it went
    // on, no processor is kept and no temporary file is left.
    void expectEnded() {
        EXPECT_EQ(manager->photoCapturesInProgress(), 0);
        EXPECT_EQ(manager->photoOutput()->capturesInProgress(), 0);
        EXPECT_EQ(photoDelegate->started, photoDelegate->finished);
        EXPECT_EQ(leftovers(), std::vector<std::string>{});
    }

    testsupport::FreshDataFolder data;
    std::shared_ptr<PhotoDelegate> photoDelegate = std::make_shared<PhotoDelegate>();
};

// The EXIF exposure time a file carries; 0 when it has none.
inline double exposureTime(const imageio::ImageSource& source) {
    auto props = source.properties();
    auto exif = props.find("{Exif}");
    if (exif == props.end()) return 0;
    const auto* dict = exif->second.get<foundation::PlistDict>();
    if (!dict || !dict->count("ExposureTime")) return 0;
    const auto* time = dict->at("ExposureTime").get<double>();
    return time ? *time : 0;
}

// Width over height as the file shows it.
inline double shownAspect(const imageio::ImageSource& source) {
    auto size = source.pixelSize();
    if (!size) return 0;
    auto o = static_cast<int>(source.orientation());
    bool turned = o >= 5;
    return turned ? size->height / size->width : size->width / size->height;
}

}  // namespace phototest
