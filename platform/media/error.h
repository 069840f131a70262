// Errors of the media layer: what went wrong, as a value, with a readable
// message ("The file does not exist: clip.mov").
#pragma once

#include <string>

namespace media {

enum class ErrorCode {
    fileNotFound,      // no file at the path
    fileExists,        // an output file is already there
    folderNotFound,    // the output's folder does not exist
    notMediaFile,      // the file is not a movie or sound file we can read
    damagedFile,       // a media file that ends early or cannot be decoded
    noSuchTrack,       // the asset has no track of the kind asked for
    unsupportedCodec,  // codec not available, or not allowed in the container
    unsupportedFileType,
    invalidSettings,      // output settings that cannot be used
    invalidArgument,      // a time, range or value out of bounds
    operationNotAllowed,  // the object is not in a state that allows this
    decodeFailed,
    encodeFailed,
    writeFailed,
    cancelled,
    permissionDenied,
    hardwareUnavailable,
};

struct Error {
    ErrorCode code = ErrorCode::operationNotAllowed;
    std::string message;

    // Readable text for logs and alerts: the message, or the code's name.
    std::string description() const;
};

Error makeError(ErrorCode code, std::string message);
const char* codeName(ErrorCode code);

}  // namespace media
