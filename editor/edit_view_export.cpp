// EditView: the filtered export of a video. The movie goes through a video
// composition whose frames pass the edit's adjustments and catalogue filter
// (no depth stage) on the render queue, into "Filterd.mov" in the documents
// folder, then into the photo library as a new video. A small alert shows the
// progress while it runs. One export at a time; the edit is read once, at
// its start, and only that edit is marked saved at its end. Whoever asks
// for it while it runs (save, save and close, leaving the screen) waits for
// its end; a save of a newer edit exports that edit after it; a save of the
// edit last exported does nothing. Each export, and the Save queued behind
// a running one, is an entry of the work ledger, keyed by the asset and its
// edit, with its record among the unfinished exports from its start until
// its movie is in the library or kept. A movie the library refuses is kept
// under a name of its own among the kept captures. A failure is told to the
// user once.
#include <cmath>
#include <map>
#include <sstream>

#include "app/core/image_helpers.h"
#include "app/core/localization_tool.h"
#include "app/core/refused_result_keeper.h"
#include "capture/recording_library.h"
#include "editor/edit_view.h"
#include "editor/export_frame_pixels.h"
#include "editor/exported_edits.h"
#include "editor/unfinished_exports.h"
#include "platform/dispatch/timer.h"
#include "platform/foundation/console.h"
#include "platform/foundation/data_folder.h"
#include "platform/imageio/pixel_conversion.h"
#include "platform/location/location_manager.h"
#include "platform/media/asset.h"
#include "platform/photos/photo_library.h"
#include "platform/ui/text_field.h"

namespace quorin {

namespace {

constexpr double progressTick = 0.03;
// From here on the text stays: the end is near.
constexpr double progressTextLimit = 0.99;

}  // namespace

// The editors whose export is under way, by its ledger key (main thread).
std::map<std::string, ui::Weak<EditView>>& EditView::exportingEditors() {
    static std::map<std::string, ui::Weak<EditView>> editors;
    return editors;
}

std::filesystem::path EditView::exportURL() { return foundation::documentsFolder() / "Filterd.mov"; }

std::string EditView::exportKey(const AdjustmentModelEncode& model) const {
    const auto edit = encodeAdjustmentModel(model);
    return "videoExport:" + (assetObject ? assetObject->localIdentifier : mediaFile.value_or("").string()) + ":" +
           (edit ? *edit : std::string());
}

void EditView::exportFilteredVideo(ExportCompletion done) {
    foundation::debug(std::string("isVideoEdit : ") + (isVideoEdit ? "true" : "false"));
    // No movie for this request: the user is told.
    auto refuse = [&](const std::string& why) {
        foundation::error("The video export does not start: " + why);
        if (done) dispatch::Queue::main().async([done] { done(false); });
        tellSaveFailed();
    };
    // A second export would remove the file the first one is writing: the
    // running one saves this edit, or one after it saves the edit as it
    // stands when the running one has ended.
    if (exportSession_) {
        if (adjustmentModel == exportedModel_) return whenExportEnds(std::move(done));
        exportsAgain_ = true;
        recordQueuedExport(adjustmentModel.value_or(freshAdjustmentModel()));
        if (done) nextExportWaiters_.push_back(std::move(done));
        showExportProgress();
        return;
    }
    const AdjustmentModelEncode model = adjustmentModel.value_or(freshAdjustmentModel());
    // The library holds this edit already, exported here or when the
    // editor was open before: one export per edit, and the edit is saved.
    if ((libraryEdit_ && drawsTheSame(model, *libraryEdit_)) ||
        (assetObject && libraryHoldsExportedEdit(assetObject->localIdentifier, model))) {
        libraryEdit_ = model;
        markSaved();
        // The unfinished export this editor was opened for is in already.
        if (resumedExport_ && drawsTheSame(resumedExport_->edit, model)) {
            dropUnfinishedExport(*resumedExport_);
            resumedExport_.reset();
        }
        if (done) dispatch::Queue::main().async([done] { done(true); });
        return;
    }
    if (!mediaFile) return refuse("there is no video file");
    auto asset = media::Asset::make(*mediaFile);
    if (auto error = asset->error()) return refuse(error->description());
    if (!asset->firstTrack(media::MediaType::video)) return refuse("the movie has no pictures");
    auto session = media::ExportSession::make(asset, media::export_preset::highestQuality);
    if (!session) return refuse("no export session for the movie");

    ui::Weak<EditView> weak(this);
    const auto key = exportKey(model);
    // The quit's bound passed first: the export stops, its record stays for
    // the next launch to export again. Written whole and on its way into
    // the library, the movie itself is kept instead (unless the library has
    // taken it already).
    auto keep = [weak, id = assetObject ? assetObject->localIdentifier : std::string(), model] {
        auto* self = weak.get();
        if (!self) return false;
        self->exportCutShort_ = true;
        if (self->exportSession_ && self->exportSession_->status() == media::ExportStatus::completed &&
            (!std::filesystem::exists(exportURL()) || !keepRefusedResult({exportURL()}).empty())) {
            if (auto record = std::exchange(self->exportRecord_, std::nullopt)) dropUnfinishedExport(*record);
            return true;
        }
        if (self->exportSession_) self->exportSession_->cancelExport();
        std::error_code error;
        if (self->exportRecord_ && std::filesystem::exists(self->exportRecord_->file, error)) return true;
        // Its record could not be written as it started: one more try.
        return !id.empty() && (self->exportRecord_ = keepUnfinishedExport(id, model)).has_value();
    };
    auto ticket = WorkLedger::shared().open(WorkEntry{WorkKind::videoExport, key, "the video editor's export", {}, keep});
    // The export of the same edit under way in another editor of this
    // video saves this edit: its end answers this request too.
    if (!ticket) return hearExportElsewhere(key, model, std::move(done));
    recordExport(model);

    // A movie the library refused earlier was moved away under a name of
    // its own: whatever stands here is no one's.
    const auto output = exportURL();
    std::error_code ignored;
    std::filesystem::remove(output, ignored);
    foundation::debug("asset : " + mediaFile->string());

    if (!exportGate_) {
        exportGate_ = std::make_shared<ExportGate>();
        exportGate_->owner = this;
    }
    auto composition = media::VideoComposition::make(
        *asset, [gate = exportGate_, model](std::shared_ptr<media::VideoCompositionRequest> request) {
            std::lock_guard lock(gate->mutex);
            if (gate->owner) gate->owner->filterVideoExportFrame(request, model);
            // An editor gone: the dropped request fails the export.
        });

    exportSession_ = session;
    exportTicket_ = std::move(ticket);
    exportKey_ = key;
    exportingEditors()[key] = weak;
    exportedModel_ = adjustmentModel;
    exportWaiters_.clear();
    if (done) exportWaiters_.push_back(std::move(done));
    showExportProgress();
    session->setOutputFileType(media::FileType::quickTimeMovie);
    session->setOutputURL(output);
    session->setVideoComposition(composition);
    session->exportAsynchronously([weak, session, output] {
        dispatch::Queue::main().async([weak, session, output] {
            if (auto* self = weak.get()) self->finishExport(session, output);
        });
    });
    exportTimer_ = dispatch::Timer::scheduled(progressTick, true, [weak, session](dispatch::Timer& timer) {
        if (auto* self = weak.get())
            self->updateExportProgress(session->progress());
        else
            timer.invalidate();
    });
}

void EditView::recordExport(const AdjustmentModelEncode& model) {
    // A record standing for this edit already (the export the last run left
    // unfinished, a queued Save's) is taken over.
    if (resumedExport_ && resumedExport_->edit == model) {
        exportRecord_ = resumedExport_;
    } else if (queuedExportRecord_ && queuedExportRecord_->edit == model) {
        exportRecord_ = std::exchange(queuedExportRecord_, std::nullopt);
    } else if (assetObject) {
        exportRecord_ = keepUnfinishedExport(assetObject->localIdentifier, model);
        // The unfinished export this editor was opened for, its edit changed
        // since: this export replaces it, and its record goes.
        if (exportRecord_ && resumedExport_) {
            dropUnfinishedExport(*resumedExport_);
            resumedExport_.reset();
        }
    }
    // A video the library does not hold cannot be offered again: nothing is written.
}

void EditView::recordQueuedExport(const AdjustmentModelEncode& model) {
    if (queuedExportRecord_ && queuedExportRecord_->edit == model) return;
    const std::string id = assetObject ? assetObject->localIdentifier : std::string();
    auto record = id.empty() ? std::nullopt : keepUnfinishedExport(id, model);
    // Its record stands for it at a quit: the export behind the running one never starts then.
    auto ticket = WorkLedger::shared().open(
        WorkEntry{WorkKind::videoExport, "queued:" + exportKey(model), "the video editor's queued export", {},
                  [file = record ? record->file : std::filesystem::path()] {
                      std::error_code error;
                      return !file.empty() && std::filesystem::exists(file, error);
                  }});
    // The Save it replaces is this one now.
    if (auto replaced = std::exchange(queuedExportRecord_, std::move(record))) dropUnfinishedExport(*replaced);
    if (auto replaced = std::exchange(queuedExportTicket_, std::move(ticket))) replaced->close();
}

void EditView::exportWhenLoaded(const UnfinishedExport& kept) {
    adjustmentModel = kept.edit;
    resumedExport_ = kept;
    exportsWhenLoaded_ = true;
}

void EditView::hearExportElsewhere(const std::string& key, const AdjustmentModelEncode& model, ExportCompletion done) {
    foundation::debug("The same export runs in another editor of this video; not started again");
    auto found = exportingEditors().find(key);
    auto* other = found != exportingEditors().end() ? found->second.get() : nullptr;
    if (!other) {
        // Not an editor's: nothing here hears its end.
        if (done) dispatch::Queue::main().async([done] { done(false); });
        return;
    }
    // The library holds this edit once that movie is in: saved here too.
    other->exportWaiters_.push_back([weak = ui::Weak<EditView>(this), model, done](bool saved) {
        auto* self = weak.get();
        if (self && saved) {
            self->libraryEdit_ = model;
            self->markSaved(std::optional(model));
        }
        if (done) done(saved);
    });
}

void EditView::whenExportEnds(ExportCompletion done) {
    if (!exportSession_) {
        if (done) dispatch::Queue::main().async([done] { done(false); });
        return;
    }
    if (done) exportWaiters_.push_back(std::move(done));
    showExportProgress();
}

void EditView::showExportProgress() {
    // The user may have closed it; whoever waits for the export sees it again.
    if (auto shown = exportAlert.lock(); shown && shown->presentingViewController()) return;
    // Over an alert the user has open (an export asked for earlier starting
    // now), the progress shows when someone next waits for it.
    if (presentedViewController()) return;
    auto alert = makeProgressAlert();
    exportAlert = alert;
    exportProgressField_ = alert->textFields().front().get();
    present(alert, true);
}

void EditView::updateExportProgress(double progress) {
    if (!(progress < progressTextLimit)) return;
    std::ostringstream line;
    line << "progress : " << progress;
    foundation::debug(line.str());
    if (auto* field = exportProgressField_.get())
        field->setText("Exporting : %" + std::to_string(static_cast<int>(std::trunc(progress * 100))));
}

void EditView::filterVideoExportFrame(const std::shared_ptr<media::VideoCompositionRequest>& request,
                                      const AdjustmentModelEncode& model) {
    // Frames share the editor's filters with the screen's renders: they go
    // through the same serial queue.
    renderQueue_.async([this, request, model] {
        const pix::PixelBufferRef& source = request->sourceImage();
        pix::PixelBufferRef filtered;
        if (source) {
            gpu::TextureRef texture = exportFrameTexture(source);
            gpu::TextureRef result = texture ? renderVideoExportFrame(texture, model) : nullptr;
            if (result) filtered = exportFrameBuffers_.bufferOf(*result);
        }
        if (!filtered) {
            foundation::debug("The frame at " + request->compositionTime().text() +
                              " cannot be filtered: it is exported as it was");
            filtered = source;
        }
        finishVideoExportRequest(filtered, *request);
    });
}

gpu::TextureRef EditView::renderVideoExportFrame(const gpu::TextureRef& texture, const AdjustmentModelEncode& model) {
    if (adjustsFilter) adjustsFilter->reset();
    if (!texture) return nullptr;
    auto result = renderAdjustments(model, texture);
    if (result) result = renderCatalogueFilter(model, result);
    if (result) editedMetalTexture = result;
    return result;
}

void EditView::finishVideoExportRequest(const pix::PixelBufferRef& image, media::VideoCompositionRequest& request) {
    foundation::debug("updateAdjustAndFiltersForVideoExport");
    request.finish(image);
}

void EditView::finishExport(const media::ExportSessionRef& session, const std::filesystem::path& output) {
    if (exportTimer_) exportTimer_->invalidate();
    exportTimer_.reset();
    if (auto alert = exportAlert.lock(); alert && alert->presentingViewController()) alert->dismiss(false);
    if (session->status() != media::ExportStatus::completed) {
        auto error = session->error();
        foundation::error("Export " + std::string(media::statusName(session->status())) + " -> Reason: " +
                          (error ? error->description() : std::string("unknown")) + ")");
        std::error_code ignored;
        std::filesystem::remove(output, ignored);  // a movie written in part
        endExport(false);
        return;
    }
    foundation::debug("done: " + output.string());
    saveExportedVideo(output);
}

void EditView::saveExportedVideo(const std::filesystem::path& output) {
    if (!locationManager) locationManager = std::make_unique<location::LocationManager>();
    ui::Weak<EditView> weak(this);
    // A movie the library does not take is kept under a name no later
    // export writes to or deletes.
    saveRecordingToLibrary(
        {}, photos::PhotoLibrary::shared(), output, geotagLocation(*locationManager),
        [weak, output](bool saved) {
            std::optional<bool> kept;
            if (!saved) kept = !keepRefusedResult({output}).empty();
            dispatch::Queue::main().async([weak, saved, kept] {
                if (auto* self = weak.get()) self->endExport(saved, kept);
            });
        },
        "The exported movie could not be saved: ", UnsavedMovie::leave,
        [video = assetObject ? assetObject->localIdentifier : std::string(),
         edit = exportedModel_.value_or(freshAdjustmentModel())](const std::string& movie) {
            noteExportedEdit(video, edit, movie);
        });
}

void EditView::endExport(bool saved, std::optional<bool> kept) {
    exportSession_.reset();
    exportingEditors().erase(std::exchange(exportKey_, {}));
    const auto exported = std::exchange(exportedModel_, std::nullopt);
    // Its movie in the library or kept, the export is no longer offered.
    // A failure is told now and its record goes, but for the export the
    // last run left unfinished, offered again; one the quit cut short
    // stays for the next launch.
    if (auto record = std::exchange(exportRecord_, std::nullopt)) {
        const bool resumed = resumedExport_ && resumedExport_->file == record->file;
        const bool in = saved || kept.value_or(false);
        if (in || (!exportCutShort_ && !resumed)) dropUnfinishedExport(*record);
        if (in && resumed) resumedExport_.reset();
    }
    // The movie is in the library or kept: the entry ends.
    if (auto ticket = std::exchange(exportTicket_, nullptr)) ticket->close();
    // Only the edit that went into the movie is saved: one made since keeps its mark.
    if (saved) {
        libraryEdit_ = exported.value_or(freshAdjustmentModel());
        markSaved(exported);
    }
    // A movie asked for that does not reach the library is told once,
    // whoever waits for it, the save asked for after it included; one the
    // quit cut short is told at the next launch.
    if (!saved && !exportCutShort_) tellSaveFailed(kept);
    auto waiters = std::exchange(exportWaiters_, {});
    auto next = std::exchange(nextExportWaiters_, {});
    // The Save queued behind this export ends as an entry here: its export,
    // started below, opens its own and takes its record over.
    if (auto queued = std::exchange(queuedExportTicket_, nullptr)) queued->close();
    if (std::exchange(exportsAgain_, false)) {
        auto hearNext = [next](bool nextSaved) {
            for (const auto& done : next) done(nextSaved);
        };
        if (!saved) {
            hearNext(false);
        } else if (adjustmentModel == exported) {
            hearNext(true);  // edited back to what was just saved
        } else {
            // Started before the waiters hear this end, so that a close
            // waiting for this export waits for the next one too.
            exportFilteredVideo(hearNext);
        }
    }
    // A queued Save that does not export (this one failed, or the edit is
    // back to what was saved) is told with this end; cut short by the
    // quit, its record stays for the next launch.
    if (auto left = std::exchange(queuedExportRecord_, std::nullopt); left && !exportCutShort_)
        dropUnfinishedExport(*left);
    for (auto& done : waiters) done(saved);
}

}  // namespace quorin
