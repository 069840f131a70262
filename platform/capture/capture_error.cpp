/*
 * Turns an error's numeric code and message into one diagnostic line.
 */
#include "platform/capture/capture_error.h"

namespace capture {

std::string CaptureError::text() const {
    return "Error Domain=capture Code=" + std::to_string(codeValue()) + " \"" + message + "\"";
}

}  // namespace capture
