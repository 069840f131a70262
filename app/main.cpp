// The entry point: reads the command line, picks the host (a window when a
// display exists, else a headless run; a script plays on a manual clock in
// either) and hands control to the application loop with AppDelegate as the
// application's delegate.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_delegate.h"
#include "app/library_report.h"
#include "platform/capture/capture_session.h"
#include "platform/dispatch/clock.h"
#include "platform/dispatch/process_end.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/console.h"
#include "platform/foundation/data.h"
#include "platform/foundation/data_folder.h"
#include "platform/photos/photo_library.h"
#include "platform/ui/application.h"
#include "platform/ui/renderer.h"
#include "platform/window/headless_host.h"
#include "platform/window/host_options.h"
#include "platform/window/script.h"
#include "platform/window/sdl_host.h"

namespace {

constexpr int usageError = 2;

// How long the end of the process waits for the threads' work in hand,
// after the quit has waited for the user's.
constexpr double threadsEndBound = 20;

std::filesystem::path screenshotFolder(const window::HostOptions& options) {
    return options.screenshots.value_or(foundation::dataFolder() / "Screenshots");
}

// What a person would have read at the default level, kept in a file beside
// a run shown at another; the console lets go of it before it closes.
class ConsoleCopyFile {
public:
    ConsoleCopyFile() = default;
    ConsoleCopyFile(const ConsoleCopyFile&) = delete;
    ConsoleCopyFile& operator=(const ConsoleCopyFile&) = delete;
    ~ConsoleCopyFile() {
        if (!file_) return;
        foundation::setConsoleCopy(nullptr, foundation::LogLevel::info);
        std::fclose(file_);
    }
    bool open(const std::filesystem::path& path) {
        file_ = std::fopen(path.c_str(), "w");
        if (file_) foundation::setConsoleCopy(file_, foundation::LogLevel::info);
        return file_ != nullptr;
    }

private:
    std::FILE* file_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
    dispatch::setMainThread();
    auto options = window::parseHostOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!options) {
        std::cerr << "quorin: " << options.error() << "\n" << window::hostUsage << "\n";
        return usageError;
    }
    if (options->help) {
        std::cout << window::hostUsage << "\n";
        return 0;
    }
    auto level = window::chosenLogLevel(*options, [](const char* name) { return std::getenv(name); });
    if (!level) {
        std::cerr << "quorin: " << level.error() << "\n";
        return usageError;
    }
    foundation::setLogLevel(*level);
    ConsoleCopyFile logFile;
    if (options->logFile && !logFile.open(*options->logFile)) {
        std::cerr << "quorin: cannot write the log file " << options->logFile->string() << "\n";
        return usageError;
    }

    std::vector<window::ScriptStep> steps = window::HeadlessHost::rootScreenshotSteps();
    if (options->script) {
        auto text = foundation::readFile(*options->script);
        if (!text) {
            std::cerr << "quorin: cannot read the script " << options->script->string() << "\n";
            return usageError;
        }
        auto parsed = window::parseScript(std::string(text->begin(), text->end()));
        if (!parsed) {
            std::cerr << "quorin: " << options->script->string() << ": " << parsed.error() << "\n";
            return usageError;
        }
        steps = std::move(*parsed);
    }

    ui::installDrawingTextMetrics();
    auto& application = ui::Application::shared();
    // A script's time moves only as it says, in the window too; photos
    // still get today's date.
    std::unique_ptr<dispatch::ManualClock> clock;
    auto scriptClock = [&] {
        if (!clock) clock = std::make_unique<dispatch::ManualClock>(dispatch::date());
        return clock.get();
    };
    bool wantWindow = options->mode == window::HostMode::window ||
                      (options->mode == window::HostMode::automatic &&
                       window::displayAvailable([](const char* name) { return std::getenv(name); }));
    if (wantWindow) {
        window::WindowSettings settings{options->frames, options->screenshots, options->scale, std::nullopt};
        if (options->script) {
            settings.screenshots = screenshotFolder(*options);
            settings.script = window::WindowScript{scriptClock(), steps};
        }
        if (auto host = window::SdlHost::open(std::move(settings))) application.setHost(std::move(host));
        else if (options->mode == window::HostMode::window) return 1;
        else foundation::warning("Running without a window");
    }
    if (!application.hasHost()) {
        application.setHost(std::make_unique<window::HeadlessHost>(*scriptClock(), std::move(steps),
                                                                   screenshotFolder(*options),
                                                                   options->scale.value_or(0)));
    }
    // On a script's clock no real time passes between frames, so no taker
    // can fall behind: its movies hold every frame, the same on every run.
    if (clock) capture::Session::setDefaultLateFramePolicy(capture::LateFramePolicy::waitWhenBusy);
    // A scripted run ends with what it added to the library.
    std::optional<std::int64_t> libraryBefore;
    if (clock && options->script) libraryBefore = quorin::latestLibraryChange(*photos::PhotoLibrary::shared());
    std::optional<ui::LaunchOptions> launchOptions;
    if (options->open) launchOptions = ui::LaunchOptions{{quorin::openScreenLaunchOption, *options->open}};
    int status = ui::applicationMain(argc, argv, std::make_unique<quorin::AppDelegate>(), launchOptions);
    application.setHost(nullptr);
    if (libraryBefore) {
        for (const auto& line : quorin::describeLibraryAdditions(*photos::PhotoLibrary::shared(), *libraryBefore))
            foundation::info(line);
    }
    // No thread of ours may run while the statics are destroyed: each ends
    // here once the work it took on has run. One that will not end is
    // left, and the process ends without destroying its statics.
    const bool threadsEnded = dispatch::stopThreadsForProcessEnd(threadsEndBound);
    if (!threadsEnded) foundation::error("A background thread was still working at the end; its work is cut short");
    foundation::flushConsole();
    if (!threadsEnded) std::quick_exit(status);
    return status;
}
