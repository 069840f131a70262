// CreatePhotoAudio: the sound photo screen. It shows one photo, records a
// minute of ambient sound with a countdown, turns photo and sound into a
// movie with the shared movie generator, puts the movie into the photo
// library and offers it in the preview screen ("QLSPreviewController", made
// by name). Made by name too ("CreatePhotoAudio"): the camera screen and the
// library's pager hand it the photo's encoded data before presenting it.
//
// Closing deletes the sound file and the image-only movie; the movie itself
// only once the library holds a copy. A failed movie or save shows the
// library-save failure whole in the info pill (grown to it) with why and
// what is kept, retitles Cancel as the exit, and keeps the movie among the
// kept captures (app/core/refused_result_keeper.h), which join the library
// once it takes them; a movie that could not be made keeps the sound file.
//
// The minute and its movie are one entry of the work ledger, from the
// start of the recording until the movie is in the library (and its files
// gone) or kept. Closed while the movie is made, the screen goes and the
// movie is still made and saved; a failure then is told over whatever
// shows. A quit during the minute keeps the sound among the Sounds; one
// after the save removes the screen's copies of what the library holds.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/core/capture_hand_offs.h"
#include "app/core/padding_label.h"
#include "camera_panels/stereo_level_meter_view.h"
#include "multicam/audio_recording.h"
#include "multicam/audio_recording_stereo.h"
#include "platform/dispatch/timer.h"
#include "platform/foundation/data.h"
#include "platform/imageio/image.h"
#include "platform/location/location_manager.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/view_controller.h"
#include "video/photo_audio_to_movie.h"
#include "video/preview_item_source.h"
#include "video/video_generator.h"

namespace quorin {

class CreatePhotoAudio : public ui::ViewController,
                         public AudioRecordingStereoDelegate,
                         public PreviewItemDataSource,
                         public PhotoAudioHandOff {
public:
    static constexpr std::int64_t recordingSeconds = 60;

    CreatePhotoAudio();
    ~CreatePhotoAudio() override;

    ui::Weak<ui::Button> playButton;
    ui::Weak<ui::ImageView> rcordingIcon;
    ui::Weak<ui::ImageView> selectedImageView;
    ui::Weak<ui::Button> cancelButton;
    ui::Weak<PaddingLabel> infoLabel;
    ui::Weak<StereoLevelMeterView> levelMeter;
    ui::Weak<ui::Button> rereccordButton;

    std::unique_ptr<location::LocationManager> locationManager;
    std::shared_ptr<dispatch::Timer> timerShoot;
    std::int64_t seconds = recordingSeconds;
    std::optional<foundation::Data> imageData;
    std::unique_ptr<AudioRecording> audioRecoding;
    std::optional<std::filesystem::path> onlyVideoUrl;
    std::optional<std::filesystem::path> videoUrl;
    std::optional<std::filesystem::path> audioUrl;
    std::shared_ptr<ui::ViewController> quickLookPreviewController;
    ui::Weak<AudioRecordingStereo> streoRecording;  // handed over; not used here
    std::optional<imageio::Image> imageFile;
    ui::Weak<CreatePhotoAudioDelegate> delegate;
    // The library confirmed its copy of the movie.
    bool movieSavedToLibrary = false;

    void viewDidLoad() override;
    void updateShootTimer();
    void cancelAction();
    void playAction();
    void reRecordAction();

    // The camera screen's hand-off. The screen records in mono itself; the
    // presenter's stereo recorder is kept, not used.
    void receivePhoto(foundation::Data data, ui::Weak<CreatePhotoAudioDelegate> presenter,
                      std::shared_ptr<AudioRecordingStereo> stereo) override {
        imageData = std::move(data);
        delegate = presenter;
        streoRecording = stereo;
    }

    int numberOfPreviewItems() const override { return 1; }
    std::optional<std::filesystem::path> previewItemAtIndex(int index) const override;

    // The files of one sound photo and its ledger entry, shared with the
    // work that goes on when the screen closes while the movie is made.
    struct Work;

    void didFinishRecording(const std::filesystem::path& url) override;
    void didFail(const QuorinError&) override {}

    // Documents, made when missing.
    static std::filesystem::path documentsFolderURL();
    static void removeFile(const std::filesystem::path& url);

private:
    void handleMovieResult(const MovieResult& result);
    void saveMovieToLibrary();
    void showFinishedMovie();
    // `reason`: what went wrong, told with what is kept.
    void showMovieNotSaved(const std::string& reason);
    // Grows the info pill to the height its wrapped text needs.
    void fitInfoPillToText();
    void closeAndCleanUp();
    void stopRecording();

    // The application quits: the minute stops and its sound is kept, a
    // saved movie's files go; a movie being made is waited for.
    void finishForQuit();

    std::unique_ptr<PhotoAudioToMovie> stereoMovieWriter_;
    bool movieNotMade_ = false;
    std::shared_ptr<Work> work_;
};

void registerCreatePhotoAudio();

}  // namespace quorin
