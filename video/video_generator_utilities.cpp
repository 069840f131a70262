// Editing of movie files through compositions and exports: joining movies,
// putting one file's sound under another's pictures, cutting a range.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <system_error>

#include "platform/foundation/console.h"
#include "platform/foundation/data_folder.h"
#include "platform/media/composition.h"
#include "video/video_generator.h"
#include "video/video_generator_run.h"

namespace fs = std::filesystem;

namespace quorin {

using Code = VideoGeneratorError::CustomError;
using pix::MediaTime;

namespace {

std::string lowered(std::string text) {
    // The `unsigned char` parameter matters: `std::tolower` is undefined for negative values,
    // which bytes above 127 become where `char` is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::optional<fs::path> documentsFolder() {
    const fs::path folder = foundation::documentsFolder();
    std::error_code ec;
    // A folder that can't be examined counts as missing, because the error code overload returns
    // false instead of throwing.
    if (!fs::is_directory(folder, ec)) return std::nullopt;
    return folder;
}

// Removes an old output; its error, when it is still there.
std::optional<media::Error> removeOldOutput(const fs::path& path) {
    std::error_code ec;
    if (!fs::exists(path, ec)) return std::nullopt;
    if (fs::remove(path, ec)) return std::nullopt;
    foundation::debug(ec.message());
    // The system's reason goes to the debug log only; the caller's error names just the file,
    // without its folder.
    return media::makeError(media::ErrorCode::fileExists, "Could not remove " + path.filename().string());
}

// The editing utilities write QuickTime movies laid out for streaming.
ExportRequest editedMovie(media::AssetRef asset, const VideoGeneratorSettings& s, fs::path output) {
    ExportRequest request(std::move(asset), s.exportPresetOverride, std::move(output));
    request.fileType = media::FileType::quickTimeMovie;
    request.optimizeForNetworkUse = true;
    return request;
}

media::Error noOutputURL() { return media::makeError(media::ErrorCode::invalidArgument, "No movie output URL"); }

}  // namespace

const std::vector<std::string>& VideoGenerator::movieExtensions() {
    // The entries must stay lower-case: `filterVideoURLs` compares them with lowered extensions,
    // and `reverseVideo` compares them with the extension as written.
    static const std::vector<std::string> extensions{"mov", "mp4", "m4v"};
    return extensions;
}

std::vector<fs::path> VideoGenerator::filterVideoURLs(const std::vector<fs::path>& urls,
                                                      const std::vector<std::string>& accepted) {
    std::vector<fs::path> kept;
    for (const auto& url : urls) {
        // Looks at the whole path, so a file inside a folder of that name is dropped as well.
        if (url.string().find(".DS_Store") != std::string::npos) continue;
        std::string extension = url.extension().string();
        if (!extension.empty()) extension.erase(0, 1);
        // Only the URL's side is lowered: "CLIP.MOV" matches an accepted "mov", but an accepted
        // "MOV" would match nothing.
        if (std::find(accepted.begin(), accepted.end(), lowered(extension)) != accepted.end()) kept.push_back(url);
    }
    // Order and duplicates are kept, so `mergeMovies` joins the files as listed and a file listed
    // twice appears twice.
    return kept;
}

// Joins the accepted movies end to end in one picture track and one sound track, then exports the
// composition. All exits go through the one completion object, and a failed insertion gives up the
// whole merge instead of skipping that movie.
void VideoGenerator::mergeMovies(const std::vector<fs::path>& movies, MovieCompletion completion) {
    auto done = std::make_shared<OnceCompletion>(std::move(completion));
    const VideoGeneratorSettings s = settings;
    const auto kept = filterVideoURLs(movies, movieExtensions());
    if (kept.empty()) return done->reportFailure(Code::kMissingVideoURLs);
    const auto folder = documentsFolder();
    if (!folder) return done->reportFailure(Code::kFailedToFetchDirectory);
    const fs::path output = *folder / (s.movieFileBaseName + ".m4v");
    if (auto error = removeOldOutput(output)) return done->reportFailure(*error);

    auto composition = media::MutableComposition::make();
    auto videoTrack = composition->addMutableTrack(pix::MediaType::video);
    auto soundTrack = composition->addMutableTrack(pix::MediaType::audio);
    // The place of the next movie in the composition, shared by both tracks so that pictures and
    // sound stay together.
    MediaTime at = MediaTime::make(0, 600);
    for (const auto& url : kept) {
        auto asset = media::Asset::make(url);
        auto video = asset->firstTrack(pix::MediaType::video);
        auto sound = asset->firstTrack(pix::MediaType::audio);
        const MediaTime length = asset->duration();
        // A movie without sound adds nothing, but the next one starts after it.
        if (video && sound) {
            const media::MediaTimeRange range{MediaTime::make(0, 600), length};
            auto error = videoTrack->insertTimeRange(range, *video, at);
            // The sound is tried only after its pictures went in, and is cut to the movie's length
            // so that it can't reach into the next one. A 10 s movie with 10.4 s of sound gives 10
            // s; with 9.5 s of sound, the last half second is silent.
            if (!error) error = soundTrack->insertTimeRange({range.start, sound->timeRange.duration < length
                                                                              ? sound->timeRange.duration
                                                                              : length},
                                                            *sound, at);
            if (error) return done->reportFailure(*error);
            videoTrack->setPreferredTransform(video->preferredTransform);
        }
        // Uses the asset's length, not that of the inserted sound: movies of 10, 4 and 6 s are
        // placed at 0, 10 and 14 s.
        at = at + length;
    }
    exportMovie(editedMovie(composition, s, output), done);
}

// Lays the first sound track of one file under the first picture track of another, both from time
// zero. The pictures set the length. A file without pictures is a failure, while one without sound
// still gives a movie, only a silent one.
void VideoGenerator::combineVideoAndAudio(const fs::path& videoURL, const fs::path& audioURL,
                                          MovieCompletion completion) {
    auto done = std::make_shared<OnceCompletion>(std::move(completion));
    const VideoGeneratorSettings s = settings;
    auto videoAsset = media::Asset::make(videoURL);
    auto audioAsset = media::Asset::make(audioURL);
    auto composition = media::MutableComposition::make();
    auto video = videoAsset->firstTrack(pix::MediaType::video);
    auto sound = audioAsset->firstTrack(pix::MediaType::audio);
    if (!video) return done->reportFailure(Code::kFailedToReadVideoTrack);
    auto videoTrack = composition->addMutableTrack(pix::MediaType::video);
    // Carries over the source's orientation, which inserting a time range doesn't set on the new
    // track.
    videoTrack->setPreferredTransform(video->preferredTransform);
    const media::MediaTimeRange range{MediaTime::zero(), video->timeRange.duration};
    if (auto error = videoTrack->insertTimeRange(range, *video, MediaTime::zero())) {
        foundation::error(error->description());
    } else if (sound) {
        auto soundTrack = composition->addMutableTrack(pix::MediaType::audio);
        // The shorter of the two: 8 s of pictures with 5 s of sound end in 3 s of silence, and of
        // 12 s of sound only the first 8 s are used.
        const MediaTime length = sound->timeRange.duration < range.duration ? sound->timeRange.duration
                                                                             : range.duration;
        if (auto soundError = soundTrack->insertTimeRange({MediaTime::zero(), length}, *sound, MediaTime::zero()))
            foundation::error(soundError->description());
    }
    if (!documentsFolder()) return done->reportFailure(Code::kFailedToFetchDirectory);
    if (!s.movieOutputURL) return done->reportFailure(noOutputURL());
    removeOldOutput(*s.movieOutputURL);
    exportMovie(editedMovie(composition, s, *s.movieOutputURL), done);
}

// Exports one range of a movie. No composition is needed, because the request carries the source
// asset itself together with the time range. A missing start means the beginning and a missing end
// means the end of the movie.
void VideoGenerator::splitVideo(const fs::path& movie, std::optional<double> start, std::optional<double> end,
                                MovieCompletion completion) {
    auto done = std::make_shared<OnceCompletion>(std::move(completion));
    const VideoGeneratorSettings s = settings;
    // Written as a negation so that NaN is refused too: a plain `*start < 0` is false for NaN and
    // would let it through.
    if (start && !(*start >= 0)) return done->reportFailure(Code::kFailedToReadStartTime);
    if (!documentsFolder()) return done->reportFailure(Code::kFailedToFetchDirectory);
    if (!s.movieOutputURL) return done->reportFailure(noOutputURL());
    auto asset = media::Asset::make(movie);
    // Asked before the duration is used, so a movie that can't be opened is reported with its own
    // error and not as an empty range.
    if (auto error = asset->error()) return done->reportFailure(*error);
    const MediaTime duration = asset->duration();
    // A time needs a positive timescale, so a duration without one is counted in 1/600 s.
    const std::int32_t timescale = duration.timescale > 0 ? duration.timescale : 600;
    // Puts the duration in the timescale that both ends of the range use, so they are compared and
    // subtracted in the same units.
    const MediaTime d = MediaTime::makeWithSeconds(duration.seconds(), timescale);
    removeOldOutput(*s.movieOutputURL);
    const MediaTime from = MediaTime::makeWithSeconds(start.value_or(0), timescale);
    // An infinite or NaN end is treated like a missing one and becomes the end of the movie.
    MediaTime to = end && std::isfinite(*end) ? MediaTime::makeWithSeconds(*end, timescale) : d;
    // An end past the movie is pulled back: for a 10 s movie, 4 to 15 becomes 4 to 10.
    if (to > d) to = d;
    // Also catches a start at or beyond the movie's end: starting at 12 s in a 10 s movie leaves
    // `to` at 10, before `from`.
    if (!(to > from))
        return done->reportFailure(media::makeError(media::ErrorCode::invalidArgument, "Empty time range"));
    ExportRequest request = editedMovie(asset, s, *s.movieOutputURL);
    // The range holds a start and a length, not an end: 4 to 10 s is stored as 4 and 6.
    request.timeRange = media::MediaTimeRange{from, to - from};
    exportMovie(request, done);
}

}  // namespace quorin
