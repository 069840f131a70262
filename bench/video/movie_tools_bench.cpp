// The movie tools beside their yardsticks, in the same run:
// - the sound photo's movie (a 12-MP photo and 60 s of sound through
//   `generateMovie`) against the same writer, composition and export calls
//   made directly; goal within 1.2x. Beside the wall-clock ratio, the ratio
//   of the processor time of the whole process (all threads), which a loaded
//   machine disturbs less;
// - `reverseVideo` of 250 1080p frames against a straight copy from the
//   same reader into the same writer; goal within 1.5x.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <cmath>
#include <filesystem>
#include <future>
#include <thread>

#include "bench/bench_support.h"
#include "bench/video/moving_movie.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/console.h"
#include "platform/foundation/data_folder.h"
#include "platform/media/asset_reader.h"
#include "platform/media/asset_writer.h"
#include "platform/media/composition.h"
#include "platform/media/export_session.h"
#include "video/movie_frame.h"
#include "video/video_generator.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
using pix::MediaTime;

double seconds(Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double>(to - from).count(); }

// Processor time of every thread of the process: the work done, whatever the machine's load.
double processCpuSeconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

fs::path benchFolder() {
    static const fs::path folder = benchsupport::processFolder("quorin_bench_movie_tools");
    return folder;
}

void reportPair(benchmark::State& state, const char* measured, double measuredSeconds, const char* yardstick,
                double yardstickSeconds, const char* ratio) {
    const double n = double(state.iterations());
    state.counters[measured] = measuredSeconds / n * 1e3;
    state.counters[yardstick] = yardstickSeconds / n * 1e3;
    state.counters[ratio] = yardstickSeconds > 0 ? measuredSeconds / yardstickSeconds : 0;
}

// Runs the main queue until `done` holds.
void runUntil(const std::function<bool()>& done) { dispatch::runMainLoop(done); }

// ---- the sound photo's movie

imageio::Image twelveMegapixelPhoto() {
    auto photo = imageio::Image::filled(4032, 3024, 0.2, 0.5, 0.7);
    return photo ? *photo : imageio::Image{};
}

// What the generator does for one picture and one sound, called directly:
// the picture drawn twice into the writer's pool buffers (0 s and 30 s),
// the session ended at 60 s, then the movie and the sound composed and
// exported with the generator's preset.
bool soundPhotoDirect(const imageio::Image& photo, const fs::path& sound, const fs::path& scratch,
                      const fs::path& output) {
    fs::remove(scratch);
    fs::remove(output);
    const auto frame = quorin::movieFrameSize(photo.size());
    auto made = media::AssetWriter::make(scratch, media::FileType::mpeg4);
    if (!frame || !made) return false;
    auto writer = *made;
    auto input = media::AssetWriterInput::video(media::VideoSettings::make(media::VideoCodec::h264, frame->width, frame->height));
    auto adaptor = media::PixelBufferAdaptor::make(
        input, media::SourcePixelBufferAttributes{pix::PixelFormat::argb32, frame->width, frame->height});
    if (!writer->add(input) || !writer->startWriting()) return false;
    writer->startSession(MediaTime::zero());
    for (double at : {0.0, 30.0}) {
        while (!input->isReadyForMoreMediaData()) std::this_thread::yield();
        auto buffer = adaptor->pixelBufferPool()->createPixelBuffer();
        quorin::drawImageIntoPixelBuffer(photo, *buffer, quorin::FramePlacement::origin, graphics::Color::black());
        if (!adaptor->append(buffer, MediaTime::makeWithSeconds(at, 600))) return false;
    }
    input->markAsFinished();
    writer->endSession(MediaTime::makeWithSeconds(60, 600));
    std::promise<void> written;
    writer->finishWriting([&] { written.set_value(); });
    written.get_future().wait();
    if (writer->status() != media::WriterStatus::completed) return false;

    auto composition = media::MutableComposition::make();
    auto movie = media::Asset::make(scratch);
    auto soundAsset = media::Asset::make(sound);
    auto movieTrack = movie->firstTrack(pix::MediaType::video);
    auto soundTrack = soundAsset->firstTrack(pix::MediaType::audio);
    if (!movieTrack || !soundTrack) return false;
    composition->addMutableTrack(pix::MediaType::video)->insertTimeRange({MediaTime::zero(), movie->duration()}, *movieTrack, MediaTime::zero());
    composition->addMutableTrack(pix::MediaType::audio)->insertTimeRange({MediaTime::zero(), soundTrack->timeRange.end()}, *soundTrack, MediaTime::zero());
    auto session = media::ExportSession::make(composition, *quorin::VideoGenerator::exportPresetName(std::nullopt));
    if (!session) return false;
    session->setOutputURL(output);
    session->setOutputFileType(media::FileType::mpeg4);
    std::promise<void> exported;
    session->exportAsynchronously([&] { exported.set_value(); });
    exported.get_future().wait();
    return session->status() == media::ExportStatus::completed;
}

void BM_SoundPhotoMovieAgainstDirectCalls(benchmark::State& state) {
    const fs::path sound = benchvideo::writeTone(benchFolder() / "sixty.m4a", 60);
    const imageio::Image photo = twelveMegapixelPhoto();
    fs::create_directories(foundation::documentsFolder());
    if (sound.empty() || photo.empty()) {
        state.SkipWithError("cannot make the photo or the sound");
        return;
    }
    quorin::VideoGenerator generator;
    quorin::VideoGenerator::settings = quorin::VideoGeneratorSettings{};
    quorin::VideoGenerator::settings.movieOutputURL = benchFolder() / "generated.mp4";
    double ours = 0, direct = 0, oursCpu = 0, directCpu = 0;
    for (auto _ : state) {
        // The direct calls first: the generator does not profit from a warm file cache.
        auto t0 = Clock::now();
        const double c0 = processCpuSeconds();
        const bool directOk = soundPhotoDirect(photo, sound, benchFolder() / "direct_scratch.mp4",
                                               benchFolder() / "direct.mp4");
        auto t1 = Clock::now();
        const double c1 = processCpuSeconds();
        bool ended = false, failed = false;
        generator.generateMovie({photo}, {sound}, quorin::VideoGeneratorType::single, {},
                                [&](const quorin::MovieResult& result) {
                                    failed = !result;
                                    ended = true;
                                });
        runUntil([&] { return ended; });
        auto t2 = Clock::now();
        const double c2 = processCpuSeconds();
        if (failed || !directOk) {
            state.SkipWithError("a movie failed");
            return;
        }
        direct += seconds(t0, t1);
        ours += seconds(t1, t2);
        directCpu += c1 - c0;
        oursCpu += c2 - c1;
    }
    reportPair(state, "generator_ms", ours, "direct_ms", direct, "generator_to_direct");
    state.counters["cpu_generator_to_direct"] = directCpu > 0 ? oursCpu / directCpu : 0;
    state.SetLabel("goal <= 1.2");
}
BENCHMARK(BM_SoundPhotoMovieAgainstDirectCalls)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// ---- reversing

// The source read once in order, 4:2:0 full range as the reverse reads it,
// each picture appended at its own time to the same kind of writer.
bool straightCopy(const fs::path& source, const fs::path& output) {
    fs::remove(output);
    auto asset = media::Asset::make(source);
    auto track = asset->firstTrack(pix::MediaType::video);
    auto reader = media::AssetReader::make(asset);
    auto made = media::AssetWriter::make(output, media::FileType::mpeg4);
    if (!track || !reader || !made) return false;
    auto out = media::AssetReaderTrackOutput::video(track, {pix::PixelFormat::yuv420Full});
    if (!(*reader)->add(out) || !(*reader)->startReading()) return false;
    auto writer = *made;
    auto settings = media::VideoSettings::make(media::VideoCodec::h264, int(track->naturalSize.width),
                                               int(track->naturalSize.height));
    if (track->estimatedDataRate > 0) settings.averageBitRate = int(track->estimatedDataRate);
    auto input = media::AssetWriterInput::video(settings);
    auto adaptor = media::PixelBufferAdaptor::make(input);
    if (!writer->add(input) || !writer->startWriting()) return false;
    writer->startSession(MediaTime::zero());
    while (auto sample = out->copyNextSampleBuffer()) {
        if (!sample->imageBuffer()) continue;
        while (!input->isReadyForMoreMediaData()) std::this_thread::yield();
        if (!adaptor->append(sample->imageBuffer(), sample->presentationTimeStamp())) return false;
    }
    input->markAsFinished();
    std::promise<void> done;
    writer->finishWriting([&] { done.set_value(); });
    done.get_future().wait();
    return writer->status() == media::WriterStatus::completed;
}

void BM_ReverseAgainstStraightCopy(benchmark::State& state) {
    const fs::path source = benchvideo::writeMovingMovie(benchFolder() / "frames_250.mov", 250);
    fs::create_directories(foundation::documentsFolder());
    if (source.empty()) {
        state.SkipWithError("cannot write the movie");
        return;
    }
    quorin::VideoGenerator generator;
    quorin::VideoGenerator::settings = quorin::VideoGeneratorSettings{};
    double reversed = 0, copied = 0;
    for (auto _ : state) {
        bool ended = false, failed = false;
        auto t0 = Clock::now();
        generator.reverseVideo(source, [&](const quorin::MovieResult& result) {
            failed = !result;
            ended = true;
        });
        runUntil([&] { return ended; });
        auto t1 = Clock::now();
        const bool copyOk = straightCopy(source, benchFolder() / "copy.mp4");
        auto t2 = Clock::now();
        if (failed || !copyOk) {
            state.SkipWithError("a movie failed");
            return;
        }
        reversed += seconds(t0, t1);
        copied += seconds(t1, t2);
    }
    reportPair(state, "reverse_ms", reversed, "copy_ms", copied, "reverse_to_copy");
    state.SetLabel("goal <= 1.5");
}
BENCHMARK(BM_ReverseAgainstStraightCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    foundation::setConsoleQuiet(true);
    // The generator's scratch movie and its outputs live in a data folder of their own.
    foundation::setDataFolder(benchFolder() / "data");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(benchFolder(), ignored);
    return 0;
}
