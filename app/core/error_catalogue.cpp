/*
 * Builds the errors shown to the user from a fixed table with one row per error type. makeError
 * picks the row by the type's raw value, looks its key up in the string table, appends the row's
 * separator with the underlying detail filled in, and stores the text under the "message" entry
 * that QuorinError::message reads back. The rows must therefore stay in the order of the enum.
 */
#include "app/core/error_catalogue.h"

#include "app/core/localization_tool.h"

namespace quorin {

namespace {

// Codes are not the raw values for cases 0, 1 and 8 to 10, and every case
// from 17 on shares code 17; receivers never read them, but logs do.
constexpr std::array<QuorinErrorEntry, quorinErrorTypeCount> catalogue{{
    {"setupResultFailed", " %@", "Camera configuration", 1},
    {"noRAWFormatFound", " %@", "File Format Error", 0},
    {"defaultVideoDeviceisUnavailable", " %@", "Camera configuration", 2},
    {"couldntaddvideodeviceinputtothesession", " %@", "Camera configuration", 3},
    {"couldntCreateVideoDeviceInput", " %@", "Camera configuration", 4},
    {"couldnotaddaudiodeviceinputtothesession", " %@", "Audio configuration", 5},
    {"couldnotcreateaudiodeviceinput", " %@", "Audio configuration", 6},
    {"couldnotaddvideodataoutputtothesession", " %@", "Video Data configuration", 7},
    {"couldnotaddphotooutputtothesession", " %@", "Photo Data configuration", 9},
    {"couldnotlockdeviceforconfiguration", " %@", "Device configuration", 10},
    {"couldnotremovevideodataoutputfromthesession", " %@", "Video Data configuration", 8},
    {"metalBasefilterisnotworking", " %@", "Filter Metal configuration", 11},
    {"tenbitvariantofformaterror", " %@", "Format configuration", 12},
    {"unabletoresumeinterruptedsession", " %@", "Format configuration", 13},
    {"cannotcreatepreviewphotopixelformattype", " %@", "Format configuration", 14},
    {"livephotocapturenotsupported", " %@", "Format configuration", 15},
    {"errorInprogressLivePhotocapturecountislessthan0", " %@", "Format configuration", 16},
    {"unabletofiltervideobuffer", " %@", "Format configuration", 17},
    {"unabletocombinevideoanddepth", " %@", "Format configuration", 17},
    {"selectedpresetnotsupportedswitchingtoHighpreset", " %@", "Format configuration", 17},
    {"cannotfindvalidformatforcameraframerate", " %@", "Format configuration", 17},
    {"cameralockForConfigurationError", " %@", "Format configuration", 17},
    {"panoramaonlyworksinLandscape", " %@", "Format configuration", 17},
    {"unknowncaptureposition", " %@", "Format configuration", 17},
    {"errorSamplebuffercreationfailed", " %@", "Multi Camera Error", 17},
    {"errorFailedtoconfigureandactivatesession", " %@", "Audio Config Error", 17},
    {"thedevicemusthaveabuiltinmicrophone", " %@", "Audio Config Error", 17},
    {"unabletosetthebuiltinmicasthepreferredinput", " %@", "Audio Config Error", 17},
    {"unabletoselectthedataSourcedatasource", " %@", "Audio Config Error", 17},
    {"unabletocreateaudiorecorder", " %@", "Audio Config Error", 17},
    {"unexpectedpipdeviceposition", " %@", "Multi Camera Error", 17},
    {"filelocationerror", " :  %@", "File Manager Errors", 17},
    {"couldnotremovefile", ":  %@", "File Manager Errors", 17},
    {"couldntsavethemovietoyourphotolibrary", ":  %@", "File Manager Errors", 17},
    {"fileurlisinvalid", " :  %@", "File Manager Errors", 17},
    {"videowriterisinvalidornil", " :  %@", "Video Writer Errors", 17},
    {"couldntsavethephototoyourphotolibrary", ":  %@", "File Manager Errors", 17},
    {"photolibrarycouldnotbeopened", ":  %@", "File Manager Errors", 17},
    {"photocouldnotbecaptured", " %@", "Photo Data configuration", 17},
    {"rawfilecouldnotbewritten", ":  %@", "File Manager Errors", 17},
}};

// The suffix with its placeholder replaced. Plain concatenation, never a
// format: a percent sign in the looked-up text or the detail stays as it is.
std::string fillSuffix(std::string_view suffix, const std::string& detail) {
    // Only the first placeholder is replaced. In ":  %@" it stands at 3, so the three characters
    // before it are kept, then come the detail and whatever follows the two placeholder
    // characters, here nothing.
    auto at = suffix.find("%@");
    if (at == std::string_view::npos) return std::string(suffix);
    std::string out(suffix.substr(0, at));
    out += detail;
    out += suffix.substr(at + 2);
    return out;
}

}  // namespace

// Uses find because operator[] is not available on a const map; a missing entry stays distinct
// from an empty message.
std::optional<std::string> QuorinError::message() const {
    auto it = userInfo.find("message");
    if (it == userInfo.end()) return std::nullopt;
    return it->second;
}

const std::array<QuorinErrorEntry, quorinErrorTypeCount>& errorCatalogue() { return catalogue; }

// The raw value is the row number, not the row's code: couldnotaddphotooutputtothesession is row 8
// with code 9. at() throws for a value outside the table instead of reading past it.
const QuorinErrorEntry& catalogueEntry(QuorinErrorType type) { return catalogue.at(static_cast<std::size_t>(type)); }

// Checks the range before the cast, so a value returned here can index the catalogue: 39 gives the
// last case, 40 and -1 give none.
std::optional<QuorinErrorType> quorinErrorTypeFromRaw(int raw) {
    if (raw < 0 || raw >= quorinErrorTypeCount) return std::nullopt;
    return static_cast<QuorinErrorType>(raw);
}

QuorinError makeError(QuorinErrorType type, const std::optional<UnderlyingError>& underlying) {
    const auto& entry = catalogueEntry(type);
    std::string detail;
    // The space is added even when a part is absent: a reason of "Disk full" without a suggestion
    // gives "Disk full ". With no underlying failure the detail stays empty.
    if (underlying) detail = underlying->failureReason.value_or("") + " " + underlying->recoverySuggestion.value_or("");
    // The separator stays even with an empty detail, so a suffix of ":  %@" then ends the message
    // with a colon and two spaces.
    std::string message = LocalizationTool::shared().lookupLocalizedString(entry.key) + fillSuffix(entry.suffix, detail);
    return QuorinError{entry.domain, entry.code, {{"message", std::move(message)}}};
}

}  // namespace quorin
