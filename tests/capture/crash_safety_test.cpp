// Crash safety of the capture path: a child process runs the real capture
// manager on the simulated camera (for a photo, a JPEG photo saved first,
// then the capture of the row) and is killed with SIGKILL at one moment of
// it. The
// next opening (the library opened, the leftovers of the temporary folder
// kept, the kept captures joined, as a launch and the library grid do) must
// keep every whole capture, in the library or where the recovery screen
// lists it, and delete nothing the user made.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <optional>

#include "app/core/kept_captures.h"
#include "platform/dispatch/clock.h"
#include "platform/imageio/raw_image.h"
#include "tests/capture/photo_test_support.h"
#include "tests/capture/recording_test_support.h"
#include "tests/platform/media/media_test_support.h"
#include "tests/support/child_process.h"
#include "tests/support/hang_guard.h"

namespace {

namespace fs = std::filesystem;
namespace S = quorin::MainSettings;
using photos::ChangePhase;
using photos::ResourceType;

enum class Capture { photo, heifPhoto, rawPhoto, rawPair, recording, recordingItsFirstSecond, recordingNoFrame, finishedMovie };

// The file format the killed photo is taken in.
int fileFormatOf(Capture capture) {
    switch (capture) {
    case Capture::heifPhoto: return 1;
    case Capture::rawPhoto: return 3;
    case Capture::rawPair: return 4;
    default: return 0;
    }
}

struct KillPoint {
    const char* name;
    Capture capture;
    std::optional<ChangePhase> phase;  // none: stopped by the child itself
};

void tellParent(const char* line) {
    const int fd = std::atoi(testsupport::env("CAPTURE_CHILD_FD"));
    (void)!::write(fd, line, std::strlen(line));
}

// Stops this process at the chosen phase of the next library change.
void stopAt(ChangePhase phase) {
    photos::PhotoLibrary::setChangePhaseHookForTesting([phase](ChangePhase p) {
        if (p != phase) return;
        tellParent("stop\n");
        for (;;) ::pause();
    });
}

std::optional<ChangePhase> phaseOfChild() {
    const int phase = std::atoi(testsupport::env("CAPTURE_CHILD_PHASE"));
    if (phase < 0) return std::nullopt;
    return static_cast<ChangePhase>(phase);
}

// A JPEG photo saved, then a photo (a JPEG, a HEIF, a RAW, or a RAW + JPEG
// pair) stopped at the chosen phase of its save.
class DISABLED_CapturingChild : public phototest::PhotoTest {};

TEST_F(DISABLED_CapturingChild, ShootsUntilKilled) {
    foundation::setDataFolder(testsupport::env("CAPTURE_CHILD_DATA"));
    S::defaultSettings.selectedFileFormatId = 0;
    start();
    shoot();
    ASSERT_EQ(assets().size(), 1u);
    tellParent("saved\n");
    stopAt(*phaseOfChild());
    S::defaultSettings.selectedFileFormatId = std::atoi(testsupport::env("CAPTURE_CHILD_FORMAT"));
    shoot();
}

// A recording of frames with sound into Documents, killed while it records,
// or stopped and killed at the chosen phase of its save.
class DISABLED_RecordingChild : public recordingtest::RecordingTest {};

TEST_F(DISABLED_RecordingChild, RecordsUntilKilled) {
    foundation::setDataFolder(testsupport::env("CAPTURE_CHILD_DATA"));
    tellParent("saved\n");
    // A live look on: the camera screen records filtered video itself.
    S::runTimeValues.isLiveFilterSelected = true;
    manager->setVideoFilter(std::make_shared<capturemgrtest::RecordingRenderer>());
    S::runTimeValues.isWriterRecording = true;
    manager->startWriterRecording();
    // 3.5 s: the fragments of the first seconds are written whatever the
    // encoder and the writer still hold; or less, to kill it early.
    const int frames = std::atoi(testsupport::env("CAPTURE_CHILD_FRAMES"));
    for (int i = 0; i < frames; ++i) {
        feed(capturemgrtest::frame(pix::MediaTime::make(i, 30)));
        feedSound(capturemgrtest::sound(pix::MediaTime::make(i, 30)));
    }
    drainVideo();
    auto phase = phaseOfChild();
    if (!phase) {
        tellParent("stop\n");
        for (;;) ::pause();
    }
    stopAt(*phase);
    S::runTimeValues.isWriterRecording = false;
    manager->stopWriterRecording();
    outcomes->waitForOutcomes(1);
}

std::vector<fs::path> filesEndingIn(const fs::path& folder, const std::string& ending) {
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec))
        if (entry.path().filename().string().ends_with(ending)) found.push_back(entry.path());
    return found;
}

// The pictures the child records before it stops or is killed.
int framesRecorded(Capture capture) {
    switch (capture) {
    case Capture::recordingItsFirstSecond: return 24;
    case Capture::recordingNoFrame: return 0;
    default: return 105;
    }
}

// One row: the child killed at the point, then the next opening.
void killAndReopen(const KillPoint& point) {
    testsupport::FreshDataFolder data;
    const bool photo = point.capture == Capture::photo || point.capture == Capture::heifPhoto ||
                       point.capture == Capture::rawPhoto || point.capture == Capture::rawPair;
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    pid_t child = testsupport::spawnChild(
        photo ? "DISABLED_CapturingChild.ShootsUntilKilled" : "DISABLED_RecordingChild.RecordsUntilKilled",
        {"CAPTURE_CHILD_DATA=" + data.path().string(), "CAPTURE_CHILD_FD=" + std::to_string(pipeFds[1]),
         "CAPTURE_CHILD_PHASE=" + std::to_string(point.phase ? static_cast<int>(*point.phase) : -1),
         "CAPTURE_CHILD_FORMAT=" + std::to_string(fileFormatOf(point.capture)),
         "CAPTURE_CHILD_FRAMES=" + std::to_string(framesRecorded(point.capture)),
         "TMPDIR=" + data.path().string()});
    ASSERT_GT(child, 0);
    ::close(pipeFds[1]);
    std::string said;
    char c;
    while (!said.ends_with("stop\n") && ::read(pipeFds[0], &c, 1) == 1) said += c;
    ::kill(child, SIGKILL);
    const int status = testsupport::waitFor(child);
    ::close(pipeFds[0]);
    ASSERT_TRUE(said.ends_with("stop\n")) << "the child never reached the moment: " << said;
    EXPECT_TRUE(WIFSIGNALED(status));

    // The next opening.
    auto library = photos::PhotoLibrary::shared();
    ASSERT_FALSE(library->openError());
    quorin::keepLeftoverCaptures();
    std::optional<int> joined;
    quorin::joinKeptCaptures(library, [&](int n) { joined = n; });
    ASSERT_TRUE(dispatch::runMainUntil([&] { return joined.has_value(); }, testsupport::kHangGuardSeconds));
    EXPECT_EQ(library->verifyConsistency(), std::vector<std::string>{});

    std::vector<std::vector<ResourceType>> items;
    std::vector<fs::path> files;  // each item's photo or movie
    auto fetched = library->fetchAssets();
    for (std::size_t i = 0; i < fetched.count(); ++i) {
        std::vector<ResourceType> types;
        for (const auto& resource : library->resources(fetched.object(i))) types.push_back(resource.type);
        items.push_back(types);
        auto file = library->resourceFile(fetched.object(i), photo ? ResourceType::photo : ResourceType::video);
        files.push_back(file ? file->path : fs::path());
    }
    const auto leftovers = recordingtest::leftoverMovies();
    // Nothing written in part is left, nothing waits where no screen shows it.
    EXPECT_EQ(filesEndingIn(data.path(), ".tmp"), std::vector<fs::path>{});
    EXPECT_EQ(filesEndingIn(foundation::temporaryFolder(), ".dng"), std::vector<fs::path>{});
    EXPECT_EQ(filesEndingIn(library->folder() / "staging", ".jpg"), std::vector<fs::path>{});

    switch (point.capture) {
    case Capture::photo:
    case Capture::heifPhoto:
    case Capture::rawPhoto: {
        // The photo saved first, and the one killed in its save, taken back
        // by the library from its staging (and told), in its own format.
        EXPECT_EQ(items, (std::vector<std::vector<ResourceType>>{{ResourceType::photo}, {ResourceType::photo}}));
        const auto told = library->repairToReport();
        EXPECT_EQ(told ? told->takenBack : 0, 1);
        EXPECT_EQ(joined, 0);
        const char* extension = point.capture == Capture::heifPhoto ? ".heic" : point.capture == Capture::rawPhoto ? ".dng" : ".jpg";
        EXPECT_EQ(std::count_if(files.begin(), files.end(), [&](const fs::path& f) { return f.extension() == extension; }),
                  point.capture == Capture::photo ? 2 : 1);
        break;
    }
    case Capture::rawPair: {
        // Killed before its save began, the RAW alone is the capture; once
        // its JPEG is written whole in the library's staging, the pair comes
        // back as one item, its RAW taken in from where it waited.
        const bool pairBack = point.phase != ChangePhase::begun;
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(std::count(items.begin(), items.end(), std::vector<ResourceType>{ResourceType::photo}), pairBack ? 1 : 2);
        EXPECT_EQ(std::count(items.begin(), items.end(),
                             std::vector<ResourceType>{ResourceType::photo, ResourceType::alternatePhoto}),
                  pairBack ? 1 : 0);
        // The one item the library took back is the one it tells of; no
        // part of the pair joins on its own.
        const auto told = library->repairToReport();
        EXPECT_EQ(told ? told->takenBack : 0, pairBack ? 1 : 0);
        EXPECT_EQ(joined, pairBack ? 0 : 1);
        if (!pairBack) {
            EXPECT_EQ(std::count_if(files.begin(), files.end(), [](const fs::path& f) { return f.extension() == ".dng"; }), 1);
        }
        for (const auto& file : files) {
            if (file.extension() == ".jpg") {
                auto source = imageio::ImageSource::createFromFile(file);
                EXPECT_TRUE(source && source->createImage()) << file;
            }
        }
        const auto raws = filesEndingIn(library->folder() / "resources", ".dng");
        ASSERT_EQ(raws.size(), 1u);
        EXPECT_TRUE(imageio::readRawInfo(*foundation::readFile(raws[0])));
        break;
    }
    case Capture::recording:
        // The movie stays where the recovery screen lists it, and opens
        // with what was recorded up to its last fragment.
        EXPECT_TRUE(items.empty());
        ASSERT_EQ(leftovers.size(), 1u);
        EXPECT_GE(mediatest::picturesIn(leftovers[0]), 30);
        break;
    case Capture::recordingItsFirstSecond:
        // Its first frames are written at once, in a fragment of their own.
        EXPECT_TRUE(items.empty());
        ASSERT_EQ(leftovers.size(), 1u);
        EXPECT_GE(mediatest::picturesIn(leftovers[0]), 1);
        break;
    case Capture::recordingNoFrame:
        // Nothing was recorded: no empty movie is listed.
        EXPECT_TRUE(items.empty());
        EXPECT_EQ(leftovers, std::vector<fs::path>{});
        break;
    case Capture::finishedMovie:
        // Whole, with every picture: in the library once its files were
        // staged, else where the recovery screen lists it.
        if (point.phase == ChangePhase::staged) {
            ASSERT_EQ(items.size(), 1u);
            EXPECT_TRUE(leftovers.empty());
            EXPECT_EQ(mediatest::picturesIn(files[0]), 105);
        } else {
            EXPECT_TRUE(items.empty());
            ASSERT_EQ(leftovers.size(), 1u);
            EXPECT_EQ(mediatest::picturesIn(leftovers[0]), 105);
        }
        break;
    }
}

TEST(CrashSafety, ACaptureKilledInFlightKeepsEveryWholeCapture) {
    const KillPoint points[] = {
        {"a photo written whole in staging, not yet named", Capture::photo, ChangePhase::fileWritten},
        {"a HEIF photo written whole in staging", Capture::heifPhoto, ChangePhase::fileWritten},
        {"a RAW photo linked whole into staging", Capture::rawPhoto, ChangePhase::fileWritten},
        {"a photo between its staged file and its list", Capture::photo, ChangePhase::fileStaged},
        {"a RAW + JPEG pair, its JPEG written whole in staging", Capture::rawPair, ChangePhase::fileWritten},
        {"a RAW + JPEG pair, its JPEG staged and its list not written", Capture::rawPair, ChangePhase::fileStaged},
        {"a photo between staging and commit", Capture::photo, ChangePhase::staged},
        {"a RAW + JPEG pair, the RAW written and the JPEG not", Capture::rawPair, ChangePhase::begun},
        {"a RAW + JPEG pair between staging and commit", Capture::rawPair, ChangePhase::staged},
        {"a recording in progress", Capture::recording, std::nullopt},
        {"a recording in its first second", Capture::recordingItsFirstSecond, std::nullopt},
        {"a recording before its first frame", Capture::recordingNoFrame, std::nullopt},
        {"a movie being finished, its save begun", Capture::finishedMovie, ChangePhase::begun},
        {"a movie being finished, its files staged", Capture::finishedMovie, ChangePhase::staged},
    };
    for (const auto& point : points) {
        SCOPED_TRACE(point.name);
        killAndReopen(point);
    }
}

}  // namespace
