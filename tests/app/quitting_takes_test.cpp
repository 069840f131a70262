// Quitting while a recording take of any mode is under way: just started,
// in its middle, or stopped and being saved. The quit stops a take that
// records as its Stop would and waits for its movie (or sound), so at the
// next launch the library holds it, or the sound is kept where the Sounds
// list finds it. The quit runs as a script's does, on the manual clock,
// through the real application and its camera screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <tuple>

#include "app/core/camera_codes.h"
#include "app/core/kept_captures.h"
#include "app/core/main_settings.h"
#include "app/core/work_ledger.h"
#include "camera_screen/main_view.h"
#include "library/file_recovery.h"
#include "platform/dispatch/clock.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/data_folder.h"
#include "platform/photos/photo_library.h"
#include "platform/ui/accessibility.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/touch_driver.h"
#include "tests/app/app_quit_fixture.h"
#include "tests/platform/media/media_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
namespace S = quorin::MainSettings;

struct TakeMode {
    const char* name;
    const char* modeButton;  // in the mode menu
    int tag;
    int micType;  // the sound mode's microphone: 0 mono, 1 stereo
    std::size_t movies;  // the take's movies in the library (dual video: each camera's and the mix)
};

enum class TakeMoment { atItsStart, inItsMiddle, atItsSave };

const char* takeMomentName(TakeMoment moment) {
    switch (moment) {
        case TakeMoment::atItsStart: return "AtItsStart";
        case TakeMoment::inItsMiddle: return "InItsMiddle";
        case TakeMoment::atItsSave: return "AtItsSave";
    }
    return "";
}

using TakeQuitCase = std::tuple<TakeMode, TakeMoment>;

class QuittingATake : public apptest::AppQuitTest<TakeQuitCase> {
protected:
    quorin::MainView* camera() const {
        return dynamic_cast<quorin::MainView*>(delegate->navController->topViewController());
    }
    // The clock moves a tenth of a second at a time for `seconds`.
    void step(double seconds) {
        stepUntilForQuit([] { return false; }, seconds);
    }
    // The movies in the library, each with the pictures its file holds.
    std::vector<int> moviesInTheLibrary() {
        std::vector<int> pictures;
        auto library = photos::PhotoLibrary::shared();
        for (const auto& asset : library->fetchAssets()) {
            if (asset->mediaType != photos::MediaType::video) continue;
            auto file = library->resourceFile(asset, photos::ResourceType::video);
            pictures.push_back(file ? mediatest::picturesIn(file->path) : 0);
        }
        return pictures;
    }
    // The sound recordings kept in Documents, where the Sounds list finds them.
    std::vector<fs::path> sounds() {
        std::vector<fs::path> found;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(foundation::documentsFolder(), ec))
            if (entry.path().extension() == ".m4a") found.push_back(entry.path());
        return found;
    }
    // The take is in the library (a movie with pictures), or a sound is kept.
    void expectTheTakeKept(const TakeMode& mode, const char* when) {
        SCOPED_TRACE(when);
        if (mode.tag == quorin::audioMode) {
            const auto kept = sounds();
            ASSERT_EQ(kept.size(), 1u) << "one sound";
            const auto probe = mediatest::ffprobe(kept.front());
            ASSERT_TRUE(probe.firstOfType("audio")) << kept.front();
            EXPECT_GT(std::stod(probe.format.count("duration") ? probe.format.at("duration") : "0"), 0.0);
            return;
        }
        const auto movies = moviesInTheLibrary();
        ASSERT_EQ(movies.size(), mode.movies) << "every movie of the take, once, in the library";
        for (int pictures : movies) EXPECT_GT(pictures, 0) << "a movie holds no picture";
        for (const auto& folder : {foundation::documentsFolder(), foundation::temporaryFolder()})
            EXPECT_TRUE(quorin::leftoverMovies(folder).empty()) << "a movie left beside the library's: " << folder;
    }
};

TEST_P(QuittingATake, EndsItIntoTheLibraryOrKeepsItForTheNextLaunch) {
    const auto& [mode, moment] = GetParam();
    launchTheApp();
    ASSERT_TRUE(camera());
    S::defaultSettings.isHelpOn = false;
    S::defaultSettings.selectedMicTypeId = mode.micType;
    ASSERT_TRUE(tapNamedForQuit("modeSlectionButton"));
    step(1);
    ASSERT_TRUE(tapNamedForQuit(mode.modeButton));
    step(2);
    ASSERT_EQ(S::defaultSettings.quorinModeTag.get(), mode.tag);

    ASSERT_TRUE(tapNamedForQuit("shutterButton"));
    step(moment == TakeMoment::inItsMiddle ? 1.0 : 0.3);
    ASSERT_TRUE(camera()->isRecordLookShown()) << "the take records";
    ASSERT_TRUE(quorin::WorkLedger::shared().takeUnfinished());
    if (moment == TakeMoment::atItsSave) {
        ASSERT_TRUE(tapNamedForQuit("shutterButton")) << "Stop";
        EXPECT_FALSE(camera()->isRecordLookShown());
    }
    ui::Application::shared().terminate();
    EXPECT_FALSE(quorin::WorkLedger::shared().takeUnfinished()) << "the quit left a take open";
    ASSERT_NO_FATAL_FAILURE(expectTheTakeKept(mode, "at the quit"));

    // The next launch on the same data folder finds it where it was.
    launchAgain();
    step(1);
    expectTheTakeKept(mode, "at the next launch");
}

const TakeMode kTakeModes[] = {
    {"Video", "videoModeButton", quorin::videoMode, 0, 1},
    {"SlowMotion", "slowMotionButton", quorin::slowMotionMode, 0, 1},
    {"TimeLapse", "timeLapseButton", quorin::timeLapseMode, 0, 1},
    {"NDVideo", "videoNDButton", quorin::ndVideoMode, 0, 1},
    {"DualVideo", "dualVideoButton", quorin::dualVideoMode, 0, 4},
    {"DepthVideo", "videoDepthButton", quorin::depthVideoMode, 0, 1},
    {"SoundMono", "audioButton", quorin::audioMode, 0, 0},
    {"SoundStereo", "audioButton", quorin::audioMode, 1, 0},
};

INSTANTIATE_TEST_SUITE_P(
    EveryTakeMode, QuittingATake,
    testing::Combine(testing::ValuesIn(kTakeModes),
                     testing::Values(TakeMoment::atItsStart, TakeMoment::inItsMiddle, TakeMoment::atItsSave)),
    [](const testing::TestParamInfo<TakeQuitCase>& info) {
        return std::string(std::get<0>(info.param).name) + takeMomentName(std::get<1>(info.param));
    });

}  // namespace
