/*
 * Turns a library error code into a localisation key and looks the key up at each call, so nothing
 * translated is stored here. The refusal text puts a fixed sentence in front of the same reason.
 */
#include "capture/library_failure_text.h"

#include "app/core/localization_tool.h"

namespace quorin {

std::string libraryFailureText(photos::ErrorCode code) {
    using photos::ErrorCode;
    // Set beforehand so that a value outside the cases still gives a text. Without a default
    // branch, compilers that check enum switches can point out a newly added code.
    const char* key = "photosErrorCatalogueError";
    switch (code) {
    case ErrorCode::accessDenied: key = "photosErrorAccessDenied"; break;
    case ErrorCode::userCancelled: key = "photosErrorUserCancelled"; break;
    case ErrorCode::invalidResource: key = "photosErrorInvalidResource"; break;
    case ErrorCode::notFound: key = "photosErrorNotFound"; break;
    case ErrorCode::invalidRequest: key = "photosErrorInvalidRequest"; break;
    case ErrorCode::networkAccessRequired: key = "photosErrorNetworkAccessRequired"; break;
    case ErrorCode::fileError: key = "photosErrorFileError"; break;
    case ErrorCode::catalogueCorrupt: key = "photosErrorCatalogueDamaged"; break;
    case ErrorCode::catalogueError: key = "photosErrorCatalogueError"; break;
    case ErrorCode::unavailable: key = "photosErrorLibraryUnavailable"; break;
    }
    return LocalizationTool::shared().lookupLocalizedString(key);
}

std::string photoRefusalText(photos::ErrorCode code) {
    return LocalizationTool::shared().lookupLocalizedString("couldntsavethephototoyourphotolibrary") + ": " +
           libraryFailureText(code);
}

}  // namespace quorin
