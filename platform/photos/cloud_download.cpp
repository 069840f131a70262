#include "platform/photos/cloud_download.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dispatch/queue.h"
#include "platform/foundation/data_folder.h"
#include "platform/photos/photo_library.h"

namespace photos::detail {

namespace fs = std::filesystem;

namespace {

std::atomic<std::uint64_t> nextDownload{0};

dispatch::Queue& downloadQueue() {
    static auto* queue = new dispatch::Queue("photos downloads");  // lives for the process
    return *queue;
}

struct Part {
    fs::path target;
    fs::path partial;
    std::uintmax_t size = 0;
};

// One download's state, touched only on the download queue (or the calling
// thread when the chunks run at once) until `ended`.
struct Transfer {
    std::vector<Part> parts;
    std::size_t part = 0;
    std::uintmax_t done = 0;      // bytes of the current part copied
    std::uintmax_t received = 0;  // bytes of all parts
    std::uintmax_t total = 0;
    std::size_t chunk = 1;
    std::ifstream in;
    std::ofstream out;

    std::mutex mutex;
    std::condition_variable ended;
    std::optional<CloudDownload> result;

    void removePartials() {
        in.close();
        out.close();
        std::error_code ec;
        for (const auto& p : parts) fs::remove(p.partial, ec);
    }
    // Copies the next chunk, across the end of a file into the next; false
    // when the copy failed.
    bool copyChunk() {
        std::uintmax_t wanted = chunk;
        while (wanted > 0 && !finished()) {
            Part& p = parts[part];
            if (!in.is_open()) {
                in.open(p.target, std::ios::binary);
                out.open(p.partial, std::ios::binary | std::ios::trunc);
                if (!in || !out) return false;
            }
            const auto length = std::min<std::uintmax_t>(wanted, p.size - done);
            std::vector<char> bytes(length);
            in.read(bytes.data(), std::streamsize(length));
            out.write(bytes.data(), in.gcount());
            if (!in || !out) return false;
            done += length;
            received += length;
            wanted -= length;
            if (done == p.size) {
                in.close();
                out.close();
                if (!out) return false;
                ++part;
                done = 0;
            }
        }
        return true;
    }
    bool finished() const { return part == parts.size(); }
};

// Runs `step` a chunk's time from now, and again after that while it asks to.
void scheduleStep(std::shared_ptr<std::function<bool()>> step) {
    downloadQueue().asyncAfter(kCloudChunkSeconds, [step] {
        if ((*step)()) scheduleStep(step);
    });
}

CloudDownload failure(std::string message) {
    return {DownloadOutcome::failed, PhotosError{ErrorCode::fileError, std::move(message)}};
}

}  // namespace

CloudDownload downloadFromCloud(PhotoLibrary& library, const AssetRef& asset,
                                const std::function<void(double)>& progress, const std::function<bool()>& stop) {
    if (!asset) return {DownloadOutcome::failed, PhotosError{ErrorCode::notFound, "no asset"}};
    auto transfer = std::make_shared<Transfer>();
    // Outside the library folder, whose every file must belong to an item.
    const fs::path partials = foundation::temporaryFolder() / "Cloud downloads";
    std::error_code ec;
    fs::create_directories(partials, ec);
    for (const auto& resource : library.resources(asset)) {
        auto file = library.resourceFile(asset, resource.type);
        if (!file) continue;
        // Named for this download alone: two requests may fetch one item at once.
        const auto download = nextDownload.fetch_add(1);
        Part part{file->path, partials / (asset->localIdentifier + "-" + std::to_string(download) + ".partial")};
        part.size = fs::file_size(file->path, ec);
        if (ec) return failure("a file of the item cannot be read");
        transfer->total += part.size;
        transfer->parts.push_back(std::move(part));
    }
    transfer->chunk = std::max<std::size_t>(1, std::min<std::size_t>(kCloudChunkBytes, (transfer->total + 3) / 4));

    const std::string identifier = asset->localIdentifier;
    // Off the main thread the caller waits for the clock, which is not work
    // in progress (see below) until the download's end makes it so again.
    const bool onClock = !dispatch::isMainThread();
    // One step: stop, copy a chunk and report it, or put the files in place.
    auto finish = [transfer, onClock](CloudDownload result) {
        // Counted again before the caller wakes: a run that settles never
        // sees a moment between the last chunk and the answer with nothing
        // in progress.
        if (onClock) dispatch::outsideWorkQueued();
        std::lock_guard lock(transfer->mutex);
        transfer->result = std::move(result);
        transfer->ended.notify_all();
    };
    auto step = [transfer, &library, identifier, progress, stop, finish]() -> bool {
        if (stop && stop()) {
            transfer->removePartials();
            finish({DownloadOutcome::cancelled, PhotosError{ErrorCode::userCancelled, "the download was cancelled"}});
            return false;
        }
        if (!transfer->finished()) {
            if (!transfer->copyChunk()) {
                transfer->removePartials();
                finish(failure("the download could not be written"));
                return false;
            }
            if (progress)
                progress(transfer->total ? double(transfer->received) / double(transfer->total) : 1.0);
            if (!transfer->finished()) return true;
        }
        for (const auto& p : transfer->parts) {
            std::error_code renameError;
            fs::rename(p.partial, p.target, renameError);
            // Another file system: copied over instead.
            if (renameError && fs::copy_file(p.partial, p.target, fs::copy_options::overwrite_existing, renameError))
                fs::remove(p.partial, renameError);
            if (renameError) {
                transfer->removePartials();
                finish(failure("the download could not be put in place"));
                return false;
            }
        }
        library.markDownloaded(identifier);
        finish({DownloadOutcome::downloaded, std::nullopt});
        return false;
    };

    if (!onClock) {
        while (step()) {
        }
        return *transfer->result;
    }
    scheduleStep(std::make_shared<std::function<bool()>>(std::move(step)));
    // Waiting for the clock is not work in progress: a run that settles its
    // untimed work does not wait for it (the clock's entries are timed).
    dispatch::outsideWorkFinished();
    std::unique_lock lock(transfer->mutex);
    transfer->ended.wait(lock, [&] { return transfer->result.has_value(); });
    return *transfer->result;
}

}  // namespace photos::detail
