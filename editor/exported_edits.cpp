/*
 * Remembers which edits of which videos have already been exported, so that a caller can learn
 * whether the library still holds the resulting movie. Each export leaves one small JSON file in a
 * folder under the documents, and these files are the only state shared between the functions
 * here. A lookup reads them one by one, matches video and edit, then asks the photo library for
 * the movie, dropping matching notes whose movie is gone. A separate tidying pass finishes or
 * removes what an interrupted write left behind.
 */
#include "editor/exported_edits.h"

#include <optional>
#include <system_error>
#include <vector>

#include "app/core/unfinished_work.h"
#include "platform/foundation/console.h"
#include "platform/foundation/data.h"
#include "platform/foundation/data_folder.h"
#include "platform/foundation/json.h"
#include "platform/foundation/uuid.h"
#include "platform/photos/photo_library.h"

namespace quorin {

namespace fs = std::filesystem;

namespace {

constexpr const char* noteExtension = ".exported";
struct ExportedEdit {
    std::string video;
    AdjustmentModelEncode edit;
    std::string movie;
};

// All three fields must be strings and the edit must decode, or there is no note. The edit is
// itself encoded text inside the JSON, hence the second decoding step.
std::optional<ExportedEdit> readNote(const fs::path& file) {
    auto json = readSmallJsonObject(file);
    if (!json) return std::nullopt;
    const auto* video = json->find("video");
    const auto* edit = json->find("edit");
    const auto* movie = json->find("movie");
    if (!video || !video->isString() || !edit || !edit->isString() || !movie || !movie->isString() ||
        movie->asString().empty())
        return std::nullopt;
    auto model = decodeAdjustmentModel(edit->asString());
    if (!model) return std::nullopt;
    return ExportedEdit{video->asString(), *model, movie->asString()};
}

}  // namespace

fs::path exportedEditsFolder() { return foundation::documentsFolder() / "Exported Edits"; }

// Each call writes a new file under a fresh UUID, so exporting the same edit twice leaves two
// notes, and either movie is enough for a later lookup.
bool noteExportedEdit(const std::string& videoIdentifier, const AdjustmentModelEncode& edit,
                      const std::string& movieIdentifier) {
    auto text = encodeAdjustmentModel(edit);
    if (!text || videoIdentifier.empty() || movieIdentifier.empty()) return false;
    foundation::Json note = foundation::Json::object();
    note.set("video", videoIdentifier);
    note.set("edit", *text);
    note.set("movie", movieIdentifier);
    const auto json = note.dump();
    std::error_code error;
    // The error is not looked at here: without the folder the write below fails and reports it.
    fs::create_directories(exportedEditsFolder(), error);
    const auto file = exportedEditsFolder() / (foundation::makeUUIDString() + noteExtension);
    if (!json || !foundation::writeFileAtomically(file, foundation::dataFromString(*json))) {
        foundation::warning("The exported movie's edit could not be noted at " + file.string());
        return false;
    }
    return true;
}

// False means either that no such movie was found or that the library could not be asked.
bool libraryHoldsExportedEdit(const std::string& videoIdentifier, const AdjustmentModelEncode& edit) {
    auto library = photos::PhotoLibrary::shared();
    // Without full access the library answers no fetch: nothing is known, and no note goes.
    if (videoIdentifier.empty() || library->authorizationStatus() != photos::AuthorizationStatus::authorized)
        return false;
    photos::FetchOptions everything;
    // A movie the user has hidden still counts as held; without this its note would be deleted
    // below.
    everything.includeHiddenAssets = true;
    std::vector<fs::path> deleted;
    bool held = false;
    std::error_code error;
    // Stops at the first movie found. A folder that does not exist yet sets the error at once,
    // which gives false.
    for (fs::directory_iterator it(exportedEditsFolder(), error), end; !held && !error && it != end;
         it.increment(error)) {
        if (it->path().extension() != noteExtension || !it->is_regular_file(error)) continue;
        auto note = readNote(it->path());
        if (!note || note->video != videoIdentifier || !drawsTheSame(note->edit, edit)) continue;
        held = library->fetchAssets(std::vector<std::string>{note->movie}, everything).count() > 0;
        // The movie was deleted since: that export is no longer in the library.
        if (!held) deleted.push_back(it->path());
    }
    // Removed only after the walk, so the folder does not change under the iterator.
    for (const auto& file : deleted) fs::remove(file, error);
    return held;
}

// Call it while no note is being written: a temporary file still in progress looks the same as a
// leftover one.
void tidyExportedEdits() {
    std::vector<fs::path> unreadable;
    std::error_code error;
    for (fs::directory_iterator it(exportedEditsFolder(), error), end; !error && it != end; it.increment(error)) {
        std::error_code notRegular;
        const auto& file = it->path();
        if (!it->is_regular_file(notRegular)) continue;
        if (file.extension() == noteExtension && !readNote(file)) unreadable.push_back(file);
        // "<uuid>.exported.<uuid>.tmp": a write a kill cut before its rename.
        // A whole note is taken; a torn one goes with the unreadable.
        const auto note = file.parent_path() / file.stem().stem();
        // For "A.exported.B.tmp" the two stems strip ".tmp" and then ".B", leaving "A.exported",
        // the name the note should have had.
        if (file.extension() == ".tmp" && note.extension() == noteExtension) {
            std::error_code renamed;
            const bool whole = readNote(file).has_value();
            if (whole) fs::rename(file, note, renamed);
            if (!whole || renamed) unreadable.push_back(file);
        }
    }
    for (const auto& file : unreadable) {
        std::error_code removed;
        fs::remove(file, removed);
        foundation::warning("Removed the unreadable note of an exported edit " + file.filename().string());
    }
}

}  // namespace quorin
