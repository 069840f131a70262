// Every text key and image name the screens of this folder load exists,
// in every string table and in the image catalogue.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/core/localization_tool.h"
#include "platform/ui/image.h"
#include "screens/settings_view.h"
#include "screens/theme_list.h"

namespace {

// Starts from a list kept by hand and adds the captions of the settings menu from the menu's own
// rows. A new menu row is therefore checked without a change here, while a key that a screen looks
// up elsewhere has to be added to the list.
std::vector<std::string> keysLookedUp() {
    // Keys are matched by their exact text, so spellings such as cameraAccessRequared have to stay
    // the same here as where they are looked up.
    std::vector<std::string> keys = {
        "advancedSettingsTitle",
        "allowButton",
        "applicationIcons",
        "applicationIconsDesc",
        "applicationIconsTitle",
        "cameraAccess",
        "cameraAccessRequared",
        "cameraRollRequest",
        "closeButton",
        "copyrightDesc",
        "copyrightPlaceholder",
        "copyrightSwitchTitle",
        "copyrightTitle",
        "datestampDesc",
        "datestampSwitchTitle",
        "datestampTitle",
        "deniedButton",
        "depthEffectsMatte",
        "depthFileFormatSavingOptions",
        "depthFilteredFile",
        "depthSaveFilteredVersion",
        "depthSavePortraitEffectsMatte",
        "depthSaveSemanticSegments",
        "depthSemanticSegmentation",
        "enableGeoTagTitle",
        "exitButton",
        "fileFormatSavingOptions",
        "fileFormatTitle",
        "filmsFiltersSaveOriginalPhoto",
        "finishButton",
        "focusPeakingDesc",
        "focusPeakingTitle",
        "galleryAccess",
        "geoTagState",
        "geoTagging",
        "geoTaggingTitle",
        "hapticIntencityDesc",
        "hapticSharpness",
        "hapticStateDesc",
        "hapticsAndSounds",
        "hapticsAndSoundsTitle",
        "hapticsButtonTitle",
        "hdriSettings",
        "histogramTitle",
        "language",
        "loadingText",
        "locationAccess",
        "locationAccessRequared",
        "microphoneAccess",
        "microphoneAccessRequared",
        "multiCamera",
        "ndModeSaveOriginalPhoto",
        "okButton",
        "otherSettings",
        "overexposureColorDesc",
        "overexposureDesc",
        "overexposureTitle",
        "panoramaSaveOriginalPhoto",
        "permisionsRequestMessage",
        "permissions",
        "photoSettings",
        "privacy",
        "privacyMessage",
        "rateButton",
        "saveOriginalVersion",
        "saveTIFFVersion",
        "saveUnfilteredPanorama",
        "selectFileFormat",
        "selfTimerButton",
        "settings",
        "soundFxButtonTitle",
        "soundFxState",
        "stabilizationDescriptionTitle",
        "stabilizationTitle",
        "startButton",
        "tiltmeterDesc",
        "tiltmeterTitle",
        "userManualTitle",
        "videoCodecDesctiprion",
        "videoPresetDesctiprion",
        "videoQuality",
        "videoQualityTitle",
        "videoSettings",
        "videoStabilization",
        "videoStabilizationDescription",
        "videoStabilizationTitle",
        "videoZoom",
        "videoZoomSpeed",
        "videoZoomTitle",
        "volumeButtonButtonTitle",
        "volumeButtonDesc",
        "volumeButtonTitle",
        "volumeButtons",
        "welcome",
        "welcomeMessage",
        "whatsNewTitle",
    };
    // Rows marked literal are left out, since their text is not treated as a key. A key that is
    // also in the list above is merely looked up twice.
    for (const auto& section : quorin::settingsMenuRows())
        for (const auto& row : section)
            if (!row.literal) keys.emplace_back(row.text);
    return keys;
}

TEST(ScreenResources, EveryKeyHasATextInEveryLanguage) {
    // The table is loaded through a temporary object and read through shared(), so it is state
    // common to both, and each round replaces the language of the one before.
    for (const auto& language : quorin::interfaceLanguages) {
        quorin::LocalizationTool().loadLanguageTable(language.code);
        for (const auto& key : keysLookedUp())
            EXPECT_FALSE(quorin::LocalizationTool::shared().lookupLocalizedString(key).empty()) << language.code << " " << key;
    }
    // Puts English back, because the loaded table outlives this test and would otherwise stay in
    // the last language of the loop.
    quorin::LocalizationTool().loadLanguageTable("en");
}

TEST(ScreenResources, EveryImageExists) {
    // A set, so an icon used by several rows is looked up and checked once.
    std::set<std::string> names = {"selectionButton", "selectedButton", "backIcon", "supportIcon", "videoModeOnGreen",
                                   "videoModeOff", "micPhotoModeOn", "micPhotoModeOff", "micModeOn", "micModeOff",
                                   "locationIconOn", "locationIconOFF"};
    // Literal rows count here as well: their text is no key, but their icon is still an image
    // name.
    for (const auto& section : quorin::settingsMenuRows())
        for (const auto& row : section) names.insert(row.icon);
    for (const auto& icon : quorin::themeIconNames()) names.insert(icon);
    for (const auto& name : names) {
        auto image = ui::Image::named(name);
        // Stops at the first missing image, since there is no size to read from it; the names
        // after it are not tried in that run.
        ASSERT_TRUE(image) << name;
        // An image that is found but has no width would show nothing, so being found is not
        // enough.
        EXPECT_GT(image->size().width, 0) << name;
    }
}

}  // namespace
