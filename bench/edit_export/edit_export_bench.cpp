// The edit screen's video costs on a 3-s 1920 x 1080 30-fps H.264 clip, each
// beside its baseline in the same run: the filtered export (every frame
// through the adjustments and a lookup look on the render queue, encoded
// with the "HighestQuality" preset) against FFmpeg's own decode and encode
// of the clip with the same encoder settings, straight through its libraries
// (goal: at most 1.2x); the same export against FFmpeg's encode of the very
// pictures the export's encoder is handed (kept uncompressed), as the look's
// pictures cost the encoder more than the clip's: the ratio left is the
// export's own work (the clip's decoding, the look, the conversions);
// the export session without a composition against the clip's floor, for
// what the session costs alone; a scrub step (grab, texture, render) against
// the generator's copyImage at that time alone (goal: at most 3x). Run it
// pinned (taskset -c 0,1) and on every core: both encoders take the cores
// they are given.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <future>

#include "bench/bench_support.h"
#include "bench/edit_export/ffmpeg_reencode.h"
#include "editor/edit_view.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/console.h"
#include "platform/media/asset_writer.h"
#include "platform/media/export_session.h"
#include "platform/media/image_generator.h"

namespace {

constexpr int clipWidth = 1920, clipHeight = 1080, clipFps = 30, clipFrames = 90;

const std::filesystem::path& folder() {
    static const auto path = benchsupport::processFolder("quorin_bench_edit_export");
    return path;
}

// A moving gradient, so the encoder has real work on every frame.
const std::filesystem::path& clip() {
    static const std::filesystem::path path = [] {
        const auto file = folder() / "clip.mov";
        auto writer = *media::AssetWriter::make(file, media::FileType::quickTimeMovie);
        auto settings = media::VideoSettings::make(media::VideoCodec::h264, clipWidth, clipHeight);
        settings.expectedFrameRate = clipFps;
        auto input = media::AssetWriterInput::video(settings);
        writer->add(input);
        auto adaptor = media::PixelBufferAdaptor::make(input);
        writer->startWriting();
        writer->startSession(pix::MediaTime::zero());
        for (int i = 0; i < clipFrames; ++i) {
            auto frame = pix::PixelBuffer::create(clipWidth, clipHeight, pix::PixelFormat::bgra32);
            for (int y = 0; y < clipHeight; ++y) {
                std::uint8_t* row = frame->row(y);
                for (int x = 0; x < clipWidth; ++x) {
                    row[4 * x] = static_cast<std::uint8_t>(x + 4 * i), row[4 * x + 1] = static_cast<std::uint8_t>(y);
                    row[4 * x + 2] = static_cast<std::uint8_t>((x ^ y) + i), row[4 * x + 3] = 255;
                }
            }
            while (!input->isReadyForMoreMediaData()) std::this_thread::yield();
            adaptor->append(frame, pix::MediaTime::make(i, clipFps));
        }
        input->markAsFinished();
        std::promise<void> done;
        writer->finishWriting([&] { done.set_value(); });
        done.get_future().wait();
        return file;
    }();
    return path;
}

quorin::AdjustmentModelEncode editModel() {
    auto model = quorin::freshAdjustmentModel();
    model.brightness = 0.05f, model.exposure = 0.3f, model.contrast = 1.2f, model.saturation = 1.1f;
    model.highlight = 0.3f, model.shadows = 0.2f, model.vibrance = 0.3f;
    model.selectedFilterId = 58;  // a named colour look (code 60): a lookup image
    model.selectedFilterVal1 = 1;
    return model;
}

std::shared_ptr<quorin::EditView> screen() {
    static std::shared_ptr<quorin::EditView> edit = [] {
        quorin::registerEditView();
        auto made = std::make_shared<quorin::EditView>();
        made->loadViewIfNeeded();
        dispatch::drainMain();
        return made;
    }();
    return edit;
}

// Exports the clip to `output`; with `filtered` every frame goes through the edit.
bool exportOnce(const media::AssetRef& asset, const std::filesystem::path& output, bool filtered) {
    std::filesystem::remove(output);
    auto session = media::ExportSession::make(asset, media::export_preset::highestQuality);
    session->setOutputFileType(media::FileType::quickTimeMovie);
    session->setOutputURL(output);
    if (filtered)
        session->setVideoComposition(media::VideoComposition::make(
            *asset, [edit = screen(), model = editModel()](std::shared_ptr<media::VideoCompositionRequest> request) {
                edit->filterVideoExportFrame(request, model);
            }));
    std::promise<void> done;
    session->exportAsynchronously([&] { done.set_value(); });
    done.get_future().wait();
    return session->status() == media::ExportStatus::completed;
}

// The pictures the export's encoder is handed, each as the writer converts
// it, kept without compression: made once, by an export that keeps a copy of
// every filtered frame, before any run is timed.
const std::filesystem::path& lookPictures() {
    static const std::filesystem::path path = [] {
        const auto file = folder() / "look.nut";
        std::shared_ptr<benchexport::RawPictures> raw =
            benchexport::RawPictures::create(file, clipWidth, clipHeight, clipFps);
        if (!raw) return std::filesystem::path();
        auto asset = media::Asset::make(clip());
        auto session = media::ExportSession::make(asset, media::export_preset::highestQuality);
        session->setOutputFileType(media::FileType::quickTimeMovie);
        session->setOutputURL(folder() / "look.mov");
        session->setVideoComposition(media::VideoComposition::make(
            *asset, [edit = screen(), model = editModel(), raw](std::shared_ptr<media::VideoCompositionRequest> request) {
                auto answer = std::make_shared<media::VideoCompositionRequest::Answer>();
                edit->filterVideoExportFrame(
                    std::make_shared<media::VideoCompositionRequest>(request->sourceImage(), request->compositionTime(),
                                                                     request->renderSize(), answer),
                    model);
                std::unique_lock lock(answer->mutex);
                answer->done.wait(lock, [&] { return answer->answered; });
                const pix::PixelBufferRef& image = answer->image;
                if (!image || image->width() != clipWidth || image->height() != clipHeight)
                    return request->finish(media::makeError(media::ErrorCode::encodeFailed, "not filtered"));
                media::convertBGRAToYUV420(image->baseAddress(), static_cast<std::ptrdiff_t>(image->bytesPerRow()),
                                           clipWidth, clipHeight, raw->planes(), media::YUVMatrix::bt709, false);
                raw->add();
                request->finish(image);
            }));
        std::promise<void> done;
        session->exportAsynchronously([&] { done.set_value(); });
        done.get_future().wait();
        const bool made = session->status() == media::ExportStatus::completed && raw->finish();
        return made ? file : std::filesystem::path();
    }();
    return path;
}

void exportClip(benchmark::State& state, bool filtered) {
    auto asset = media::Asset::make(clip());
    const auto output = folder() / (filtered ? "filtered.mov" : "plain.mov");
    for (auto _ : state)
        if (!exportOnce(asset, output, filtered)) state.SkipWithError("the export failed");
    state.counters["fps"] = benchmark::Counter(static_cast<double>(clipFrames) * state.iterations(),
                                               benchmark::Counter::kIsRate);
}

void filteredExport(benchmark::State& state) { exportClip(state, true); }
void sessionReencode(benchmark::State& state) { exportClip(state, false); }

void reencode(benchmark::State& state, const std::filesystem::path& source) {
    const auto rate = media::exportEncoderRate(media::export_preset::highestQuality);
    if (!rate) return state.SkipWithError("no encoder settings for the export");
    if (source.empty()) return state.SkipWithError("the look's pictures were not made");
    for (auto _ : state)
        if (benchexport::reencodeWithFFmpeg(source, folder() / "ffmpeg.mov", *rate) != clipFrames)
            state.SkipWithError("FFmpeg's encode failed");
    state.SetLabel(std::string(rate->preset) + ", CRF " + std::to_string(rate->crf));
}

void ffmpegReencode(benchmark::State& state) { reencode(state, clip()); }
void ffmpegEncodeLook(benchmark::State& state) { reencode(state, lookPictures()); }

pix::MediaTime scrubTime(int step) { return pix::MediaTime::make((step * 7) % clipFrames, clipFps); }

void scrubStep(benchmark::State& state) {
    auto edit = screen();
    const auto model = editModel();
    int step = 0;
    for (auto _ : state) {
        edit->renderQueue().sync([&] {
            auto generator = media::AssetImageGenerator::make(media::Asset::make(clip()));
            generator->appliesPreferredTrackTransform = true;
            generator->requestedTimeToleranceBefore = pix::MediaTime::zero();
            generator->requestedTimeToleranceAfter = pix::MediaTime::zero();
            auto frame = generator->copyImage(scrubTime(step++));
            if (frame && *frame && edit->loadVideoFrameTexture(**frame)) edit->renderChain(model);
        });
        benchmark::DoNotOptimize(edit->editedMetalTexture.get());
    }
    dispatch::drainMain();
}

void grabOnly(benchmark::State& state) {
    int step = 0;
    for (auto _ : state) {
        auto generator = media::AssetImageGenerator::make(media::Asset::make(clip()));
        generator->appliesPreferredTrackTransform = true;
        generator->requestedTimeToleranceBefore = pix::MediaTime::zero();
        generator->requestedTimeToleranceAfter = pix::MediaTime::zero();
        benchmark::DoNotOptimize(generator->copyImage(scrubTime(step++)));
    }
}

// Wall time decides the goal; the export rows also give the process's CPU
// time (every thread's), which a loaded machine moves less: on a shared
// machine its ratio is the steadier measure of the work each way takes.
class RatioReporter : public benchsupport::TimingReporter {
public:
    void Finalize() override {
        TimingReporter::Finalize();
        struct Row {
            const char* work;
            const char* baseline;
            double goal;
            bool encodes;  // an export: frames a second and CPU time
            const char* shown = nullptr;  // the row's name when not the work's
        };
        std::printf("\n%-24s %10s %10s %10s %8s %10s %10s\n", "work", "ms", "fps", "x base", "goal", "cpu ms",
                    "cpu x base");
        for (const Row& row :
             {Row{"FFmpeg/reencode", "", 0, true}, Row{"ExportSession/reencode", "FFmpeg/reencode", 0, true},
              Row{"EditView/export", "FFmpeg/reencode", 1.2, true}, Row{"FFmpeg/encodeLook", "", 0, true},
              Row{"EditView/export", "FFmpeg/encodeLook", 0, true, "  x the look's encode"},
              Row{"copyImage", "", 0, false}, Row{"EditView/scrubStep", "copyImage", 3, false}}) {
            const double t = time(row.work);
            std::printf("%-24s %10.2f", row.shown ? row.shown : row.work, t);
            std::printf(" %10.1f", row.encodes && t > 0 ? clipFrames / (t / 1e3) : 0.0);
            if (*row.baseline)
                std::printf(" %10.2f", ratio(t, time(row.baseline)));
            else
                std::printf(" %10s", "");
            if (row.goal > 0)
                std::printf(" %7.1fx", row.goal);
            else
                std::printf(" %8s", "");
            if (row.encodes) {
                std::printf(" %10.0f", cpuTime(row.work));
                if (*row.baseline) std::printf(" %10.2f", ratio(cpuTime(row.work), cpuTime(row.baseline)));
            }
            std::printf("\n");
        }
        benchsupport::printMachineLoad();
    }
};

}  // namespace

int main(int argc, char** argv) {
    foundation::setConsoleQuiet(true);
    dispatch::setMainThread();
    clip();
    screen();  // made before any run is timed
    lookPictures();
    using Run = void (*)(benchmark::State&);
    for (auto [name, run] : {std::pair<const char*, Run>{"FFmpeg/reencode", ffmpegReencode},
                             std::pair<const char*, Run>{"ExportSession/reencode", sessionReencode},
                             std::pair<const char*, Run>{"EditView/export", filteredExport},
                             std::pair<const char*, Run>{"FFmpeg/encodeLook", ffmpegEncodeLook}})
        benchmark::RegisterBenchmark(name, run)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("copyImage", grabOnly)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("EditView/scrubStep", scrubStep)->UseRealTime()->Unit(benchmark::kMillisecond);
    RatioReporter reporter;
    benchsupport::runBenchmarks(argc, argv, benchsupport::medianFlags, reporter);
    std::filesystem::remove_all(folder());
    return 0;
}
