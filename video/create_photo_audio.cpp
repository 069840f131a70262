#include "video/create_photo_audio.h"

#include <mutex>
#include <system_error>

#include "app/core/error_catalogue.h"
#include "app/core/localization_tool.h"
#include "app/core/refused_result_keeper.h"
#include "app/core/view_helpers.h"
#include "app/core/work_ledger.h"
#include "capture/recording_library.h"
#include "platform/dispatch/clock.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/console.h"
#include "platform/foundation/data_folder.h"
#include "platform/imageio/image_source.h"
#include "platform/photos/change_requests.h"
#include "platform/photos/photo_library.h"
#include "platform/ui/controller_registry.h"

namespace fs = std::filesystem;

namespace quorin {

void registerCreatePhotoAudioNib();

struct CreatePhotoAudio::Work {
    WorkTicketRef ticket;
    // Set when the minute ends and the movie is made.
    std::optional<fs::path> sound, movie, onlyVideo;
    std::optional<photos::Location> location;
    // The screen closed while the movie was made: what comes next is
    // done here, and told over whatever shows.
    bool screenClosed = false;
    bool saved = false;

    void close() {
        if (auto held = std::move(ticket)) held->close();
    }
    // The library holds the movie: the screen's copies go.
    void removeFilesTheLibraryHolds() {
        for (auto* file : {&sound, &onlyVideo, &movie})
            if (*file && !(*file)->empty()) CreatePhotoAudio::removeFile(**file);
        close();
    }
    // The quit could not wait for the movie: the sound stays among the
    // Sounds, a movie written in part goes.
    void keepForQuit() {
        if (saved) return removeFilesTheLibraryHolds();
        for (auto* file : {&onlyVideo, &movie})
            if (*file) CreatePhotoAudio::removeFile(**file);
        close();
    }
};

namespace {

// "%@" in a text replaced by `value`.
std::string filledIn(std::string text, const std::string& value) {
    if (auto at = text.find("%@"); at != std::string::npos) text.replace(at, 2, value);
    return text;
}

// The movie could not be written: named by its own file, the one that
// failed (the sound it was made of is kept and told apart).
std::string movieNotMadeReason(const std::optional<fs::path>& movie) {
    return filledIn(localizedText("recoverySaveNotCopied"), movie ? movie->filename().string() : std::string());
}

// Why the movie did not reach the library, and what of it is kept: the
// movie (`movieKept`: among the kept captures, which join the library when
// it takes them), or the sound when no movie was made.
std::string movieNotSavedMessage(const std::string& reason, std::optional<bool> movieKept) {
    auto failed = makeError(QuorinErrorType::couldntsavethemovietoyourphotolibrary, UnderlyingError{reason, std::nullopt})
                      .message()
                      .value_or("");
    while (!failed.empty() && failed.back() == ' ') failed.pop_back();
    return movieKept ? keptResultMessage(failed, *movieKept) : failed + "\n" + localizedText("soundPhotoSoundKept");
}

// The movie the library did not take, to the one keeper; `work.movie` names
// it there. Whether it is kept.
bool keepRefusedMovie(CreatePhotoAudio::Work& work) {
    if (!work.movie) return false;
    const auto kept = keepRefusedResult({*work.movie});
    if (kept.empty()) return false;
    work.movie = kept.front();
    return true;
}

// The movie's end after its screen closed: saved, its files go; not saved,
// the movie stays where Recovery lists it (or the sound among the Sounds
// when no movie was made), and the user is told.
void endAfterTheScreen(CreatePhotoAudio::Work& work, bool saved, bool movieMade, const std::string& reason) {
    if (saved) return work.removeFilesTheLibraryHolds();
    std::optional<bool> movieKept;
    if (movieMade) {
        movieKept = keepRefusedMovie(work);
        // The kept movie holds the sound.
        if (*movieKept && work.sound) CreatePhotoAudio::removeFile(*work.sound);
    }
    if (work.onlyVideo) CreatePhotoAudio::removeFile(*work.onlyVideo);
    work.close();
    tellOverWhatShows(movieNotSavedMessage(reason, movieKept));
}

// Adds the movie to the library; `done` on the main queue, with why not.
void saveSoundPhotoMovie(const std::shared_ptr<CreatePhotoAudio::Work>& work,
                         std::function<void(bool saved, const std::string& reason)> done) {
    auto library = photos::PhotoLibrary::shared();
    auto onMain = [work, done](bool saved, std::string reason) {
        dispatch::Queue::main().async([work, done, saved, reason] {
            work->saved = saved;
            done(saved, reason);
        });
    };
    const fs::path movie = *work->movie;
    const auto location = work->location;
    library->requestAuthorization([library, movie, location, onMain](photos::AuthorizationStatus status) {
        if (status != photos::AuthorizationStatus::authorized) return onMain(false, localizedText("recoverySaveNoAccess"));
        library->performChanges(
            [movie, location](photos::ChangeTransaction& changes) {
                auto& request = changes.creationRequestForAsset();
                photos::ResourceCreationOptions options;
                options.shouldMoveFile = false;  // the file stays for playback
                request.addResource(photos::ResourceType::video, movie, options);
                request.location = location;
            },
            [onMain, movie](bool success, const std::optional<photos::PhotosError>& error) {
                if (!success)
                    foundation::error("DORaz couldn't save the movie to your photo library: " +
                                      (error ? error->message : std::string("nil")));
                onMain(success, success ? std::string() : filledIn(localizedText("recoverySaveRefused"), movie.filename().string()));
            });
    });
}

}  // namespace

CreatePhotoAudio::CreatePhotoAudio()
    : ui::ViewController("CreatePhotoAudio"), locationManager(std::make_unique<location::LocationManager>()) {
    defineAction("cancelAction:", [this](ui::Object*) { cancelAction(); });
    defineAction("playAction:", [this](ui::Object*) { playAction(); });
    defineAction("reRecordAction:", [this](ui::Object*) { reRecordAction(); });
}

CreatePhotoAudio::~CreatePhotoAudio() {
    if (timerShoot) timerShoot->invalidate();
}

fs::path CreatePhotoAudio::documentsFolderURL() {
    const fs::path folder = foundation::documentsFolder();
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) foundation::debug(ec.message());
    return folder;
}

void CreatePhotoAudio::removeFile(const fs::path& url) {
    const auto name = url.filename().string();
    foundation::debug("about to delete " + name);
    std::error_code ec;
    if (fs::remove(url, ec)) {
        foundation::debug("deleted " + name);
    } else if (ec) {
        foundation::warning("Could not remove file at url: " + name + " (" + ec.message() + ")");
    } else {
        // Nothing there: a path the screen chose but never wrote ("temp.mp4"
        // on the mono road) is no fault.
        foundation::debug("Could not remove file at url: " + name);
    }
}

void CreatePhotoAudio::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    if (auto meter = levelMeter.get()) meter->setHidden(true);
    if (imageData) imageFile = imageio::decodeImage(*imageData);
    if (!imageFile) {
        // Nothing to make a movie of: leave without recording.
        foundation::error("CreatePhotoAudio: the photo data cannot be decoded");
        auto alive = lifetime();
        dispatch::Queue::main().async([this, alive] {
            if (!alive.expired()) dismiss(true);
        });
        return;
    }
    quickLookPreviewController = ui::ViewControllerRegistry::shared().make("QLSPreviewController");
    if (auto* host = dynamic_cast<PreviewItemHost*>(quickLookPreviewController.get()))
        host->setPreviewDataSource(this);
    audioRecoding = std::make_unique<AudioRecording>();
    if (auto view = selectedImageView.get()) view->setImage(ui::Image(*imageFile));
    auto alive = lifetime();
    timerShoot = dispatch::Timer::scheduled(1.0, true, [this, alive](dispatch::Timer&) {
        if (!alive.expired()) updateShootTimer();
    });
    audioRecoding->startRecording();
    work_ = std::make_shared<Work>();
    ui::Weak<CreatePhotoAudio> self(this);
    std::weak_ptr<Work> weakWork = work_;
    work_->ticket = WorkLedger::shared().open(WorkEntry{WorkKind::soundPhoto,
                                                        {},
                                                        "a sound photo's minute and movie",
                                                        [self] {
                                                            if (auto* screen = self.get()) screen->finishForQuit();
                                                        },
                                                        [weakWork] {
                                                            if (auto work = weakWork.lock()) work->keepForQuit();
                                                            return true;
                                                        }});
    if (auto b = playButton.get()) b->setHidden(true);
    if (auto b = rereccordButton.get()) b->setHidden(true);
}

void CreatePhotoAudio::updateShootTimer() {
    if (seconds <= 0) return;
    --seconds;
    if (auto label = infoLabel.get())
        label->setText(std::to_string(seconds) + " : " + localizedText("recordingAmbientSound"));
    if (seconds != 0) return;
    timerShoot->invalidate();
    if (auto label = infoLabel.get()) label->setText(localizedText("generatingVideoFile"));
    const auto milliseconds = static_cast<std::int64_t>(dispatch::date() * 1000.0);
    videoUrl = documentsFolderURL() / (std::to_string(milliseconds) + ".mp4");
    foundation::debug("videoUrl created: " + videoUrl->string());
    onlyVideoUrl = documentsFolderURL() / "temp.mp4";
    audioUrl = audioRecoding ? audioRecoding->finishRecording() : fs::path();

    if (work_) {
        work_->sound = audioUrl;
        work_->movie = videoUrl;
        work_->onlyVideo = onlyVideoUrl;
        work_->location = geotagLocation(*locationManager);
    }

    auto& settings = VideoGenerator::settings;
    settings.movieFileBaseName = "temp";
    settings.movieOutputURL = videoUrl;
    settings.redrawSingleImage = true;
    auto alive = lifetime();
    VideoGenerator::shared().generateMovie(
        {*imageFile}, {*audioUrl}, VideoGeneratorType::single,
        [](const GenerationProgress& progress) {
            foundation::debug("audio to video progress : " + std::to_string(progress.completedUnitCount) + "/" +
                              std::to_string(progress.totalUnitCount));
        },
        [this, alive, work = work_](const MovieResult& result) {
            if (!alive.expired() && !(work && work->screenClosed)) return handleMovieResult(result);
            if (!work) return;
            if (!result) {
                foundation::error("asset error : " + result.error().description());
                return endAfterTheScreen(*work, false, false, movieNotMadeReason(work->movie));
            }
            saveSoundPhotoMovie(work, [work](bool saved, const std::string& reason) {
                endAfterTheScreen(*work, saved, true, reason);
            });
        });
}

void CreatePhotoAudio::handleMovieResult(const MovieResult& result) {
    if (!result) {
        foundation::error("asset error : " + result.error().description());
        movieNotMade_ = true;
        showMovieNotSaved(movieNotMadeReason(videoUrl));
        return;
    }
    foundation::debug("created movie from audio " + result->string());
    saveMovieToLibrary();
}

void CreatePhotoAudio::saveMovieToLibrary() {
    if (!videoUrl || !work_) return;
    work_->movie = videoUrl;
    auto alive = lifetime();
    saveSoundPhotoMovie(work_, [this, alive, work = work_](bool saved, const std::string& reason) {
        if (alive.expired() || work->screenClosed) return endAfterTheScreen(*work, saved, true, reason);
        saved ? showFinishedMovie() : showMovieNotSaved(reason);
        // A quit waits for no playback: the library holds the movie.
        if (saved && WorkLedger::shared().isQuitting()) work->removeFilesTheLibraryHolds();
    });
}

void CreatePhotoAudio::showFinishedMovie() {
    movieSavedToLibrary = true;
    foundation::debug("videoUrl to play: " + (videoUrl ? videoUrl->string() : std::string()));
    // A message over the screen (the photo's own failed save) is read first.
    if (quickLookPreviewController) presentWhenFree(quickLookPreviewController, true);
    if (auto b = playButton.get()) b->setHidden(false);
    if (auto b = cancelButton.get()) b->setTitle(localizedText("exitButton"), ui::ControlStates::normal);
    if (auto icon = rcordingIcon.get()) icon->setHidden(true);
    if (auto label = infoLabel.get()) label->setHidden(true);
}

void CreatePhotoAudio::showMovieNotSaved(const std::string& reason) {
    // What the library did not get is kept: the movie, or the sound.
    std::optional<bool> movieKept;
    if (!movieNotMade_ && work_) {
        movieKept = keepRefusedMovie(*work_);
        if (*movieKept) videoUrl = work_->movie;
    }
    if (work_) work_->close();
    if (auto icon = rcordingIcon.get()) icon->setHidden(true);
    if (auto label = infoLabel.get()) {
        label->setText(movieNotSavedMessage(reason, movieKept));
        fitInfoPillToText();
    }
    // Nothing more will come: the screen is left as a finished one, and
    // what the library did not get stays.
    if (auto b = cancelButton.get()) b->setTitle(localizedText("exitButton"), ui::ControlStates::normal);
}

void CreatePhotoAudio::fitInfoPillToText() {
    auto label = infoLabel.get();
    if (!label) return;
    constexpr double kTextMargin = 8;  // above and below the wrapped lines
    const auto frame = label->frame();
    const auto textArea = label->textDrawingRect(label->bounds());
    const double needed = label->sizeThatFits({textArea.width(), 0}).height +
                          (frame.height() - textArea.height()) + 2 * kTextMargin;
    if (needed > frame.height()) label->setFrame({frame.x(), frame.y(), frame.width(), needed});
}

std::optional<fs::path> CreatePhotoAudio::previewItemAtIndex(int index) const {
    if (index != 0) return std::nullopt;
    return videoUrl;
}

void CreatePhotoAudio::cancelAction() { closeAndCleanUp(); }

void CreatePhotoAudio::playAction() {
    if (quickLookPreviewController && !quickLookPreviewController->presentingViewController())
        present(quickLookPreviewController, true);
}

void CreatePhotoAudio::stopRecording() {
    if (timerShoot) timerShoot->invalidate();
    if (!audioUrl && audioRecoding) audioUrl = audioRecoding->finishRecording();
}

void CreatePhotoAudio::reRecordAction() {
    // The microphone and the countdown stop; the files stay.
    stopRecording();
    auto alive = lifetime();
    dismiss(true, [this, alive] {
        if (alive.expired()) return;
        if (auto target = delegate.get(); target && imageData) target->didRequestRerecord(*imageData);
    });
}

void CreatePhotoAudio::closeAndCleanUp() {
    stopRecording();
    // The movie is being made or saved: it goes on without the screen, and
    // its files go once the library holds it.
    if (work_ && work_->ticket && videoUrl && !movieSavedToLibrary) {
        work_->screenClosed = true;
        dismiss(true);
        return;
    }
    // A sound no movie holds is the only take of that minute: it stays
    // among the sound recordings.
    if (audioUrl && !audioUrl->empty() && !movieNotMade_) removeFile(*audioUrl);
    if (onlyVideoUrl) removeFile(*onlyVideoUrl);
    // Without the library's copy the movie would be lost: it stays.
    if (videoUrl && movieSavedToLibrary) removeFile(*videoUrl);
    if (work_) work_->close();
    dismiss(true);
}

void CreatePhotoAudio::finishForQuit() {
    if (!work_ || !work_->ticket) return;
    if (!videoUrl) {
        // The minute is cut short: its sound is kept among the Sounds.
        stopRecording();
        work_->close();
        return;
    }
    if (movieSavedToLibrary) work_->removeFilesTheLibraryHolds();
    // A movie being made or saved ends by itself.
}

void CreatePhotoAudio::didFinishRecording(const fs::path& url) {
    // A stereo result before the countdown chose the movie's paths is early.
    if (!videoUrl || !onlyVideoUrl || !imageFile) {
        foundation::debug("CreatePhotoAudio: stereo recording ignored before the movie paths are set");
        return;
    }
    audioUrl = url;
    stereoMovieWriter_ = std::make_unique<PhotoAudioToMovie>();
    auto alive = lifetime();
    stereoMovieWriter_->createMovieWithSingleImageAndMusic(*imageFile, url, *videoUrl, *onlyVideoUrl,
                                                           [this, alive](const MovieResult&) {
                                                               if (!alive.expired()) saveMovieToLibrary();
                                                           });
}

void registerCreatePhotoAudio() {
    static std::once_flag once;
    std::call_once(once, [] {
        registerCreatePhotoAudioNib();
        ui::ViewControllerRegistry::shared().registerClass("CreatePhotoAudio",
                                                           [] { return std::make_shared<CreatePhotoAudio>(); });
    });
}

}  // namespace quorin
