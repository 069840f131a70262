/*
 * Writes small movies with a known colour per frame and builds the window, view and simulated
 * fingers that the timeline tests run on. One ten-second movie is written per suite and shared,
 * while each test gets a fresh window in SetUp and makes its view with load, which may be called
 * again. Thumbnails are made on a worker, but their answers wait on the main queue for the manual
 * clock, so settleThumbnails has to join the two.
 */
#include "tests/video/timeline_fixture.h"

#include <future>
#include <thread>

#include "platform/media/asset_writer.h"
#include "platform/media/image_generator.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"

namespace timelinetest {

testsupport::TempFolder* TimelineTest::folder = nullptr;
std::filesystem::path TimelineTest::tenSeconds;

namespace {

// Blocks until the callback given to start has run, so that call must come from another thread or
// from within start itself, and only once, as a promise can be set once. The promise is shared
// because std::function needs a copyable lambda, and because this function may return while
// set_value is still finishing.
void waitFor(const std::function<void(std::function<void()>)>& start) {
    auto done = std::make_shared<std::promise<void>>();
    auto future = done->get_future();
    start([done] { done->set_value(); });
    future.wait();
}

pix::PixelBufferRef colourFrame(int w, int h, ui::Color colour) {
    auto frame = pix::PixelBuffer::create(w, h, pix::PixelFormat::bgra32);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = frame->row(y);
        for (int x = 0; x < w; ++x) {
            // Bytes go in the order blue, green, red, alpha. Adding 0.5 rounds instead of cutting:
            // 0.5 * 255 = 127.5 becomes 128.
            row[4 * x + 0] = std::uint8_t(colour.blue * 255 + 0.5);
            row[4 * x + 1] = std::uint8_t(colour.green * 255 + 0.5);
            row[4 * x + 2] = std::uint8_t(colour.red * 255 + 0.5);
            row[4 * x + 3] = 255;
        }
    }
    return frame;
}

}  // namespace

// The cast keeps 1 / 20 from becoming 0. The last hue stays below 1, where the circle would return
// to the first frame's red.
ui::Color frameColour(int index, int frames) { return ui::Color::hsb(double(index) / frames, 1, 1); }

bool writeMovie(const std::filesystem::path& path, const ColourMovie& recipe) {
    auto made = media::AssetWriter::make(path, media::FileType::quickTimeMovie);
    if (!made) return false;
    auto writer = *made;
    media::AssetWriterInputRef video, audio;
    std::shared_ptr<media::PixelBufferAdaptor> adaptor;
    if (recipe.video) {
        auto settings = media::VideoSettings::make(media::VideoCodec::h264, recipe.width, recipe.height);
        settings.maxKeyFrameInterval = 1;
        settings.expectedFrameRate = recipe.fps;
        video = media::AssetWriterInput::video(settings);
        video->setTransform(recipe.transform);
        writer->add(video);
        adaptor = media::PixelBufferAdaptor::make(video);
    }
    if (recipe.toneSeconds > 0) {
        audio = media::AssetWriterInput::audio(media::AudioSettings{});
        writer->add(audio);
    }
    if (!writer->startWriting()) return false;
    writer->startSession(pix::MediaTime::zero());
    int frames = static_cast<int>(recipe.seconds * recipe.fps);
    // Without a video input there is no adaptor either, so the loop must not run.
    for (int i = 0; video && i < frames; ++i) {
        while (!video->isReadyForMoreMediaData()) std::this_thread::yield();
        adaptor->append(colourFrame(recipe.width, recipe.height, frameColour(i, frames)), pix::MediaTime::make(i, recipe.fps));
    }
    if (audio) {
        const int rate = 44100, chunk = 4410;
        int total = static_cast<int>(recipe.toneSeconds * rate);
        for (int at = 0; at < total; at += chunk) {
            pix::AudioSamples samples;
            samples.sampleRate = rate;
            samples.channelCount = 1;
            // The last chunk may be short: 0.25 seconds are 11025 samples, written as 4410, 4410
            // and 2205.
            samples.interleaved.assign(std::min(total, at + chunk) - at, 0.1f);
            pix::SampleTiming timing;
            timing.presentationTimeStamp = pix::MediaTime::make(at, rate);
            while (!audio->isReadyForMoreMediaData()) std::this_thread::yield();
            audio->append(pix::SampleBuffer::audio(std::move(samples), timing));
        }
    }
    waitFor([&](auto done) { writer->finishWriting(done); });
    return writer->status() == media::WriterStatus::completed;
}

bool writeSoundOnly(const std::filesystem::path& path, double seconds) {
    ColourMovie recipe;
    recipe.video = false;
    recipe.toneSeconds = seconds;
    return writeMovie(path, recipe);
}

void TimelineTest::SetUpTestSuite() {
    folder = new testsupport::TempFolder;
    tenSeconds = folder->path() / "ten.mov";
    ASSERT_TRUE(writeMovie(tenSeconds, {}));
}

void TimelineTest::TearDownTestSuite() {
    delete folder;
    folder = nullptr;
}

void TimelineTest::SetUp() {
    ui::Application::shared().reset();
    window = ui::make<ui::Window>(ui::Rect{0, 0, 430, 932});
    window->makeKeyAndVisible();
    fingers = std::make_unique<ui::TouchDriver>(*window);
    ui::clearAnimationLog();
}

void TimelineTest::TearDown() {
    if (view) view->stop();
    // Outstanding answers are brought in while view and window still exist, then animations get
    // time to finish. The fingers go before the window because they were built on it.
    settleThumbnails();
    clock.advance(1);
    fingers.reset();
    view.reset();
    window.reset();
    ui::Application::shared().reset();
}

void TimelineTest::load(const std::filesystem::path& movie, ui::Rect frame, bool trimOn) {
    if (view) view->removeFromSuperview();
    view = ui::make<quorin::VideoTimelineView>(frame);
    view->loadAsset(media::Asset::make(movie));
    // Passed as a plain pointer: the fixture owns the recorder, and TearDown drops the view before
    // the recorder goes.
    view->playStatusReceiver = recorder.get();
    view->repeatOn = true;
    view->trimEnabled = trimOn;
    trim().setHidden(!trimOn);
    view->timelineView->enableTrimKnobs(trimOn);
    if (!trimOn) {
        trim().startKnob->setUserInteractionEnabled(false);
        trim().endKnob->setUserInteractionEnabled(false);
    }
    window->addSubview(view);
    view->previousSeektime = 0;
    view->seekToTime(0, false);
    timeline().scrollToTime(0, true);
    view->setTrimRange(0, trimOn ? view->duration : 10, std::nullopt, false);
    // Drops the seeks made during set-up, so that a test sees its own. The counters run on and are
    // best compared with an earlier reading.
    recorder->seeks.clear();
}

void TimelineTest::settleThumbnails() {
    // The generator answers batches in order on one worker: once a batch
    // asked now is answered, every earlier one has posted its answers.
    auto fence = media::AssetImageGenerator::make(media::Asset::make(tenSeconds));
    waitFor([&](auto done) {
        // The result is ignored, since a failed picture lifts the fence just as well. A single
        // time is asked because done may run only once.
        fence->generateImagesAsynchronously({pix::MediaTime::zero()},
                                            [done](auto&&...) { done(); });
    });
    clock.drain();
}

}  // namespace timelinetest
