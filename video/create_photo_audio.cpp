#include "video/create_photo_audio.h"

#include <mutex>
#include <system_error>

#include "app/core/error_catalogue.h"
#include "app/core/localization_tool.h"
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
        [this, alive](const MovieResult& result) {
            if (!alive.expired()) handleMovieResult(result);
        });
}

void CreatePhotoAudio::handleMovieResult(const MovieResult& result) {
    if (!result) {
        foundation::error("asset error : " + result.error().description());
        movieNotMade_ = true;
        showMovieNotSaved();
        return;
    }
    foundation::debug("created movie from audio " + result->string());
    saveMovieToLibrary();
}

void CreatePhotoAudio::saveMovieToLibrary() {
    if (!videoUrl) return;
    auto library = photos::PhotoLibrary::shared();
    const fs::path movie = *videoUrl;
    const auto location = geotagLocation(*locationManager);
    auto alive = lifetime();
    auto onMain = [this, alive](bool saved) {
        dispatch::Queue::main().async([this, alive, saved] {
            if (alive.expired()) return;
            saved ? showFinishedMovie() : showMovieNotSaved();
        });
    };
    library->requestAuthorization([library, movie, location, onMain](photos::AuthorizationStatus status) {
        if (status != photos::AuthorizationStatus::authorized) return onMain(false);
        library->performChanges(
            [movie, location](photos::ChangeTransaction& changes) {
                auto& request = changes.creationRequestForAsset();
                photos::ResourceCreationOptions options;
                options.shouldMoveFile = false;  // the file stays for playback
                request.addResource(photos::ResourceType::video, movie, options);
                request.location = location;
            },
            [onMain](bool success, const std::optional<photos::PhotosError>& error) {
                if (!success)
                    foundation::error("DORaz couldn't save the movie to your photo library: " +
                                      (error ? error->message : std::string("nil")));
                onMain(success);
            });
    });
}

void CreatePhotoAudio::showFinishedMovie() {
    movieSavedToLibrary = true;
    foundation::debug("videoUrl to play: " + (videoUrl ? videoUrl->string() : std::string()));
    if (quickLookPreviewController) present(quickLookPreviewController, true);
    if (auto b = playButton.get()) b->setHidden(false);
    if (auto b = cancelButton.get()) b->setTitle(localizedText("exitButton"), ui::ControlStates::normal);
    if (auto icon = rcordingIcon.get()) icon->setHidden(true);
    if (auto label = infoLabel.get()) label->setHidden(true);
}

void CreatePhotoAudio::showMovieNotSaved() {
    if (auto icon = rcordingIcon.get()) icon->setHidden(true);
    if (auto label = infoLabel.get()) {
        label->setText(makeError(QuorinErrorType::couldntsavethemovietoyourphotolibrary).message().value_or(""));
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
    // A sound no movie holds is the only take of that minute: it stays
    // among the sound recordings.
    if (audioUrl && !audioUrl->empty() && !movieNotMade_) removeFile(*audioUrl);
    if (onlyVideoUrl) removeFile(*onlyVideoUrl);
    // Without the library's copy the movie would be lost: it stays.
    if (videoUrl && movieSavedToLibrary) removeFile(*videoUrl);
    dismiss(true);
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
