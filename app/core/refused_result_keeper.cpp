#include "app/core/refused_result_keeper.h"

#include <mutex>

#include "app/core/kept_captures.h"
#include "app/core/localization_tool.h"
#include "platform/foundation/console.h"

namespace quorin {

namespace fs = std::filesystem;

namespace {

std::mutex hookMutex;
std::function<void()> keepHook;

void runKeepHook() {
    std::function<void()> hook;
    {
        std::lock_guard lock(hookMutex);
        hook = keepHook;
    }
    if (hook) hook();
}

// Says only that the file is kept: the library's refusal is one reason among
// others (a quit keeps what a screen held), and the caller says which.
std::vector<fs::path> keptFiles(const KeptCapture& capture) {
    for (const auto& file : capture.files()) foundation::warning("Kept among the kept captures: " + file.string());
    return capture.files();
}

}  // namespace

// A kept file takes its place by a rename within the data folder, whole at
// once: a join of the kept captures running meanwhile never meets it half
// written, and its new name is one no job writes to.
std::vector<fs::path> keepRefusedResult(const std::vector<fs::path>& files) {
    runKeepHook();
    KeptCapture capture;
    for (const auto& file : files)
        if (!capture.keep(file)) foundation::error("Could not keep " + file.filename().string() + " among the kept captures");
    return keptFiles(capture);
}

std::vector<fs::path> keepRefusedResult(const foundation::Data& picture) {
    runKeepHook();
    KeptCapture capture;
    if (!capture.keep(picture)) foundation::error("Could not keep a picture among the kept captures");
    return keptFiles(capture);
}

std::string keptResultMessage(const std::string& reason, bool kept) {
    const auto& tool = LocalizationTool::shared();
    const auto where = tool.lookupLocalizedString(kept ? "captureKeptInRecovery" : "resultNotKept");
    return reason.empty() ? where : reason + "\n" + where;
}

void setKeepHookForTesting(std::function<void()> hook) {
    std::lock_guard lock(hookMutex);
    keepHook = std::move(hook);
}

}  // namespace quorin
