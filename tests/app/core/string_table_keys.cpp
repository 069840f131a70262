#include "tests/app/core/string_table_keys.h"

#include "app/core/error_catalogue.h"
#include "app/core/help_topics.h"

namespace testkeys {

std::vector<std::string> keysLookedUp() {
    std::vector<std::string> keys = {
        // the language screen's title and explanation
        "languagesTitle",
        "selectLanguageDesc",
        // the pop-up loader's buttons and the first-run pager's last button
        "shareButton",
        "cancelButton",
        "finishButton",
        // the notice of settings reset after a loss, and the capture kept
        // when the library would not take it
        "settingsResetMessage",
        "captureKeptInRecovery",
        // a RAW file that could not be written beside its saved JPEG
        "rawFileNotWrittenRestSaved",
        "rawFileKeptInRecovery",
        // a capture whose format's files did not all come, kept for Recovery
        "photoFilesIncomplete",
        // a RAW photo refused at a zoom where the shutter records
        "bayerRawZoomRecordingModeWarning",
        // a recording a write error cut short, kept for Recovery
        "recordingCutShortKept",
        // a sound recording a write error cut short, kept or lost
        "soundRecordingCutShortKept",
        "soundRecordingCutShortLost",
        // the library's repair alert, its counts with their one-item forms
        "libraryRepairedTitle",
        "libraryRepairedMessage",
        "libraryRepairedMessageOne",
        "libraryRepairItemsAloneMessage",
        "libraryRepairItemsAloneMessageOne",
        "libraryTakenBackMessage",
        "libraryTakenBackMessageOne",
        "libraryUnreachableMessage",
        "libraryUnreachableMessageOne",
        "alertOKButton",
        // the exposure panel's sections and white-balance presets, told in
        // the info bar
        "focusLocked",
        "focusUnlocked",
        "programPanelOpened",
        "zoomAndFocus",
        "exposurePanel",
        "shutterSpeed",
        "isoPanel",
        "whiteBalancePanel",
        "wbAuto",
        "wbSunny",
        "wbCloudy",
        "wbTungsten",
        "wbShade",
        "wbFlash",
        "wbCustom",
        // the recovery screen's mark, deletion warnings and saving
        "keptCaptureLabel",
        "recoveryDeleteAllMessage",
        "recoveryDeleteAllRecordingsMessage",
        "recoveryDeleteAllKeepsMessage",
        "recoveryDeleteOneMessage",
        "recoveryDeleteCopyMessage",
        "recoveryDeleteLeftoverMessage",
        "recoverySavingLabel",
        "recoverySaveNotAMovie",
        "recoverySaveNotCopied",
        "recoverySaveNoAccess",
        "recoverySaveRefused",
        "recoverySaveStays",
    };
    for (const auto& entry : quorin::errorCatalogue()) keys.emplace_back(entry.key);
    for (const auto& topic : quorin::helpTopics()) {
        keys.emplace_back(topic.titleKey);
        if (topic.descriptionKey) keys.emplace_back(topic.descriptionKey);
    }
    return keys;
}

}  // namespace testkeys
