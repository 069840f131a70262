// The export step shared by the sound merge and the editing utilities.
#include <system_error>

#include "platform/foundation/console.h"
#include "platform/media/export_session.h"
#include "video/video_generator_run.h"

namespace quorin {

using Code = VideoGeneratorError::CustomError;

// Exports the request's asset to its output and reports through `done`. `afterwards`, when given,
// runs once on either path and before the report, so its work is over by the time the caller hears
// the result. A missing preset and a session that cannot be made fail alike.
void exportMovie(const ExportRequest& request, const std::shared_ptr<OnceCompletion>& done,
                 std::function<void()> afterwards) {
    const auto preset = VideoGenerator::exportPresetName(request.presetOverride);
    auto session = preset ? media::ExportSession::make(request.asset, *preset) : nullptr;
    if (!session) {
        if (afterwards) afterwards();
        done->reportFailure(Code::kFailedToStartAssetExportSession);
        return;
    }
    session->setOutputURL(request.output);
    session->setOutputFileType(request.fileType);
    session->setShouldOptimizeForNetworkUse(request.optimizeForNetworkUse);
    if (request.timeRange) session->setTimeRange(*request.timeRange);
    // The callback holds the session, which keeps it alive until the export ends, and its own copy
    // of the output path, since `request` is only a reference.
    session->exportAsynchronously([session, done, output = request.output, afterwards = std::move(afterwards)] {
        if (afterwards) afterwards();
        const auto status = session->status();
        if (status == media::ExportStatus::failed || status == media::ExportStatus::cancelled) {
            auto error = session->error();
            // The session may carry no error, and the general code then stands in.
            done->reportFailure(error ? MovieFailure(*error) : MovieFailure(Code::kFailedToStartAssetExportSession));
            return;
        }
        foundation::debug("finished");
        done->complete(output);
    });
}

}  // namespace quorin
