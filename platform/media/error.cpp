/*
 * Builds error values and turns them into text, with the code's name as the fallback when there is
 * no message.
 */
#include "platform/media/error.h"

namespace media {

Error makeError(ErrorCode code, std::string message) { return Error{code, std::move(message)}; }

const char* codeName(ErrorCode code) {
    // There is no default case, so a compiler that checks switches over enums can point out a code
    // without a name here. The return below serves values outside the enum.
    switch (code) {
    case ErrorCode::fileNotFound: return "fileNotFound";
    case ErrorCode::fileExists: return "fileExists";
    case ErrorCode::folderNotFound: return "folderNotFound";
    case ErrorCode::notMediaFile: return "notMediaFile";
    case ErrorCode::damagedFile: return "damagedFile";
    case ErrorCode::noSuchTrack: return "noSuchTrack";
    case ErrorCode::unsupportedCodec: return "unsupportedCodec";
    case ErrorCode::unsupportedFileType: return "unsupportedFileType";
    case ErrorCode::invalidSettings: return "invalidSettings";
    case ErrorCode::invalidArgument: return "invalidArgument";
    case ErrorCode::operationNotAllowed: return "operationNotAllowed";
    case ErrorCode::decodeFailed: return "decodeFailed";
    case ErrorCode::encodeFailed: return "encodeFailed";
    case ErrorCode::writeFailed: return "writeFailed";
    case ErrorCode::cancelled: return "cancelled";
    case ErrorCode::permissionDenied: return "permissionDenied";
    case ErrorCode::hardwareUnavailable: return "hardwareUnavailable";
    }
    return "unknown";
}

// An Error left at its defaults has no message and so reads "operationNotAllowed".
std::string Error::description() const { return message.empty() ? codeName(code) : message; }

}  // namespace media
