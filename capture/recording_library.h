// What both kinds of movie recording do with a finished movie: move it into
// the photo library as one video asset, and report what went wrong to the
// camera screen. A movie the library does not take is kept among the kept
// captures, listed by the recovery screen, and joins the library when it
// opens again.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/error_catalogue.h"
#include "capture/quorin_camera_delegate.h"
#include "platform/media/metadata.h"
#include "platform/photos/photos_types.h"

namespace media {
class AssetWriter;
}
namespace location {
class LocationManager;
}
namespace photos {
class PhotoLibrary;
}

namespace quorin {

// Shows `type` (with `reason` as the underlying failure) through the
// delegate; nothing without one.
void reportRecordingError(const ui::Weak<QuorinCameraDelegate>& target, QuorinErrorType type,
                          const std::optional<std::string>& reason = std::nullopt);

// Reports a capture the library did not take (or the RAW file of one it
// took, case 39): as `usual`, or, the first time
// a library that cannot open fails a save, as the library's own case (once
// for the library, not per capture). The log gets why and where its files
// are kept; the screen only that they are kept, never the library's text or
// a path.
void reportUnsavedCapture(const ui::Weak<QuorinCameraDelegate>& target, photos::PhotoLibrary& library,
                          QuorinErrorType usual, const std::string& reason, const std::string& keptAt);

// Removes a finished recording that could not become a movie ("about to
// delete " and "deleted " with its name); a file that stays is case 32.
void deleteRecordingFile(const ui::Weak<QuorinCameraDelegate>& target, const std::filesystem::path& url);

// Where a new capture is tagged: the manager's current location while
// geotagging is on; none otherwise or before a location is known.
std::optional<photos::Location> geotagLocation(const location::LocationManager& manager);

// The items a new recording's file carries: where it was made, when
// geotagging gave a place (its date the writer adds itself).
std::vector<media::MetadataItem> recordingMetadata(const std::optional<photos::Location>& where);
// The same for a sound recording, with the place known now.
std::vector<media::MetadataItem> soundRecordingMetadata();

// A recording a write error cut short whose file still holds what was
// recorded up to then (the twin its fragments were written to): it stays
// where the recovery screen lists it, and the user is told so (case 33 with
// "recordingCutShortKept"); the log gets `why`. False, with nothing done,
// when the file holds nothing.
bool keepRecordingCutShort(const ui::Weak<QuorinCameraDelegate>& target, const std::filesystem::path& url,
                           const std::string& why);

// What a finished movie writer's completion does: a movie the writer did
// not complete is kept when it holds what was recorded
// (keepRecordingCutShort), else deleted and reported (case 33 with the
// writer's error), and `done` hears false; a completed one is saved into
// `library` (saveRecordingToLibrary, with `done`).
void saveFinishedRecording(const ui::Weak<QuorinCameraDelegate>& target, const media::AssetWriter& writer,
                           std::shared_ptr<photos::PhotoLibrary> library, const std::filesystem::path& url,
                           std::optional<photos::Location> location, std::function<void(bool saved)> done = {});

// What happens to a movie the library did not take: kept among the kept
// captures (a capture), or left where it is (a movie made again at will,
// such as an export).
enum class UnsavedMovie { keep, leave };

// Asks `library` for access, then moves the movie at `url` into it (with
// `location`, when there is one). Saved: the camera
// screen's interface reset. Access refused or the change failed: the file
// is kept as `unsaved` says and reported (reportUnsavedCapture, case 33), with the library's error printed after
// `failurePrefix` when one is given. `done` (may be empty) hears whether the
// movie was saved, on the library's queue, before the camera screen does;
// `savedAs` (may be empty) hears the new asset's identifier just before.
void saveRecordingToLibrary(const ui::Weak<QuorinCameraDelegate>& target,
                            std::shared_ptr<photos::PhotoLibrary> library, const std::filesystem::path& url,
                            std::optional<photos::Location> location, std::function<void(bool saved)> done,
                            const std::string& failurePrefix = {}, UnsavedMovie unsaved = UnsavedMovie::keep,
                            std::function<void(const std::string& identifier)> savedAs = {});

}  // namespace quorin
