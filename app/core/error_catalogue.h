// The error catalogue: the 40 failures that capture set-up, recording, the
// photo library, audio configuration and panorama stitching report to the
// camera screen, and the error value they are reported as.
//
// makeError(case, underlying) builds a QuorinError whose user information
// holds one entry, "message": the case's message key looked up in the
// current language, then the case's separator and the detail text of the
// underlying failure. The domain (a fixed English category title) and the
// code travel with the error but are shown nowhere.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace quorin {

// What went wrong underneath, as the failing platform call reports it. Each
// part is optional, as platform errors often carry neither.
struct UnderlyingError {
    std::optional<std::string> failureReason;
    std::optional<std::string> recoverySuggestion;
};

// An error reported to a delegate: a domain, a code and user information.
// There is no platform error type here; this small value stands in for it.
struct QuorinError {
    std::string domain;
    std::int64_t code = 0;
    std::map<std::string, std::string> userInfo;

    // The user information's "message", none when it has no such entry
    // (receivers show "Unknown Error." then).
    std::optional<std::string> message() const;
};

enum class QuorinErrorType : int {
    setupResultFailed = 0,
    noRAWFormatFound = 1,
    defaultVideoDeviceisUnavailable = 2,
    couldntaddvideodeviceinputtothesession = 3,
    couldntCreateVideoDeviceInput = 4,
    couldnotaddaudiodeviceinputtothesession = 5,
    couldnotcreateaudiodeviceinput = 6,
    couldnotaddvideodataoutputtothesession = 7,
    couldnotaddphotooutputtothesession = 8,
    couldnotlockdeviceforconfiguration = 9,
    couldnotremovevideodataoutputfromthesession = 10,
    metalBasefilterisnotworking = 11,
    tenbitvariantofformaterror = 12,
    unabletoresumeinterruptedsession = 13,
    cannotcreatepreviewphotopixelformattype = 14,
    livephotocapturenotsupported = 15,
    errorInprogressLivePhotocapturecountislessthan0 = 16,
    unabletofiltervideobuffer = 17,
    unabletocombinevideoanddepth = 18,
    selectedpresetnotsupportedswitchingtoHighpreset = 19,
    cannotfindvalidformatforcameraframerate = 20,
    cameralockForConfigurationError = 21,
    panoramaonlyworksinLandscape = 22,
    unknowncaptureposition = 23,
    errorSamplebuffercreationfailed = 24,
    errorFailedtoconfigureandactivatesession = 25,
    thedevicemusthaveabuiltinmicrophone = 26,
    unabletosetthebuiltinmicasthepreferredinput = 27,
    unabletoselectthedataSourcedatasource = 28,
    unabletocreateaudiorecorder = 29,
    unexpectedpipdeviceposition = 30,
    filelocationerror = 31,
    couldnotremovefile = 32,
    couldntsavethemovietoyourphotolibrary = 33,
    fileurlisinvalid = 34,
    videowriterisinvalidornil = 35,
    // A capture the library did not take; its file is kept in Documents.
    couldntsavethephototoyourphotolibrary = 36,
    // The library cannot be opened (a damaged catalogue); reported once.
    photolibrarycouldnotbeopened = 37,
    // A photo request the camera cannot carry out or the photo output refuses.
    photocouldnotbecaptured = 38,
    // The DNG of a RAW + JPEG photo could not be written; its JPEG was saved.
    rawfilecouldnotbewritten = 39,
};

inline constexpr int quorinErrorTypeCount = 40;

struct QuorinErrorEntry {
    const char* key;     // message key of the string tables
    const char* suffix;  // follows the looked-up text; "%@" stands for the detail text
    const char* domain;  // category title, not localised
    int code;            // not always the raw value: see the catalogue
};

const QuorinErrorEntry& catalogueEntry(QuorinErrorType type);
const std::array<QuorinErrorEntry, quorinErrorTypeCount>& errorCatalogue();

inline int rawValue(QuorinErrorType type) { return static_cast<int>(type); }
// None outside 0 ... 39.
std::optional<QuorinErrorType> quorinErrorTypeFromRaw(int raw);

// Never fails. Safe on any queue: it only reads the current string table.
QuorinError makeError(QuorinErrorType type, const std::optional<UnderlyingError>& underlying = std::nullopt);

}  // namespace quorin
