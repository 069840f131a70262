// Crash safety of the photo library: a child process runs the library's
// writer through a day's work (a photo, a RAW + JPEG pair, a movie moved in,
// a live photo, two edits of one photo, the repair of a damaged catalogue,
// a delete of several items) and is killed with SIGKILL at one chosen
// point inside it. The library is then opened again and must hold every
// item whose save was reported done, with all its files, name no missing
// file, and have lost no file that no saved change let go of. A new item
// with a file written whole when the writer died is a capture: it is taken
// back with every file of it that is whole, in the staging area or where it
// was to be moved from. A file cut short, or a moved-from path in the
// staged list that no longer names the file the change named, is not taken.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "platform/photos/staged_item_list.h"
#include "tests/platform/photos/photos_fixture.h"

namespace {

using namespace photos;
namespace fs = std::filesystem;
using photostest::env;

enum Step { photo = 1, rawPair, movie, livePhoto, edit, reEdit, repair, deleteSeveral, stepCount };

// The resources each created item carries.
const std::map<int, std::vector<ResourceType>> kCreated = {
    {photo, {ResourceType::photo}},
    {rawPair, {ResourceType::photo, ResourceType::alternatePhoto}},
    {movie, {ResourceType::video}},
    {livePhoto, {ResourceType::photo, ResourceType::pairedVideo}},
};

void say(int fd, const std::string& line) { (void)!::write(fd, line.data(), line.size()); }

std::shared_ptr<PhotoLibrary> openAuthorised(const fs::path& folder) {
    auto opened = PhotoLibrary::open(folder);
    if (!opened) return nullptr;
    (*opened)->setAuthorizationStatus(AuthorizationStatus::authorized);
    return *opened;
}

// The writer. After each step it reports "done <step> <item>" on the pipe;
// at the chosen occurrence of the chosen phase in the chosen step it
// reports "stop <step> <item in flight>" and waits for the parent's SIGKILL.
TEST(DISABLED_CrashChild, WritesUntilKilled) {
    fs::path folder = env("PHOTOS_CHILD_LIBRARY");
    fs::path incoming = folder.parent_path() / "incoming";
    const int stopStep = std::atoi(env("PHOTOS_CHILD_STEP"));
    const int stopPhase = std::atoi(env("PHOTOS_CHILD_PHASE"));
    const int stopOccurrence = std::atoi(env("PHOTOS_CHILD_OCCURRENCE"));
    const int fd = std::atoi(env("PHOTOS_CHILD_FD"));
    int step = 0, seen = 0;
    std::map<int, std::string> items;
    PhotoLibrary::setChangePhaseHookForTesting([&](ChangePhase p) {
        if (step != stopStep || static_cast<int>(p) != stopPhase || ++seen != stopOccurrence) return;
        say(fd, "stop " + std::to_string(step) + " " + items[step] + "\n");
        ::pause();
    });
    fs::create_directories(incoming);
    auto library = openAuthorised(folder);
    ASSERT_TRUE(library);
    auto create = [&](const std::function<void(AssetCreationRequest&)>& fill) {
        return library->performChangesAndWait([&](ChangeTransaction& t) {
            auto& r = t.creationRequestForAsset();
            fill(r);
            items[step] = r.identifier;
        });
    };
    auto moved = [&](const std::string& name) {
        ResourceCreationOptions options;
        options.shouldMoveFile = true;
        options.originalFilename = name;
        return options;
    };
    auto editPhoto = [&](int w) {
        ContentEditingOutput output(AssetPlaceholder{items[photo]});
        output.adjustmentData = AdjustmentData{"com.quorin.test", "1.0", foundation::dataFromString("{}")};
        photostest::writeFile(output.renderedContentURL(), photostest::jpeg(w, 12));
        auto asset = library->fetchAssets(std::vector<std::string>{items[photo]}).firstObject();
        return library->performChangesAndWait([&](ChangeTransaction& t) { t.changeRequest(asset).contentEditingOutput = output; });
    };
    for (step = photo; step < stepCount && step <= stopStep; ++step) {
        std::optional<PhotosError> error;
        switch (step) {
        case photo: error = create([](auto& r) { r.addResource(ResourceType::photo, photostest::jpeg(16, 12)); }); break;
        case rawPair:
            photostest::writeFile(incoming / "raw.dng", photostest::dng());
            error = create([&](auto& r) {
                r.addResource(ResourceType::photo, photostest::jpeg(16, 12));
                r.addResource(ResourceType::alternatePhoto, incoming / "raw.dng", moved("raw.dng"));
            });
            break;
        case movie:
            photostest::writeMovie(incoming / "movie.mov", "qt  ", 32, 18, 30, 2);
            error = create([&](auto& r) { r.addResource(ResourceType::video, incoming / "movie.mov", moved("movie.mov")); });
            break;
        case livePhoto:
            photostest::writeMovie(incoming / "live.mov", "qt  ", 32, 18, 30, 1.5);
            error = create([&](auto& r) {
                r.addResource(ResourceType::photo, photostest::jpeg(16, 12));
                r.addResource(ResourceType::pairedVideo, incoming / "live.mov", moved("live.mov"));
            });
            break;
        case edit: error = editPhoto(20); break;
        case reEdit: error = editPhoto(24); break;  // replaces the first edit's files
        case deleteSeveral: {
            auto doomed = library->fetchAssets(std::vector<std::string>{items[rawPair], items[movie], items[livePhoto]});
            std::vector<AssetRef> assets;
            for (std::size_t i = 0; i < doomed.count(); ++i) assets.push_back(doomed.object(i));
            error = library->performChangesAndWait([&](ChangeTransaction& t) { t.deleteAssets(assets); });
            break;
        }
        case repair: {
            library.reset();  // closed: the catalogue holds everything
            fs::path catalogue = folder / "Catalogue.sqlite";
            std::fstream f(catalogue, std::ios::in | std::ios::out | std::ios::binary);
            f.seekp(4096 + 100);
            std::string junk(static_cast<std::size_t>(fs::file_size(catalogue)) - 4096 - 200, '\x5a');
            f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
            f.close();
            library = openAuthorised(folder);
            ASSERT_TRUE(library);
            break;
        }
        }
        ASSERT_FALSE(error) << describe(*error);
        say(fd, "done " + std::to_string(step) + " " + items[step] + "\n");
    }
}

// What happens to the staging area after the kill, before the opening.
enum class Tamper {
    none,
    cutShort,        // the file just written is half its length, as a kill mid-write leaves it
    otherSource,     // the list's moved-from path names a copy of the file, not the file
    linkedSource,    // the list's moved-from path is a symbolic link to the file
    relativeSource,  // the list's moved-from path is relative
};

struct KillPoint {
    Step step;
    ChangePhase phase;
    int occurrence;
    Tamper tamper = Tamper::none;
};

std::string name(const KillPoint& k) {
    return "step " + std::to_string(k.step) + ", phase " + std::to_string(static_cast<int>(k.phase)) + " #" +
           std::to_string(k.occurrence) + ", tamper " + std::to_string(static_cast<int>(k.tamper));
}

// The staging folder of the item `id` a dead writer left.
fs::path stagedItemFolder(const fs::path& library, const std::string& id) {
    for (const auto& owner : fs::directory_iterator(library / "staging"))
        if (fs::is_directory(owner.path() / id)) return owner.path() / id;
    return {};
}

// Does to the staged item `id` what `tamper` says; `incoming` holds the
// files the writer moves in.
void tamperWith(const fs::path& library, const std::string& id, Tamper tamper, const fs::path& incoming) {
    const fs::path folder = stagedItemFolder(library, id);
    ASSERT_FALSE(folder.empty());
    if (tamper == Tamper::cutShort) {
        std::vector<fs::path> written;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().extension() == ".part") written.push_back(entry.path());
        ASSERT_EQ(written.size(), 1u);
        fs::resize_file(written[0], fs::file_size(written[0]) / 2);
        return;
    }
    auto listed = photos::detail::readStagedList(folder / "Staged");
    bool changed = false;
    for (auto& f : listed) {
        if (f.source.empty()) continue;
        const fs::path source(f.source), stand = incoming / ("stand-in" + source.extension().string());
        if (tamper == Tamper::otherSource) fs::copy_file(source, stand);
        if (tamper == Tamper::linkedSource) fs::create_symlink(source, stand);
        f.source = tamper == Tamper::relativeSource ? source.lexically_relative(fs::current_path()).string() : stand.string();
        changed = true;
    }
    ASSERT_TRUE(changed) << "no moved-from file listed";
    photostest::writeFile(folder / "Staged", photos::detail::stagedListData(listed));
}

std::set<std::string> filesUnder(const fs::path& folder) {
    std::set<std::string> found;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::end(it); it.increment(ec))
        if (it->is_regular_file(ec)) found.insert(it->path().lexically_relative(folder).generic_string());
    return found;
}

// The item a resource file belongs to, from its folder.
std::string itemOf(const std::string& relative) {
    const fs::path path(relative);
    std::vector<fs::path> parts(path.begin(), path.end());
    return parts.size() == 4 ? parts[2].string() : std::string();
}

TEST(CrashSafety, AWriterKilledAtAnyPointLosesNoSavedItemAndNoFile) {
    using P = ChangePhase;
    const KillPoint points[] = {
        {photo, P::fileWritten, 1},     {rawPair, P::fileWritten, 1},      {rawPair, P::fileWritten, 2},
        {movie, P::fileWritten, 1},     {livePhoto, P::fileWritten, 1},    {livePhoto, P::fileWritten, 2},
        {photo, P::fileStaged, 1},      {rawPair, P::fileStaged, 1},       {rawPair, P::fileStaged, 2},
        {livePhoto, P::fileStaged, 1},
        {photo, P::fileWritten, 1, Tamper::cutShort},           {rawPair, P::fileWritten, 1, Tamper::cutShort},
        {rawPair, P::fileStaged, 1, Tamper::otherSource},       {rawPair, P::fileStaged, 1, Tamper::linkedSource},
        {livePhoto, P::fileWritten, 1, Tamper::relativeSource},
        {photo, P::staged, 1},          {photo, P::committed, 1},          {photo, P::fileInPlace, 1},
        {rawPair, P::staged, 1},        {rawPair, P::committed, 1},        {rawPair, P::fileInPlace, 1},
        {rawPair, P::filesInPlace, 1},  {movie, P::staged, 1},             {movie, P::committed, 1},
        {movie, P::fileInPlace, 1},     {livePhoto, P::staged, 1},         {livePhoto, P::fileInPlace, 1},
        {livePhoto, P::fileInPlace, 2}, {edit, P::staged, 1},              {edit, P::committed, 1},
        {edit, P::fileInPlace, 1},      {reEdit, P::committed, 1},         {reEdit, P::fileRemoved, 1},
        {repair, P::catalogueSetAside, 1}, {repair, P::itemAdopted, 1}, {repair, P::itemAdopted, 3},
        {deleteSeveral, P::staged, 1},  {deleteSeveral, P::committed, 1},  {deleteSeveral, P::fileRemoved, 1},
        {deleteSeveral, P::fileRemoved, 3},
    };
    for (const auto& point : points) {
        SCOPED_TRACE(name(point));
        testsupport::TempFolder folder;
        fs::path library = folder.path() / "Library";
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        pid_t child = photostest::spawnChild(
            "DISABLED_CrashChild.WritesUntilKilled",
            {"PHOTOS_CHILD_LIBRARY=" + library.string(), "PHOTOS_CHILD_STEP=" + std::to_string(point.step),
             "PHOTOS_CHILD_PHASE=" + std::to_string(static_cast<int>(point.phase)),
             "PHOTOS_CHILD_OCCURRENCE=" + std::to_string(point.occurrence),
             "PHOTOS_CHILD_FD=" + std::to_string(pipeFds[1]), "TMPDIR=" + folder.path().string()});
        ASSERT_GT(child, 0);
        ::close(pipeFds[1]);
        std::map<int, std::string> done;  // step -> the item it created
        std::string inFlight;             // the item being created when the writer stopped
        bool stopped = false;
        {
            std::string line;
            char c;
            while (!stopped && ::read(pipeFds[0], &c, 1) == 1) {
                if (c != '\n') {
                    line += c;
                    continue;
                }
                std::istringstream words(line);
                std::string word, item;
                int step = 0;
                words >> word >> step >> item;
                if (word == "stop") {
                    stopped = true;
                    if (kCreated.count(step)) inFlight = item;
                } else {
                    done[step] = item;
                }
                line.clear();
            }
        }
        ::kill(child, SIGKILL);
        int status = photostest::waitFor(child);
        ::close(pipeFds[0]);
        ASSERT_TRUE(stopped) << "the writer never reached the kill point";
        EXPECT_TRUE(WIFSIGNALED(status));
        if (point.tamper != Tamper::none) tamperWith(library, inFlight, point.tamper, folder.path() / "incoming");

        const auto before = filesUnder(library / "resources");
        auto reopened = openAuthorised(library);
        ASSERT_TRUE(reopened);
        EXPECT_EQ(reopened->verifyConsistency(), std::vector<std::string>{});

        FetchOptions everything;
        everything.includeHiddenAssets = true;
        auto all = reopened->fetchAssets(everything);
        std::set<std::string> present;
        for (std::size_t i = 0; i < all.count(); ++i) {
            auto asset = all.object(i);
            present.insert(asset->localIdentifier);
            for (const auto& resource : reopened->resources(asset)) {
                auto file = reopened->resourceFile(asset, resource.type);
                EXPECT_TRUE(file && fs::exists(file->path)) << asset->localIdentifier;
            }
        }
        // The delete takes all but the first photo: done, they are gone;
        // killed midway, each is there whole or not at all.
        const bool deleted = done.count(deleteSeveral) > 0;
        const bool deleting = deleted || point.step == deleteSeveral;
        // Killed with a file of it written whole, the item in flight is taken
        // back too, whole: its other files are moved in from where they wait.
        // Its file cut short, it is not; a moved-from path that no longer
        // names the file listed leaves that file where it was.
        auto created = kCreated;
        const bool written = point.phase == P::staged || point.phase == P::fileStaged || point.phase == P::fileWritten;
        const bool sourceForged = point.tamper != Tamper::none && point.tamper != Tamper::cutShort;
        if (written && !inFlight.empty() && point.tamper != Tamper::cutShort) {
            done[point.step] = inFlight;
            if (sourceForged) created[point.step] = {ResourceType::photo};
        }
        if (point.tamper == Tamper::cutShort) {
            EXPECT_EQ(present.count(inFlight), 0u) << "an item was made of a file cut short";
        }
        if (sourceForged && present.count(inFlight)) {
            auto asset = reopened->fetchAssets(std::vector<std::string>{inFlight}, everything).firstObject();
            EXPECT_EQ(reopened->resources(asset).size(), 1u) << "a file was taken in through a forged path";
        }
        for (const auto& file : filesUnder(library / "staging"))
            EXPECT_FALSE(file.ends_with(".part")) << "left in staging: " << file;
        for (const auto& [step, types] : created) {
            if (!done.count(step)) continue;
            const std::string& id = done[step];
            const bool doomed = step != photo;
            if (doomed && deleted) {
                EXPECT_EQ(present.count(id), 0u) << "item of step " << step;
            }
            if (!(doomed && deleting)) {
                EXPECT_EQ(present.count(id), 1u) << "item of step " << step;
            }
            if (!present.count(id)) continue;
            auto asset = reopened->fetchAssets(std::vector<std::string>{id}, everything).firstObject();
            std::set<ResourceType> has;
            for (const auto& r : reopened->resources(asset)) has.insert(r.type);
            for (ResourceType t : types) EXPECT_TRUE(has.count(t)) << "item of step " << step << " lacks " << resourceTypeName(t);
        }
        if (done.count(edit) && present.count(done[photo])) {
            auto asset = reopened->fetchAssets(std::vector<std::string>{done[photo]}, everything).firstObject();
            auto rendered = reopened->resourceFile(asset, ResourceType::fullSizePhoto);
            ASSERT_TRUE(rendered);
            EXPECT_TRUE(reopened->resourceFile(asset, ResourceType::adjustmentData));
        }
        // A file present when the writer died is there still, unless a saved
        // change let go of it: an item deleted, or an edit replaced.
        const auto after = filesUnder(library / "resources");
        for (const auto& file : before) {
            if (after.count(file)) continue;
            std::string item = itemOf(file);
            bool itemGone = !present.count(item);
            bool replacedEdit = item == done[photo] && (fs::path(file).filename().string().starts_with("fullSizePhoto-") ||
                                                        fs::path(file).filename().string().starts_with("adjustmentData-"));
            EXPECT_TRUE(itemGone || replacedEdit) << "lost " << file;
        }
        // A file moved in is either still where it was or in the library.
        for (const auto& [step, file] : std::map<int, const char*>{{rawPair, "raw.dng"}, {movie, "movie.mov"}, {livePhoto, "live.mov"}}) {
            fs::path source = folder.path() / "incoming" / file;
            if (point.step == step && point.tamper != Tamper::none) {
                EXPECT_TRUE(fs::exists(source)) << file << " left where it was";
            }
            if (point.step < step || fs::exists(source)) continue;
            // By its item, or by its name while its save was under way.
            bool inLibrary = done.count(step) && present.count(done[step]);
            for (const auto& id : present)
                if (auto asset = reopened->fetchAssets(std::vector<std::string>{id}, everything).firstObject())
                    for (const auto& r : reopened->resources(asset)) inLibrary = inLibrary || r.originalFilename == file;
            EXPECT_TRUE(inLibrary || deleting) << file << " is neither where it was nor in the library";
        }
        // A repair keeps the damaged catalogue beside the new one.
        if (point.step == repair) {
            bool kept = false;
            for (const auto& entry : fs::directory_iterator(library))
                kept = kept || entry.path().filename().string().starts_with("Catalogue damaged ");
            EXPECT_TRUE(kept);
        }
    }
}

}  // namespace
