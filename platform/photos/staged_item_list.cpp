/*
 * Writes and reads the property list that describes a new item's files, and decides whether a file
 * on disk still matches its entry. plannedStagedFile measures a file, stagedListData writes the
 * entries and readStagedList brings them back; the two whole-file checks then compare size, kind
 * and, for an outside file, identity. Names and kinds are checked while the list is read, but a
 * source path only when it is about to be used. An empty name or source and a size of -1 mean that
 * the value is not known.
 */
#include "platform/photos/staged_item_list.h"

#include <sys/stat.h>

#include "platform/foundation/file_names.h"
#include "platform/foundation/plist.h"
#include "platform/photos/library_files.h"
#include "platform/photos/resource_inspection.h"

namespace photos::detail {

namespace fs = std::filesystem;
using foundation::isPlainFileName;

namespace {

constexpr const char* kName = "name";
constexpr const char* kType = "type";
constexpr const char* kSize = "size";
constexpr const char* kSource = "source";
constexpr const char* kDevice = "device";
constexpr const char* kInode = "inode";

// Compares with the known types instead of casting, so a number read from disk never becomes a
// type outside this list. A type left out here is dropped when a list is read.
std::optional<ResourceType> resourceType(std::int64_t raw) {
    for (ResourceType t : {ResourceType::photo, ResourceType::video, ResourceType::audio, ResourceType::alternatePhoto,
                           ResourceType::fullSizePhoto, ResourceType::fullSizeVideo, ResourceType::pairedVideo})
        if (static_cast<std::int64_t>(t) == raw) return t;
    return std::nullopt;
}

// The fallback serves both for a missing key and for a value that is not an integer.
std::int64_t integer(const foundation::PlistDict& dict, const char* key, std::int64_t fallback) {
    auto found = dict.find(key);
    const auto* value = found == dict.end() ? nullptr : found->second.get<std::int64_t>();
    return value ? *value : fallback;
}

std::string text(const foundation::PlistDict& dict, const char* key) {
    auto found = dict.find(key);
    const auto* value = found == dict.end() ? nullptr : found->second.get<std::string>();
    return value ? *value : std::string();
}

// The extension comes from what inspect finds in the file, not from the file's name.
std::optional<std::string> extensionIfKind(const fs::path& file, ResourceType type) {
    auto content = inspect(file, type);
    if (!content) return std::nullopt;
    return content->extension;
}

}  // namespace

foundation::Data stagedListData(const std::vector<StagedFile>& files) {
    foundation::PlistDict list;
    for (const auto& f : files) {
        foundation::PlistDict entry{{kType, static_cast<std::int64_t>(f.type)}, {kSize, f.size}};
        // Unknown values are left out, and reading turns their absence back into empty ones.
        if (!f.name.empty()) entry[kName] = f.name;
        if (!f.source.empty()) {
            entry[kSource] = f.source;
            entry[kDevice] = f.sourceDevice;
            entry[kInode] = f.sourceInode;
        }
        // Staged names must differ within a list: a second entry with the same name replaces the
        // first.
        list[f.stagedName] = std::move(entry);
    }
    return foundation::xmlPlist(foundation::PlistValue(std::move(list)));
}

std::vector<StagedFile> readStagedList(const fs::path& path) {
    std::vector<StagedFile> files;
    auto parsed = foundation::readPlistFile(path);
    const auto* list = parsed ? parsed->get<foundation::PlistDict>() : nullptr;
    // A list that is missing or cannot be read gives the same empty result as one with no entries.
    if (!list) return files;
    for (const auto& [key, value] : *list) {
        if (!isPlainFileName(key)) continue;
        StagedFile f;
        f.stagedName = key;
        if (const auto* source = value.get<std::string>()) {
            // Size and identity are unknown in this form, so the size stays -1 and neither
            // whole-file check accepts the entry.
            f.name = key;  // the older form lists named files only
            f.source = *source;
        } else if (const auto* entry = value.get<foundation::PlistDict>()) {
            auto type = resourceType(integer(*entry, kType, 0));
            if (!type) continue;
            f.type = *type;
            f.name = text(*entry, kName);
            if (!f.name.empty() && !isPlainFileName(f.name)) continue;
            f.size = integer(*entry, kSize, -1);
            f.source = text(*entry, kSource);
            f.sourceDevice = integer(*entry, kDevice, 0);
            f.sourceInode = integer(*entry, kInode, 0);
        } else {
            continue;
        }
        files.push_back(std::move(f));
    }
    return files;
}

StagedFile plannedStagedFile(std::string stagedName, ResourceType type, const fs::path& file, bool moved) {
    StagedFile f;
    f.stagedName = std::move(stagedName);
    f.type = type;
    struct stat st {};
    // A file that cannot be examined still gets an entry, with its size unknown and no source.
    if (::stat(file.c_str(), &st) != 0) return f;
    f.size = static_cast<std::int64_t>(st.st_size);
    if (!moved) return f;
    std::error_code ec;
    // The path is stored absolute and normalized because wholeSourceExtension refuses other forms:
    // "/in/x/../a.jpg" is kept as "/in/a.jpg".
    f.source = fs::absolute(file, ec).lexically_normal().string();
    f.sourceDevice = static_cast<std::int64_t>(st.st_dev);
    f.sourceInode = static_cast<std::int64_t>(st.st_ino);
    return f;
}

std::optional<std::string> wholeFileExtension(const fs::path& file, const StagedFile& listed) {
    struct stat st {};
    // The cheap tests come before the file is opened and parsed. lstat does not follow links, so a
    // link fails as not being a regular file.
    if (listed.size < 0 || ::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::int64_t>(st.st_size) != listed.size)
        return std::nullopt;
    return extensionIfKind(file, listed.type);
}

std::optional<std::string> wholeSourceExtension(const StagedFile& listed, const fs::path& library) {
    const fs::path source(listed.source);
    // Absolute and plain: no "." or ".." to lead it elsewhere.
    if (listed.source.empty() || !source.is_absolute() || source.lexically_normal() != source) return std::nullopt;
    // Never a file of the library itself: a change copies those.
    std::error_code ec;
    const auto inLibrary = source.lexically_relative(fs::absolute(library, ec).lexically_normal());
    // With the library at /p/lib, /p/lib/a.jpg gives "a.jpg" and is refused, while /p/in/a.jpg
    // gives "../in/a.jpg" and goes on.
    if (!inLibrary.empty() && *inLibrary.begin() != "..") return std::nullopt;
    struct stat st {};
    // A different file put at the same path has another inode or device and is refused, even if
    // its size agrees.
    if (::lstat(source.c_str(), &st) != 0 || static_cast<std::int64_t>(st.st_dev) != listed.sourceDevice ||
        static_cast<std::int64_t>(st.st_ino) != listed.sourceInode)
        return std::nullopt;
    return wholeFileExtension(source, listed);
}

}  // namespace photos::detail
