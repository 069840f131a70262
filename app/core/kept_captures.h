// Captures the photo library did not take (it could not be opened, or it
// refused the change): kept in one folder of Documents, listed by the
// recovery screen, and added to the library once it opens again.
//
// The files of one capture share one name and differ in their extension
// ("<name>.dng" with "<name>.jpg", "<name>.heic" with "<name>.mov"), so
// that they join as one item: a RAW with its processed photo as its
// alternate, a photo with its live movie.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/data.h"

namespace photos {
class PhotoLibrary;
}

namespace quorin {

// Documents/Kept Captures.
std::filesystem::path keptCapturesFolder();

// The pictures and movies kept there, oldest first.
std::vector<std::filesystem::path> keptCaptures();

// The files of one capture being kept, under one new name.
class KeptCapture {
public:
    KeptCapture();
    // Writes a picture's bytes, its format giving the extension; the file,
    // none when it cannot be written.
    std::optional<std::filesystem::path> keep(const foundation::Data& picture);
    // Moves a file in with its own extension (copied, then removed, across
    // file systems); the file, none when it is not there or cannot move.
    std::optional<std::filesystem::path> keep(const std::filesystem::path& file);
    const std::vector<std::filesystem::path>& files() const { return files_; }

private:
    std::filesystem::path place(const std::string& extension);
    std::string name_;
    std::vector<std::filesystem::path> files_;
};

// What a process killed while capturing left in the temporary folder, for
// a new launch to call before anything captures: a whole RAW photo (one no
// staged library save holds as well) joins the kept captures; a file
// written only in part ("<name>.<n>.tmp", of a write cut short) goes, there
// and in Documents, but a recording's movie whose index was written takes
// its twin's place, and a twin that holds nothing goes with it. Movies stay
// where the recovery screen lists them.
void keepLeftoverCaptures();

// What the last keepLeftoverCaptures found a killed process had cut short:
// RAW photos kept alone (the processed photo taken with them, if any, was
// never written), which join the library with the kept captures, and
// recordings (with movies whose save was cut short) waiting in the
// temporary folder, where the recovery screen lists them.
struct CutShortCaptures {
    int rawsAlone = 0;
    int recordings = 0;
};

// Given once, for the library's notice at its opening; none when there is
// nothing to tell. Each recording is told once, however many launches find
// it still waiting (the ones told are listed in the kept captures' folder).
std::optional<CutShortCaptures> cutShortCapturesToTell();

// One save per file: a file on its way into the library (a kept capture
// the grid's join takes, a leftover Recovery saves) is claimed until that
// save has ended, so that no second save adds it again or finds it gone.
// Any thread. False when another save holds it.
bool claimFileForSave(const std::filesystem::path& file);
void releaseFileFromSave(const std::filesystem::path& file);

// How a join of the kept captures ended.
struct KeptCapturesJoin {
    int joined = 0;
    // The library's access was asked for and not granted: nothing joined.
    bool accessRefused = false;
    // The first file of each item the library refused; they stay kept.
    std::vector<std::filesystem::path> refused;
};

// Adds each kept capture to `library` (moved in, one change per capture, so
// that a capture the library refuses holds back no other) when the library
// is open, asking for the library's access first when there is anything to
// join (a launch may reach the library before anything else asked); files
// it refuses stay kept, logged. An item a save holds already (an earlier
// join, a Recovery save) is left to it. `done` runs on the main queue.
void joinKeptCaptures(const std::shared_ptr<photos::PhotoLibrary>& library, std::function<void(const KeptCapturesJoin&)> done);
// The same, `done` given the number of items that joined.
void joinKeptCaptures(const std::shared_ptr<photos::PhotoLibrary>& library, std::function<void(int joined)> done = {});

// Adds the kept capture `file` to `library` as what it is: a picture as a
// photo (the RAW and the live movie kept under its name with it), a movie
// as a movie; asks for the library's access first. `file` must be claimed
// (claimFileForSave); the other files of its item are claimed here while
// the save runs. `done` runs on the main queue with none once the library
// holds it, else with why not (the detail is logged); the files stay kept then.
enum class KeptCaptureSave { saved, noAccess, refused };
void saveKeptCapture(const std::shared_ptr<photos::PhotoLibrary>& library, const std::filesystem::path& file,
                     std::function<void(KeptCaptureSave)> done);

// Whether the kept capture `file` goes into the library only with another
// file kept under its name, as part of that one's item: a live photo's
// movie, or a RAW beside its processed photo, go in with the photo.
bool isPartOfAnotherKeptItem(const std::filesystem::path& file);

}  // namespace quorin
