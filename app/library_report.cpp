/*
 * Lists as text the picture and movie files behind recent changes in the photo library. A caller
 * notes the latest change number before some work and passes it back afterwards; the log entries
 * since then give the assets, and each asset's resources give one line per file. The resource type
 * decides whether a file is read as a picture or as a movie. A file that cannot be read still gets
 * its line, with words in place of the details.
 */
#include "app/library_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>

#include "platform/imageio/auxiliary_image.h"
#include "platform/imageio/image_source.h"
#include "platform/media/asset.h"
#include "platform/photos/photo_library.h"

namespace quorin {

namespace {

std::string fileSize(std::uintmax_t bytes) {
    char text[32];
    // The unit changes at 1,048,576 bytes: 1,536 bytes print as "1.5 KB" and 1,048,576 as "1.0
    // MB", while one byte less rounds to "1024.0 KB".
    if (bytes < 1024 * 1024) std::snprintf(text, sizeof text, "%.1f KB", bytes / 1024.0);
    else std::snprintf(text, sizeof text, "%.1f MB", bytes / (1024.0 * 1024.0));
    return text;
}

std::string whole(double v) { return std::to_string(std::lround(v)); }

// "public.heic 4032 x 3024, with depth"
std::string pictureFormat(const std::filesystem::path& file) {
    auto source = imageio::ImageSource::createFromFile(file);
    if (!source) return "not a picture";
    std::string text = source->typeIdentifier();
    if (auto size = source->pixelSize()) text += " " + whole(size->width) + " x " + whole(size->height);
    auto auxiliary = source->auxiliaryTypes();
    if (!auxiliary.empty()) {
        text += ", with";
        for (auto type : auxiliary) text += std::string(" ") + imageio::auxiliaryTypeName(type);
    }
    return text;
}

// "h264 1920 x 1080 + aac, 3.0 s, 90 frames"
std::string movieFormat(const std::filesystem::path& file) {
    auto movie = media::Asset::make(file);
    if (movie->error()) return "not a movie";
    std::string text;
    std::int64_t frames = 0;
    for (const auto& track : movie->tracks()) {
        if (!text.empty()) text += " + ";
        text += track->codec.empty() ? std::string("unknown") : track->codec;
        if (track->mediaType == media::MediaType::video) {
            text += " " + whole(track->naturalSize.width) + " x " + whole(track->naturalSize.height);
            // The largest count among the video tracks, not their sum: tracks of 90 and 30 samples
            // give 90. Audio samples are left out, so a file with sound alone shows no frame
            // count.
            frames = std::max(frames, track->sampleCount);
        }
    }
    char duration[32];
    std::snprintf(duration, sizeof duration, ", %.1f s", movie->duration().seconds());
    text += duration;
    if (frames > 0) text += ", " + std::to_string(frames) + " frames";
    return text;
}

bool isPicture(photos::ResourceType type) {
    using T = photos::ResourceType;
    return type == T::photo || type == T::alternatePhoto || type == T::fullSizePhoto;
}

bool isMovie(photos::ResourceType type) {
    using T = photos::ResourceType;
    // Sound files count as movies here because the media reader, not the image reader, opens them.
    return type == T::video || type == T::fullSizeVideo || type == T::pairedVideo || type == T::audio;
}

}  // namespace

std::int64_t latestLibraryChange(photos::PhotoLibrary& library) {
    auto log = library.changeLog();
    // The last log entry is taken as the newest. An empty log gives 0.
    return log.empty() ? 0 : log.back().sequence;
}

std::vector<std::string> describeLibraryAdditions(photos::PhotoLibrary& library, std::int64_t sinceChange) {
    std::vector<std::string> lines{"Added to the library:"};
    std::vector<std::string> identifiers;
    std::set<std::string> seen;
    // An asset changed several times is listed once. Entries of a kind other than "delete" count,
    // so an edit to an older asset brings it into the list too.
    for (const auto& entry : library.changeLog(sinceChange))
        if (entry.kind != "delete" && seen.insert(entry.identifier).second) identifiers.push_back(entry.identifier);
    photos::FetchOptions options;
    // Hidden assets are asked for explicitly, so work that ended in one is reported as well.
    options.includeHiddenAssets = true;
    options.sort = photos::FetchOptions::Sort::creationDateAscending;
    auto assets = library.fetchAssets(identifiers, options);
    for (std::size_t i = 0; i < assets.count(); ++i) {
        auto asset = assets.object(i);
        for (const auto& resource : library.resources(asset)) {
            if (!isPicture(resource.type) && !isMovie(resource.type)) continue;  // edit records
            auto file = library.resourceFile(asset, resource.type);
            if (!file) continue;
            std::error_code error;
            // This form reports failure through `error` instead of throwing, so one missing file
            // does not end the report; its size reads "unreadable" and `bytes` is not used.
            auto bytes = std::filesystem::file_size(file->path, error);
            std::string format = isPicture(resource.type) ? pictureFormat(file->path) : movieFormat(file->path);
            lines.push_back(std::string("  ") + photos::resourceTypeName(resource.type) + "  " +
                            resource.originalFilename + "  " + (error ? "unreadable" : fileSize(bytes)) + "  " +
                            format + "  " + file->path.string());
        }
    }
    // Only the heading is there, so either no asset was found or none had a file to show.
    if (lines.size() == 1) lines.push_back("  nothing");
    return lines;
}

}  // namespace quorin
