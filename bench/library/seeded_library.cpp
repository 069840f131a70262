#include "bench/library/seeded_library.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "bench/usable_cores.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/data_folder.h"
#include "platform/imageio/image_encoding.h"
#include "platform/media/asset_writer.h"
#include "platform/photos/change_requests.h"
#include "platform/photos/thumbnail_store.h"

namespace benchlibrary {

namespace fs = std::filesystem;

namespace {

// Bumped whenever what is built changes, so an older build is replaced.
constexpr const char* kRecipe = "library-bench-2";
// Bumped whenever the original files' content changes (their pictures,
// sizes, codecs or count): they are kept beside the library under this name
// and reused when the library is built again, since making them is most of
// a build's time.
constexpr const char* kOriginalsRecipe = "originals-1";
constexpr int kBatch = 250;
constexpr double kFirstDate = 1.7e9;

// A photo-like picture: smooth light with fine detail, so the files have
// a camera's size and decode cost (a flat picture decodes unrealistically fast).
imageio::Image photoPicture(int width, int height, int seed) {
    cv::Mat light(height / 32, width / 32, CV_8UC3);
    cv::RNG rng(static_cast<std::uint64_t>(seed) * 7919 + 11);
    rng.fill(light, cv::RNG::UNIFORM, 30, 230);
    cv::resize(light, light, cv::Size(width, height), 0, 0, cv::INTER_CUBIC);
    cv::Mat detail(height, width, CV_8UC3);
    rng.fill(detail, cv::RNG::NORMAL, 0, 6);
    cv::Mat rgb;
    cv::add(light, detail, rgb, cv::noArray(), CV_8UC3);
    // Held upright: stored landscape, turned by the orientation tag.
    return *imageio::Image::fromPixels(width, height, imageio::PixelLayout::rgbOpaque, rgb.data, rgb.step, 1,
                                       imageio::Orientation::right);
}

bool writeFile(const fs::path& path, const foundation::Data& data) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(out);
}

// Moving bands and a checker, so every frame costs the encoder something.
pix::PixelBufferRef movieFrame(int index) {
    constexpr int w = 1920, h = 1080;
    auto frame = pix::PixelBuffer::create(w, h, pix::PixelFormat::bgra32);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = frame->row(y);
        for (int x = 0; x < w; ++x) {
            int band = (x + y + 4 * index) & 255;
            int checker = (((x + index) >> 5) ^ (y >> 5)) & 1 ? 50 : 0;
            row[4 * x + 0] = static_cast<std::uint8_t>(band);
            row[4 * x + 1] = static_cast<std::uint8_t>((band * 3 + checker) & 255);
            row[4 * x + 2] = static_cast<std::uint8_t>((x * 255 / w + checker) & 255);
            row[4 * x + 3] = 255;
        }
    }
    return frame;
}

struct Originals {
    std::vector<fs::path> jpeg, heif, movies, liveMovies;
    bool reused = false;  // kept from an earlier build
};

// Runs body(0) ... body(count - 1) on as many threads as the process has
// cores, each taking the next index; returns when all are done.
void inParallel(int count, const std::function<void(int)>& body) {
    std::atomic<int> next{0};
    std::vector<std::thread> threads;
    const int workers = std::min<int>(count, static_cast<int>(benchsupport::usableCores()));
    for (int t = 0; t < workers; ++t)
        threads.emplace_back([&] {
            for (int i = next++; i < count; i = next++) body(i);
        });
    for (auto& thread : threads) thread.join();
}

// The files every asset's are links of, made side by side: each is a 12
// MP encode or a movie, a minute or more each under load. A folder that
// holds a finished set (its marker written last) is taken as it is.
Originals makeOriginals(const fs::path& folder) {
    Originals o;
    const fs::path marker = folder / "complete";
    std::string made;
    std::ifstream(marker) >> made;
    for (int k = 0; k < 4; ++k) o.jpeg.push_back(folder / ("camera" + std::to_string(k) + ".jpg"));
    for (int k = 0; k < 2; ++k) {
        o.heif.push_back(folder / ("camera" + std::to_string(k) + ".heic"));
        o.movies.push_back(folder / ("clip" + std::to_string(k) + ".mov"));
        o.liveMovies.push_back(folder / ("live" + std::to_string(k) + ".mov"));
    }
    bool reuse = made == kOriginalsRecipe;
    for (const auto* kind : {&o.jpeg, &o.heif, &o.movies, &o.liveMovies})
        for (const auto& file : *kind) reuse = reuse && fs::is_regular_file(file);
    o.reused = reuse;
    if (reuse) return o;
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder);
    // The longest first (the HEIF encodes, then the movies), so none starts last.
    std::vector<std::function<bool()>> makers;
    for (int k = 0; k < 2; ++k) {
        makers.push_back([&o, k] {
            auto data = imageio::encodeImage(photoPicture(4032, 3024, 10 + k), imageio::ImageFormat::heif,
                                             {{"Orientation", std::int64_t{6}}});
            return data && writeFile(o.heif[k], *data);
        });
        makers.push_back([&o, k] { return writeCameraMovie(o.movies[k], 4 + k, 30); });
        makers.push_back([&o, k] { return writeCameraMovie(o.liveMovies[k], 1.5, 30); });
    }
    for (int k = 0; k < 4; ++k)
        makers.push_back([&o, k] { return writeFile(o.jpeg[k], *imageio::jpegData(photoPicture(4032, 3024, k), 0.9)); });
    std::vector<char> done(makers.size(), 0);
    inParallel(static_cast<int>(makers.size()), [&](int i) { done[std::size_t(i)] = makers[std::size_t(i)](); });
    if (std::find(done.begin(), done.end(), 0) != done.end()) {
        std::printf("cannot build the library: an original file was not made\n");
        return {};
    }
    std::ofstream(marker) << kOriginalsRecipe;
    return o;
}

// A hard link of `original` in `staging`, for the library to take over.
fs::path linkOf(const fs::path& original, const fs::path& staging, int index) {
    auto link = staging / (std::to_string(index) + original.extension().string());
    std::error_code error;
    fs::create_hard_link(original, link, error);
    if (error) fs::copy_file(original, link, fs::copy_options::overwrite_existing);
    return link;
}

// Asset `index` (0 the oldest): 45% JPEG, 25% HEIF, 15% Live Photos, 15%
// movies, by its place, so every screen shows the same mix. Its files are
// those of asset index % kPattern, which stands for it (the counts of
// originals divide kPattern).
constexpr int kPattern = 20;

// Adds asset `index`; its local identifier.
std::string addAsset(photos::ChangeTransaction& t, const Originals& o, const fs::path& staging, int index) {
    photos::ResourceCreationOptions moved;
    moved.shouldMoveFile = true;
    const int kind = index % 20;
    photos::AssetCreationRequest* request = nullptr;
    if (kind < 9) {
        request = &t.creationRequestForAsset();
        request->addResource(photos::ResourceType::photo, linkOf(o.jpeg[index % o.jpeg.size()], staging, index), moved);
    } else if (kind < 14) {
        request = &t.creationRequestForAsset();
        request->addResource(photos::ResourceType::photo, linkOf(o.heif[index % o.heif.size()], staging, index), moved);
    } else if (kind < 17) {
        request = &t.creationRequestForAsset();
        request->addResource(photos::ResourceType::photo, linkOf(o.heif[index % o.heif.size()], staging, index), moved);
        request->addResource(photos::ResourceType::pairedVideo,
                             linkOf(o.liveMovies[index % o.liveMovies.size()], staging, -index - 1), moved);
    } else {
        request = &t.creationRequestForAsset();
        request->addResource(photos::ResourceType::video, linkOf(o.movies[index % o.movies.size()], staging, index), moved);
    }
    request->creationDate = kFirstDate + index * 60.0;
    return request->identifier;
}

// The small picture the library made of a pattern asset, as it stores one
// for each asset just like it.
struct SmallPicture {
    imageio::Image picture;
    imageio::Size shown;
    std::int64_t version = 0;
};

std::optional<SmallPicture> smallPictureOf(const fs::path& library, const photos::AssetRef& asset) {
    if (!asset) return std::nullopt;
    constexpr double side = photos::detail::kStoredPictureSide;
    auto picture = photos::detail::storedPicture(library, *asset, photos::ContentVersion::current, {side, side},
                                                 photos::ContentMode::aspectFit);
    if (!picture) return std::nullopt;
    return SmallPicture{*picture, {double(asset->pixelWidth), double(asset->pixelHeight)}, asset->version};
}

double secondsSince(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

bool build(const fs::path& data) {
    const auto start = std::chrono::steady_clock::now();
    fs::remove_all(data);
    fs::create_directories(data);
    foundation::setDataFolder(data);
    std::printf("building the benchmark library of %d assets (once)...\n", kAssets);
    std::fflush(stdout);
    const Originals originals = makeOriginals(data.parent_path() / (data.filename().string() + "-originals"));
    if (originals.jpeg.empty()) return false;
    const double originalsSeconds = secondsSince(start);
    auto library = photos::PhotoLibrary::shared();
    library->setAuthorizationStatus(photos::AuthorizationStatus::authorized);
    const fs::path staging = data / "staging";
    fs::create_directories(staging);
    // The pattern's assets first, whose small pictures the library makes
    // itself in the background from their files.
    std::vector<std::string> pattern;
    auto error = library->performChangesAndWait([&](photos::ChangeTransaction& t) {
        for (int index = 0; index < kPattern; ++index) pattern.push_back(addAsset(t, originals, staging, index));
    });
    if (!error && !dispatch::settle(600)) return false;
    // Every later asset has the files of a pattern asset, so its small
    // picture is that one's: stored with it as it is added, the library
    // finds it there and decodes none of the 12 MP photos and movies again.
    std::vector<SmallPicture> pictures;
    for (const auto& id : pattern)
        if (auto small = smallPictureOf(library->folder(), library->fetchAssets(std::vector<std::string>{id}).firstObject()))
            pictures.push_back(*small);
    if (!error && pictures.size() != pattern.size()) {
        std::printf("cannot build the library: a pattern asset has no small picture\n");
        return false;
    }
    for (int from = kPattern; !error && from < kAssets; from += kBatch) {
        error = library->performChangesAndWait([&](photos::ChangeTransaction& t) {
            const int count = std::min(kAssets, from + kBatch) - from;
            std::vector<std::string> added;
            for (int index = from; index < from + count; ++index) added.push_back(addAsset(t, originals, staging, index));
            // Each small picture is encoded and written on its own: side by side.
            inParallel(count, [&](int i) {
                const SmallPicture& small = pictures[static_cast<std::size_t>((from + i) % kPattern)];
                photos::Asset asset;
                asset.localIdentifier = added[static_cast<std::size_t>(i)];
                asset.version = small.version;
                photos::detail::storePicture(library->folder(), asset, photos::ContentVersion::current, small.shown,
                                             small.picture);
            });
        });
    }
    if (error) {
        std::printf("cannot build the library: %s\n", error->message.c_str());
        return false;
    }
    fs::remove_all(staging);
    const double addedSeconds = secondsSince(start);
    // The library looks at what was added in the background.
    std::printf("waiting for the library's small pictures of its assets...\n");
    std::fflush(stdout);
    if (!dispatch::settle(7200)) return false;
    const double total = secondsSince(start);
    std::printf("built the benchmark library in %.1f s (its original files %.1f s, %s; the %d items added %.1f s, "
                "the library's background work after %.1f s); goal (under 60 s): %s\n",
                total, originalsSeconds, originals.reused ? "kept from an earlier build" : "made", kAssets,
                addedSeconds - originalsSeconds, total - addedSeconds, total < 60 ? "met" : "not met");
    std::ofstream(data / "complete") << kRecipe;
    return true;
}

}  // namespace

bool writeCameraMovie(const fs::path& file, double seconds, int fps) {
    auto made = media::AssetWriter::make(file, media::FileType::quickTimeMovie);
    if (!made) return false;
    auto writer = *made;
    auto settings = media::VideoSettings::make(media::VideoCodec::h264, 1920, 1080);
    settings.expectedFrameRate = fps;
    settings.averageBitRate = fps > 60 ? 40'000'000 : 12'000'000;  // what a phone records at
    auto video = media::AssetWriterInput::video(settings);
    media::AudioSettings soundSettings;
    auto sound = media::AssetWriterInput::audio(soundSettings);
    writer->add(video);
    writer->add(sound);
    auto adaptor = media::PixelBufferAdaptor::make(video);
    if (!writer->startWriting()) return false;
    writer->startSession(pix::MediaTime::zero());
    const int frames = static_cast<int>(std::lround(seconds * fps));
    const int rate = 44100;
    std::int64_t soundDone = 0;
    for (int i = 0; i < frames; ++i) {
        while (!video->isReadyForMoreMediaData()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        adaptor->append(movieFrame(i), pix::MediaTime::make(i, fps));
        // The sound up to the end of this frame: a gliding tone.
        const std::int64_t until = static_cast<std::int64_t>(i + 1) * rate / fps;
        pix::AudioSamples samples;
        samples.sampleRate = rate;
        samples.channelCount = 1;
        for (std::int64_t s = soundDone; s < until; ++s)
            samples.interleaved.push_back(static_cast<float>(0.2 * std::sin(2 * M_PI * (220 + s / 400.0) * s / rate)));
        pix::SampleTiming timing;
        timing.presentationTimeStamp = pix::MediaTime::make(soundDone, rate);
        soundDone = until;
        while (!sound->isReadyForMoreMediaData()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        sound->append(pix::SampleBuffer::audio(std::move(samples), timing));
    }
    video->markAsFinished();
    sound->markAsFinished();
    std::promise<void> done;
    writer->finishWriting([&] { done.set_value(); });
    done.get_future().wait();
    return writer->status() == media::WriterStatus::completed;
}

namespace {

// Takes away what a run added and could not remove (a run cut short
// leaves its slow-motion clip or an insert behind): every asset outside
// the seeded dates.
bool trimToSeed(photos::PhotoLibrary& library) {
    const double lastDate = kFirstDate + (kAssets - 1) * 60.0;
    std::vector<photos::AssetRef> added;
    for (const auto& asset : library.fetchAssets())
        if (!asset->creationDate || *asset->creationDate < kFirstDate || *asset->creationDate > lastDate)
            added.push_back(asset);
    if (added.empty()) return true;
    std::printf("removing %zu assets an earlier run left in the benchmark library\n", added.size());
    return !library.performChangesAndWait([&](photos::ChangeTransaction& t) { t.deleteAssets(added); });
}

}  // namespace

SmallPicturesAside::SmallPicturesAside(const fs::path& library) : library_(library) {
    std::error_code ec;
    fs::rename(library_ / "Thumbnails", library_ / "Thumbnails.aside", ec);
}

SmallPicturesAside::~SmallPicturesAside() { restore(library_); }

void SmallPicturesAside::restore(const fs::path& library) {
    std::error_code ec;
    if (!fs::exists(library / "Thumbnails.aside", ec)) return;
    fs::remove_all(library / "Thumbnails", ec);
    fs::rename(library / "Thumbnails.aside", library / "Thumbnails", ec);
}

std::shared_ptr<photos::PhotoLibrary> seededLibrary() {
    const fs::path data = QUORIN_BENCH_LIBRARY_FOLDER;
    std::string recipe;
    std::ifstream(data / "complete") >> recipe;
    if (recipe != kRecipe && !build(data)) return nullptr;
    foundation::setDataFolder(data);
    auto library = photos::PhotoLibrary::shared();
    library->setAuthorizationStatus(photos::AuthorizationStatus::authorized);
    SmallPicturesAside::restore(library->folder());  // a run cut short left them aside
    static const bool trimmed = trimToSeed(*library);
    if (!trimmed || library->fetchAssets().count() != std::size_t(kAssets)) {
        std::printf("the benchmark library does not hold its %d assets; remove %s to build it again\n", kAssets,
                    data.c_str());
        return nullptr;
    }
    return library;
}

}  // namespace benchlibrary
