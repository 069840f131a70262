// The sound merge: the silent movie's pictures and the sound files, one
// after the other, exported to the movie output.
#include <algorithm>
#include <system_error>

#include "platform/dispatch/queue.h"
#include "platform/foundation/console.h"
#include "platform/foundation/data_folder.h"
#include "platform/media/composition.h"
#include "platform/media/export_session.h"
#include "video/video_generator.h"
#include "video/video_generator_run.h"

namespace fs = std::filesystem;

namespace quorin {

using Code = VideoGeneratorError::CustomError;
using pix::MediaTime;
using pix::MediaTimeRange;

std::optional<std::string> VideoGenerator::exportPresetName(const std::optional<std::string>& override) {
    if (!override) return std::string(media::export_preset::highestQuality);
    std::string name = *override;
    static constexpr std::string_view prefix = "AVAssetExportPreset";
    // One leading prefix is dropped, so "AVAssetExportPresetHighestQuality" and "HighestQuality"
    // are looked up as the same name. The lookup is case-sensitive.
    if (name.starts_with(prefix)) name.erase(0, prefix.size());
    const auto presets = media::allExportPresets();
    if (std::find(presets.begin(), presets.end(), name) == presets.end()) return std::nullopt;
    return name;
}

// Builds a composition of one picture track and one sound track, then hands it to `exportMovie`
// from the main queue. Each failure goes to the run's completion and returns at once, so the
// export starts only when every insertion succeeded.
void VideoGenerator::mergeVideoWithAudio(const std::shared_ptr<Run>& run) {
    auto composition = media::MutableComposition::make();
    auto movie = media::Asset::make(run->scratch);
    auto movieTrack = movie->firstTrack(pix::MediaType::video);
    if (!movieTrack) {
        run->reportFailure(MovieFailure(Code::kFailedToReadVideoTrack));
        return;
    }
    auto videoTrack = composition->addMutableTrack(pix::MediaType::video);
    if (auto error = videoTrack->insertTimeRange({MediaTime::zero(), movie->duration()}, *movieTrack,
                                                 MediaTime::zero())) {
        run->reportFailure(MovieFailure(*error));
        return;
    }

    auto soundTrack = composition->addMutableTrack(pix::MediaType::audio);
    // Where the next sound begins in the composition; it starts at zero, together with the
    // pictures.
    MediaTime at = MediaTime::make(0, 1);
    const bool clipped = run->settings.maximumMovieLength.has_value();
    for (std::size_t k = 0; k < run->audioURLs.size(); ++k) {
        // A file without a prepared duration counts as 0 s, so a clipped run neither inserts it
        // nor moves on for it.
        const double d = k < run->audioDurations.size() ? run->audioDurations[k] : 0;
        auto sound = media::Asset::make(run->audioURLs[k]);
        // A clipped run takes the prepared duration at a timescale of 1, that is in whole seconds;
        // otherwise the file's full length counts.
        const MediaTime piece = clipped ? MediaTime::makeWithSeconds(d, 1) : sound->duration();
        auto source = sound->firstTrack(pix::MediaType::audio);
        if ((!clipped || d > 0) && source) {
            // A rounded duration may pass the file's end by a fraction of a second.
            const MediaTime available = source->timeRange.end();
            const MediaTime length = piece > available ? available : piece;
            if (auto error = soundTrack->insertTimeRange({MediaTime::zero(), length}, *source, at)) {
                run->reportFailure(MovieFailure(*error));
                return;
            }
        }
        // Moves on by the whole piece, even when less or nothing was inserted, so later sounds
        // keep their places. A 5 s piece from a track ending at 4.8 s inserts 4.8 s, and the next
        // sound still starts at 5 s.
        at = at + piece;
    }
    // Files without sound leave nothing to export on that track.
    if (soundTrack->segments().empty()) composition->removeTrack(soundTrack);

    if (!fs::is_directory(foundation::documentsFolder())) {
        run->reportFailure(MovieFailure(Code::kFailedToFetchDirectory));
        return;
    }
    // The captured pointers keep the run and the composition alive after this method has returned.
    dispatch::Queue::main().async([run, composition] {
        const auto output = run->settings.movieOutputURL;
        foundation::debug("videoUrl 2: " + (output ? output->string() : std::string()));
        foundation::debug("videoUrl 3: " + (output ? output->string() : std::string()));
        if (!output) {
            run->reportFailure(
                MovieFailure(media::makeError(media::ErrorCode::invalidArgument, "No movie output URL")));
            return;
        }
        std::error_code ec;
        // Clears the export's target. The error code overload does not throw, so the export goes
        // ahead whatever the removal's result.
        fs::remove(*output, ec);
        // The composition reads the scratch movie until the export ends.
        exportMovie(ExportRequest(composition, run->settings.exportPresetOverride, *output), run, [scratch = run->scratch] {
            std::error_code removeError;
            fs::remove(scratch, removeError);
        });
    });
}

}  // namespace quorin
