// Recording tests: a manager in video mode over a fresh data folder (so
// Documents and the photo library start empty) with a delegate that can be
// waited on until a recording has been saved or reported.
#pragma once

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/foundation/data_folder.h"
#include "platform/media/asset.h"
#include "platform/media/image_generator.h"
#include "platform/media/movie_fragments.h"
#include "platform/photos/photo_library.h"
#include "tests/capture/manager_fixture.h"
#include "tests/platform/media/media_test_support.h"
#include "tests/support/temp_folder.h"
#include "tests/support/hang_guard.h"

namespace recordingtest {

class OutcomeDelegate : public capturemgrtest::RecordingCameraDelegate {
public:
    void showCaptureError(const quorin::QuorinError& e) override {
        RecordingCameraDelegate::showCaptureError(e);
        signal();
    }
    void scheduleCaptureUIReset() override {
        ++saves;
        signal();
    }
    void showRecordingIndicator() override { ++indicators; }
    void didFindHDRVideoFormat(bool available) override { formatReports.push_back(available ? "HDR" : "no HDR"); }
    void didFindProResFormat(bool available) override { formatReports.push_back(available ? "ProRes" : "no ProRes"); }

    // Waits until `count` outcomes (saves and errors) have come in; the bound
    // only keeps a broken build from hanging.
    bool waitForOutcomes(int count) {
        std::unique_lock lock(waitMutex_);
        return changed_.wait_for(lock, std::chrono::duration<double>(testsupport::kHangGuardSeconds), [&] { return outcomes_ >= count; });
    }

    std::atomic<int> saves{0};
    std::atomic<int> indicators{0};
    std::vector<std::string> formatReports;  // main queue

private:
    void signal() {
        std::lock_guard lock(waitMutex_);
        ++outcomes_;
        changed_.notify_all();
    }
    std::mutex waitMutex_;
    std::condition_variable changed_;
    int outcomes_ = 0;
};

// The movies the library's leftover list shows: the entries of Documents,
// then of the temporary folder, whose path holds "mov" (no subfolders).
inline std::vector<std::filesystem::path> leftoverMovies() {
    std::vector<std::filesystem::path> found;
    for (const auto& folder : {foundation::documentsFolder(), foundation::temporaryFolder()}) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error))
            if (entry.path().string().find("mov") != std::string::npos) found.push_back(entry.path());
    }
    return found;
}

// The code a catalogue case is reported with.
inline std::int64_t code(int type) { return quorin::catalogueEntry(static_cast<quorin::QuorinErrorType>(type)).code; }

class RecordingTest : public capturemgrtest::ManagerTest {
protected:
    // Video mode at the given preset (3: 1280 x 720, 1: 1920 x 1080).
    explicit RecordingTest(std::int64_t presetId = 3) {
        delegate = outcomes;
        quorin::MainSettings::defaultSettings.quorinModeTag = 5;
        quorin::MainSettings::defaultSettings.selectedVideoPresetId = presetId;
        make().setUpCaptureSession();
        // Every frame a test makes or feeds is written.
        manager->session().setLateFramePolicy(capture::LateFramePolicy::waitWhenBusy);
    }
    // Work the manager left for the main queue runs while it is still there.
    ~RecordingTest() override {
        if (manager) drainSession();
        dispatch::drainMain();
    }

    static std::vector<photos::AssetRef> libraryAssets() { return photos::PhotoLibrary::shared()->fetchAssets().objects(); }
    // The movie file an asset holds, and its tracks.
    static std::filesystem::path moviePath(const photos::AssetRef& asset) {
        auto file = photos::PhotoLibrary::shared()->resourceFile(asset, photos::ResourceType::video);
        EXPECT_TRUE(file);
        return file ? file->path : std::filesystem::path{};
    }
    static media::AssetContents movieOf(const photos::AssetRef& asset) { return media::probeFile(moviePath(asset)); }
    static media::AssetTrackRef track(const media::AssetContents& movie, media::MediaType type) {
        for (const auto& t : movie.tracks)
            if (t->mediaType == type) return t;
        return nullptr;
    }
    static std::vector<std::filesystem::path> filesIn(const std::filesystem::path& folder) {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path());
        return files;
    }

    // What a recording in fragments at `movie` holds whole so far: its bytes
    // up to the end of its last whole fragment and the pictures they hold.
    struct WrittenWhole {
        std::string bytes;
        int pictures = 0;
    };
    static WrittenWhole writtenWhole(const std::filesystem::path& movie) {
        WrittenWhole written{mediatest::wholeFragmentBytes(movie)};
        const testsupport::TempFolder folder;
        const auto copy = folder.path() / "written.mov";
        std::ofstream(copy, std::ios::binary) << written.bytes;
        written.pictures = written.bytes.empty() ? 0 : mediatest::picturesIn(copy);
        return written;
    }

    // A recording whose storage filled: reported once as cut short, nothing
    // saved to the library, and `movie` kept where Recovery lists it, cut
    // back to its last whole fragment: a whole movie that Recovery's preview
    // and save open, every picture in it, the last one decoding. It holds
    // every whole fragment `beforeFull` saw written before the storage
    // filled, as written; how many more reached the file before the writes
    // failed is the encoder's pace on this machine, not the code's choice.
    // The report's message, for its wording.
    std::string expectCutShortAndKeptForRecovery(const std::filesystem::path& movie, const WrittenWhole& beforeFull) {
        EXPECT_EQ(delegate->codes(), std::vector<std::int64_t>{code(33)});
        EXPECT_EQ(outcomes->saves, 0);
        EXPECT_TRUE(libraryAssets().empty());
        EXPECT_EQ(leftoverMovies(), std::vector<std::filesystem::path>{movie});
        EXPECT_GE(beforeFull.pictures, 1) << "no fragment was whole before the storage filled";
        const int pictures = mediatest::picturesIn(movie);
        EXPECT_GE(pictures, beforeFull.pictures);
        {
            std::ifstream in(movie, std::ios::binary);
            const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_TRUE(kept.starts_with(beforeFull.bytes))
                << movie << " (" << kept.size() << " bytes) does not begin with the " << beforeFull.bytes.size()
                << " bytes of whole fragments written before the storage filled";
        }
        const auto last = mediatest::lastFragment(movie);
        EXPECT_TRUE(last.whole()) << movie << " ends in a part fragment: " << last.bytes << " bytes where its boxes say "
                                  << last.indexBytes << " + " << last.samplesBytes;
        // Recovery's save writes it whole, with every picture.
        const testsupport::TempFolder savedFolder;
        const auto saved = savedFolder.path() / "saved.mov";
        const auto notSaved = media::rewriteMovieWhole(movie, saved);
        EXPECT_FALSE(notSaved) << notSaved->description();
        EXPECT_EQ(mediatest::picturesIn(saved), pictures);
        auto kept = media::Asset::make(movie);
        EXPECT_FALSE(kept->error()) << kept->error()->description();
        if (auto video = kept->firstTrack(media::MediaType::video)) {
            EXPECT_EQ(video->sampleCount, pictures);
            auto frames = media::AssetImageGenerator::make(kept);
            frames->requestedTimeToleranceBefore = frames->requestedTimeToleranceAfter = media::MediaTime::zero();
            // Its last picture, at 30 frames a second.
            auto last = frames->copyImage(media::MediaTime::make((pictures - 1) * 20, 600));
            EXPECT_TRUE(last) << (last ? "" : last.error().description());
        } else {
            ADD_FAILURE() << "no picture opens in " << movie;
        }
        const auto reports = delegate->reports();
        return reports.empty() ? std::string() : reports.back().message;
    }

    testsupport::FreshDataFolder data;
    std::shared_ptr<OutcomeDelegate> outcomes = std::make_shared<OutcomeDelegate>();
};

}  // namespace recordingtest
