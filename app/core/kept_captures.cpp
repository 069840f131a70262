#include "app/core/kept_captures.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <map>
#include <mutex>
#include <set>
#include <utility>

#include "platform/dispatch/queue.h"
#include "platform/foundation/console.h"
#include "platform/foundation/data_folder.h"
#include "platform/foundation/uuid.h"
#include "platform/imageio/image_format.h"
#include "platform/imageio/image_source.h"
#include "platform/media/movie_fragments.h"
#include "platform/photos/date_taken.h"
#include "platform/photos/photo_library.h"

namespace quorin {

namespace fs = std::filesystem;

namespace {

std::string lowerExtension(const fs::path& file) {
    auto extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::tolower(c); });
    return extension;
}

bool isMovie(const fs::path& file) {
    auto e = lowerExtension(file);
    return e == ".mov" || e == ".mp4" || e == ".m4v";
}

bool isRaw(const fs::path& file) { return lowerExtension(file) == ".dng"; }

bool isPicture(const fs::path& file) {
    auto e = lowerExtension(file);
    return e == ".jpg" || e == ".jpeg" || e == ".heic" || e == ".heif" || e == ".dng" || e == ".tif" || e == ".tiff" ||
           e == ".png";
}

using Resources = std::vector<std::pair<photos::ResourceType, fs::path>>;

// The items the files of one capture make: its photo (the processed one
// when a RAW is beside it) with the RAW as alternate and a movie as its live
// movie, or the movie alone. A file beyond those is an item of its own.
std::vector<Resources> itemsOfOneCapture(const std::vector<fs::path>& files) {
    std::vector<fs::path> processed, raws, movies;
    for (const auto& file : files) (isMovie(file) ? movies : isRaw(file) ? raws : processed).push_back(file);
    std::vector<Resources> items(1);
    Resources& main = items.front();
    std::vector<fs::path> rest;
    auto take = [&](std::vector<fs::path>& from, photos::ResourceType type) {
        if (from.empty()) return;
        main.emplace_back(type, from.front());
        rest.insert(rest.end(), from.begin() + 1, from.end());
        from.clear();
    };
    using photos::ResourceType;
    if (!processed.empty()) {
        take(processed, ResourceType::photo);
        take(raws, ResourceType::alternatePhoto);
    } else {
        take(raws, ResourceType::photo);
    }
    take(movies, main.empty() ? ResourceType::video : ResourceType::pairedVideo);
    for (const auto& file : rest)
        items.push_back({{isMovie(file) ? ResourceType::video : ResourceType::photo, file}});
    return items;
}

// "<name>.<uuid>.tmp": what a write through a temporary file leaves when it
// is cut short; the finished file never has that name.
bool isWriteCutShort(const fs::path& file) {
    return file.extension() == ".tmp" && file.stem().extension().string().size() == 37;
}

// A second name of the file: a save into the library that was under way,
// which the library's own opening finishes or lets go.
bool isHeldElsewhere(const fs::path& file) {
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 && info.st_nlink > 1;
}

bool isWholePicture(const fs::path& file) {
    auto source = imageio::ImageSource::createFromFile(file);
    return source && source->pixelSize();
}

// A recording's movie, cut short beside its twin in fragments: a movie whose
// index was written (a finish cut short before its rename) is the whole
// recording and takes the twin's place; else the twin keeps what its
// fragments hold, and goes when they hold nothing (no empty movie is
// listed). True when the movie was kept.
bool settleMovieBesideTwin(const fs::path& movie) {
    const fs::path twin = movie.parent_path() / movie.stem().stem();
    if (!isMovie(twin)) return false;
    std::error_code ec;
    if (media::movieHoldsSamples(movie)) {
        fs::rename(movie, twin, ec);
        if (!ec) foundation::print("Kept a recording whose finishing was cut short: " + twin.filename().string());
        return !ec;
    }
    if (fs::exists(twin, ec) && !media::movieHoldsSamples(twin)) {
        foundation::print("Removed a recording that holds nothing: " + twin.filename().string());
        fs::remove(twin, ec);
    }
    return false;
}

std::mutex cutShortMutex;
CutShortCaptures cutShortFound;  // by the last keepLeftoverCaptures, not told yet
// The recordings waiting when it looked (not one begun since), told with it.
std::vector<std::string> recordingsFound;

// Beside the kept captures; not a picture or a movie, so never one of them.
fs::path toldRecordingsList() { return keptCapturesFolder() / "Recordings told"; }

// The movies holding pictures in the temporary folder before anything
// records: recordings a kill cut short, or movies whose save it cut short.
std::vector<std::string> leftoverRecordings() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(foundation::temporaryFolder(), ec)) {
        std::error_code ignored;
        if (entry.symlink_status(ignored).type() == fs::file_type::regular && isMovie(entry.path()) &&
            media::movieHoldsSamples(entry.path()))
            names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::set<std::string> toldRecordings() {
    std::set<std::string> names;
    auto bytes = foundation::readFile(toldRecordingsList());
    if (!bytes) return names;
    std::string text(bytes->begin(), bytes->end());
    for (std::size_t at = 0; at < text.size();) {
        auto end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        if (end > at) names.insert(text.substr(at, end - at));
        at = end + 1;
    }
    return names;
}

}  // namespace

fs::path keptCapturesFolder() { return foundation::documentsFolder() / "Kept Captures"; }

std::vector<fs::path> keptCaptures() {
    std::vector<std::pair<fs::file_time_type, fs::path>> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(keptCapturesFolder(), ec)) {
        std::error_code ignored;
        if (entry.symlink_status(ignored).type() != fs::file_type::regular) continue;
        if (isMovie(entry.path()) || isPicture(entry.path()))
            found.emplace_back(entry.last_write_time(ignored), entry.path());
    }
    std::sort(found.begin(), found.end());
    std::vector<fs::path> files;
    for (auto& [time, path] : found) files.push_back(std::move(path));
    return files;
}

KeptCapture::KeptCapture() : name_(foundation::makeUUIDString()) {}

fs::path KeptCapture::place(const std::string& extension) {
    std::error_code ec;
    fs::create_directories(keptCapturesFolder(), ec);
    // Two files of one kind in one capture cannot share the name; the second
    // joins as an item of its own.
    fs::path file = keptCapturesFolder() / (name_ + extension);
    for (int n = 2; fs::exists(file, ec); ++n) file = keptCapturesFolder() / (name_ + "-" + std::to_string(n) + extension);
    return file;
}

std::optional<fs::path> KeptCapture::keep(const foundation::Data& picture) {
    const auto format = imageio::sniffImageFormat(picture);
    auto file = place(std::string(".") + (format ? imageio::fileExtension(*format) : "jpg"));
    if (!foundation::writeFileAtomically(file, picture)) return std::nullopt;
    files_.push_back(file);
    return file;
}

std::optional<fs::path> KeptCapture::keep(const fs::path& file) {
    std::error_code ec;
    if (!fs::exists(file, ec)) return std::nullopt;
    auto kept = place(lowerExtension(file));
    fs::rename(file, kept, ec);
    if (ec) {
        if (!fs::copy_file(file, kept, ec) || ec) return std::nullopt;
        fs::remove(file, ec);
    }
    files_.push_back(kept);
    return kept;
}

void keepLeftoverCaptures() {
    int rawsAlone = 0;
    for (const auto& folder : {foundation::documentsFolder(), foundation::temporaryFolder()}) {
        std::vector<fs::path> files;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(folder, ec)) {
            std::error_code ignored;
            if (entry.symlink_status(ignored).type() == fs::file_type::regular) files.push_back(entry.path());
        }
        for (const auto& file : files) {
            std::error_code ignored;
            if (isWriteCutShort(file)) {
                if (settleMovieBesideTwin(file)) continue;
                foundation::print("Removed what a write cut short left: " + file.filename().string());
                fs::remove(file, ignored);
            } else if (folder == foundation::temporaryFolder() && isRaw(file) && !isHeldElsewhere(file) &&
                       isWholePicture(file)) {
                KeptCapture kept;
                if (kept.keep(file)) {
                    foundation::print("Kept a RAW photo whose save was cut short: " + file.filename().string());
                    ++rawsAlone;
                }
            }
        }
    }
    const auto told = toldRecordings();
    auto waiting = leftoverRecordings();
    int recordings = 0;
    for (const auto& name : waiting) recordings += told.count(name) ? 0 : 1;
    // What this launch found, in place of what an earlier launch in the same
    // process found and never told.
    std::lock_guard lock(cutShortMutex);
    cutShortFound = CutShortCaptures{rawsAlone, recordings};
    recordingsFound = std::move(waiting);
}

std::optional<CutShortCaptures> cutShortCapturesToTell() {
    std::lock_guard lock(cutShortMutex);
    const CutShortCaptures found = std::exchange(cutShortFound, CutShortCaptures{});
    if (found.rawsAlone == 0 && found.recordings == 0) return std::nullopt;
    if (found.recordings > 0) {
        // Those the launch found, told; those gone since drop out of the list.
        std::string list;
        for (const auto& name : recordingsFound) list += name + "\n";
        if (!foundation::writeFileAtomically(toldRecordingsList(), foundation::dataFromString(list)))
            foundation::warning("Cannot note the recordings told of; they are told again at the next launch");
    }
    return found;
}

namespace {

std::mutex savesMutex;
std::set<fs::path>& filesUnderSave() {
    static std::set<fs::path> files;
    return files;
}

// Claims every file of `item`, or none when a save holds one of them.
bool claimItemForSave(const Resources& item) {
    std::lock_guard lock(savesMutex);
    auto& claimed = filesUnderSave();
    for (const auto& [type, file] : item)
        if (claimed.count(file)) return false;
    for (const auto& [type, file] : item) claimed.insert(file);
    return true;
}

}  // namespace

bool claimFileForSave(const fs::path& file) {
    std::lock_guard lock(savesMutex);
    return filesUnderSave().insert(file).second;
}

void releaseFileFromSave(const fs::path& file) {
    std::lock_guard lock(savesMutex);
    filesUnderSave().erase(file);
}

namespace {

bool allowsChanges(photos::AuthorizationStatus status) {
    return status == photos::AuthorizationStatus::authorized || status == photos::AuthorizationStatus::limited;
}

// The files of each kept capture, grouped by their shared name in the order
// their first file was kept.
std::vector<std::vector<fs::path>> keptCapturesByName() {
    std::vector<std::vector<fs::path>> captures;
    std::map<std::string, std::size_t> byName;
    for (auto& file : keptCaptures()) {
        auto [at, fresh] = byName.try_emplace(file.stem().string(), captures.size());
        if (fresh) captures.emplace_back();
        captures[at->second].push_back(std::move(file));
    }
    return captures;
}

// One item moved into the library in one change, dated when it was taken,
// not when the library took it.
void addKeptItem(const std::shared_ptr<photos::PhotoLibrary>& library, const Resources& item,
                 photos::PhotoLibrary::ChangeCompletion completion) {
    const auto taken = photos::dateTaken(item.front().second);
    library->performChanges(
        [item, taken](photos::ChangeTransaction& t) {
            photos::ResourceCreationOptions moved;
            moved.shouldMoveFile = true;
            auto& request = t.creationRequestForAsset();
            for (const auto& [type, file] : item) request.addResource(type, file, moved);
            request.creationDate = taken;
        },
        std::move(completion));
}

// Asks for the library's access (once; afterwards its answer stands), then
// runs `granted` or `refused`, off the main queue.
void withChangeAccess(const std::shared_ptr<photos::PhotoLibrary>& library, std::function<void()> granted,
                      std::function<void()> refused) {
    library->requestAuthorization([granted = std::move(granted), refused = std::move(refused)](photos::AuthorizationStatus status) {
        if (allowsChanges(status)) return granted();
        foundation::print("Kept captures stay kept: access to the photo library was not granted");
        refused();
    });
}

void joinWithAccess(const std::shared_ptr<photos::PhotoLibrary>& library, std::function<void(const KeptCapturesJoin&)> done) {
    std::vector<Resources> items;
    for (const auto& capture : keptCapturesByName())
        for (auto& item : itemsOfOneCapture(capture))
            if (claimItemForSave(item)) items.push_back(std::move(item));
    if (items.empty()) {
        if (done) dispatch::Queue::main().async([done] { done({}); });
        return;
    }
    struct Tally {
        std::mutex mutex;
        KeptCapturesJoin join;
        std::size_t left = 0;
    };
    auto tally = std::make_shared<Tally>();
    tally->left = items.size();
    for (const auto& item : items) {
        const std::string name = item.front().second.filename().string();
        addKeptItem(library, item, [item, name, tally, done](bool success, const std::optional<photos::PhotosError>& error) {
            for (const auto& [type, file] : item) releaseFileFromSave(file);
            if (success) {
                foundation::print("Kept capture joined the library: " + name);
            } else {
                foundation::print("Kept capture still kept (" + (error ? photos::describe(*error) : std::string()) +
                                  "): " + name);
            }
            std::lock_guard lock(tally->mutex);
            if (success) ++tally->join.joined;
            else
                tally->join.refused.push_back(item.front().second);
            if (--tally->left == 0 && done) dispatch::Queue::main().async([done, join = tally->join] { done(join); });
        });
    }
}

}  // namespace

void joinKeptCaptures(const std::shared_ptr<photos::PhotoLibrary>& library,
                      std::function<void(const KeptCapturesJoin&)> done) {
    // Nothing kept, or no library: no access is asked for.
    if (!library || library->openError() || keptCaptures().empty()) {
        if (done) dispatch::Queue::main().async([done] { done({}); });
        return;
    }
    withChangeAccess(
        library, [library, done] { joinWithAccess(library, done); },
        [done] {
            KeptCapturesJoin join;
            join.accessRefused = true;
            if (done) dispatch::Queue::main().async([done, join] { done(join); });
        });
}

void joinKeptCaptures(const std::shared_ptr<photos::PhotoLibrary>& library, std::function<void(int joined)> done) {
    joinKeptCaptures(library, [done](const KeptCapturesJoin& join) {
        if (done) done(join.joined);
    });
}

namespace {

// The item of the kept captures that holds `file`, among the files kept
// under its name; empty when it is not kept.
Resources keptItemHolding(const fs::path& file) {
    std::vector<fs::path> sameName;
    for (auto& kept : keptCaptures())
        if (kept.stem() == file.stem()) sameName.push_back(std::move(kept));
    for (auto& item : itemsOfOneCapture(sameName))
        if (std::any_of(item.begin(), item.end(), [&](const auto& resource) { return resource.second == file; }))
            return std::move(item);
    return {};
}

}  // namespace

bool isPartOfAnotherKeptItem(const fs::path& file) {
    const auto item = keptItemHolding(file);
    return !item.empty() && item.front().second != file;
}

void saveKeptCapture(const std::shared_ptr<photos::PhotoLibrary>& library, const fs::path& file,
                     std::function<void(KeptCaptureSave)> done) {
    auto end = [done](KeptCaptureSave outcome) { dispatch::Queue::main().async([done, outcome] { done(outcome); }); };
    // The item `file` heads: a photo with its RAW and its live movie, or a movie.
    Resources item = keptItemHolding(file);
    // The other files of the item, unless another save holds them.
    std::erase_if(item, [&](const auto& resource) { return resource.second != file && !claimFileForSave(resource.second); });
    if (item.empty()) item.emplace_back(isMovie(file) ? photos::ResourceType::video : photos::ResourceType::photo, file);
    auto releaseOthers = [item, file] {
        for (const auto& [type, other] : item)
            if (other != file) releaseFileFromSave(other);
    };
    withChangeAccess(
        library,
        [library, item, file, end, releaseOthers] {
            addKeptItem(library, item, [file, end, releaseOthers](bool success, const std::optional<photos::PhotosError>& error) {
                releaseOthers();
                if (success) {
                    foundation::print("Kept capture saved to the library: " + file.filename().string());
                    return end(KeptCaptureSave::saved);
                }
                foundation::error("Kept capture not saved (" + (error ? photos::describe(*error) : std::string()) +
                                  "): " + file.filename().string());
                end(KeptCaptureSave::refused);
            });
        },
        [end, releaseOthers] {
            releaseOthers();
            end(KeptCaptureSave::noAccess);
        });
}

}  // namespace quorin
