#include "app/core/unfinished_work.h"

#include <algorithm>
#include <set>
#include <system_error>

#include "platform/foundation/console.h"
#include "platform/foundation/data.h"
#include "platform/foundation/data_folder.h"
#include "platform/foundation/file_names.h"
#include "platform/foundation/uuid.h"

namespace quorin {

namespace fs = std::filesystem;

namespace {

// A record is a few hundred bytes: anything far larger is not one.
constexpr std::uintmax_t largestRecord = 64 * 1024;
// What a whole write leaves before its rename: "<name>.<uuid>.tmp".
constexpr std::string_view temporaryExtension = ".tmp";

// The folder's regular files but those a write left under a temporary name.
std::vector<fs::path> recordFiles() {
    std::vector<fs::path> files;
    std::error_code error;
    for (fs::directory_iterator it(unfinishedWorkFolder(), error), end; !error && it != end; it.increment(error)) {
        std::error_code unreadable;
        if (it->path().extension() != temporaryExtension && it->is_regular_file(unreadable))
            files.push_back(it->path());
    }
    return files;
}

// The plain file names (of the documents or the temporary folder) the
// readable records give as their "outputs".
std::set<std::string> recordedOutputNames() {
    std::set<std::string> names;
    for (const auto& file : recordFiles()) {
        const auto fields = readSmallJsonObject(file);
        const auto* outputs = fields ? fields->find("outputs") : nullptr;
        if (!outputs || !outputs->isArray()) continue;
        for (const auto& output : outputs->items())
            if (output.isString() && foundation::isPlainFileName(output.asString())) names.insert(output.asString());
    }
    return names;
}

}  // namespace

std::vector<fs::path> unfinishedWorkOutputs() {
    std::vector<fs::path> found;
    for (const auto& name : recordedOutputNames())
        for (const auto& folder : {foundation::documentsFolder(), foundation::temporaryFolder()})
            found.push_back(folder / name);
    return found;
}

fs::path unfinishedWorkFolder() { return foundation::documentsFolder() / "Unfinished Exports"; }

std::optional<fs::path> writeUnfinishedWork(const foundation::Json& record, std::string_view extension) {
    const auto json = record.dump();
    const auto file = unfinishedWorkFolder() / (foundation::makeUUIDString() + std::string(extension));
    if (!json || !foundation::writeFileAtomically(file, foundation::dataFromString(*json))) {
        foundation::error("Unfinished work could not be written down at " + file.filename().string());
        return std::nullopt;
    }
    return file;
}

bool rewriteUnfinishedWork(const fs::path& file, const foundation::Json& record) {
    const auto json = record.dump();
    if (json && foundation::writeFileAtomically(file, foundation::dataFromString(*json))) return true;
    foundation::error("Unfinished work could not be written down at " + file.filename().string());
    return false;
}

std::vector<UnfinishedWorkRecord> unfinishedWork(std::string_view extension) {
    std::vector<std::pair<fs::file_time_type, UnfinishedWorkRecord>> found;
    std::error_code error;
    for (fs::directory_iterator it(unfinishedWorkFolder(), error), end; !error && it != end; it.increment(error)) {
        std::error_code unreadable;
        if (it->path().extension() != extension || !it->is_regular_file(unreadable)) continue;
        auto fields = readSmallJsonObject(it->path());
        if (!fields) {
            foundation::warning("Not a record of unfinished work: " + it->path().filename().string());
            continue;
        }
        found.emplace_back(it->last_write_time(unreadable), UnfinishedWorkRecord{it->path(), std::move(*fields)});
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second.file < b.second.file;
    });
    std::vector<UnfinishedWorkRecord> records;
    for (auto& [time, record] : found) records.push_back(std::move(record));
    return records;
}

std::optional<foundation::Json> readSmallJsonObject(const fs::path& file) {
    std::error_code error;
    const auto size = fs::file_size(file, error);
    if (error || size > largestRecord) return std::nullopt;
    auto bytes = foundation::readFile(file);
    if (!bytes) return std::nullopt;
    auto json = foundation::parseJson(std::string(bytes->begin(), bytes->end()));
    if (!json || !json->isObject()) return std::nullopt;
    return json;
}

void dropUnfinishedWork(const fs::path& file) {
    std::error_code error;
    fs::remove(file, error);
}

void tidyUnfinishedWork(const std::vector<UnfinishedWorkKind>& kinds) {
    std::vector<fs::path> files;
    std::error_code error;
    for (fs::directory_iterator it(unfinishedWorkFolder(), error), end; !error && it != end; it.increment(error))
        files.push_back(it->path());
    for (const auto& file : files) {
        if (file.extension() != temporaryExtension) continue;
        // "<uuid>.export.<uuid>.tmp": the record's own name without the write's suffix.
        const auto record = file.parent_path() / file.stem().stem();
        std::error_code renamed;
        if (record.has_extension() && readSmallJsonObject(file)) {
            fs::rename(file, record, renamed);
            if (!renamed) {
                foundation::print("Took the whole record " + record.filename().string() + " a kill left unrenamed");
                continue;
            }
        }
        foundation::warning("Removed the torn record " + file.filename().string());
        fs::remove(file, renamed);
    }
    // No record is of work running now (see the header): one that cannot be
    // read was left by an earlier run, and would be read at every launch.
    for (const auto& file : recordFiles()) {
        const auto kind = std::find_if(kinds.begin(), kinds.end(),
                                       [&](const auto& k) { return file.extension() == k.extension; });
        if (kind == kinds.end()) continue;  // of no kind this run knows: not ours to judge
        const auto fields = readSmallJsonObject(file);
        if (fields && (!kind->reads || kind->reads(*fields))) continue;
        std::error_code removed;
        fs::remove(file, removed);
        foundation::warning("Removed the unreadable record of unfinished work " + file.filename().string());
    }
    // Nothing of this run is written down yet: every file a record names was
    // left part-written by work the record does again.
    for (const auto& output : unfinishedWorkOutputs()) {
        std::error_code ignored;
        if (fs::remove(output, ignored))
            foundation::print("Removed " + output.filename().string() + ", written in part by unfinished work");
    }
}

}  // namespace quorin
