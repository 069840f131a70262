// The edit screen's three costs on a 4032 x 3024 photo, each beside its
// baseline in the same run: a ruler step (the chain with every adjustment
// moved, a named look and the hand-off to the display) against copies of
// the frame (goal: at most 25), opening the JPEG into the editing texture
// against OpenCV's imdecode (goal: 2x), and the saved JPEG at quality 1.0
// against libjpeg at quality 100 on the same edited picture (goal: 1.3x). The ruler step is also held
// against the copy in bands on the compute workers, the threads its passes
// run on; the plain copy is one thread's memcpy. Each figure is the median
// of repetitions run interleaved, with the load average printed beside.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "app/core/image_helpers.h"
#include "bench/bench_support.h"
#include "bench/libjpeg_baseline.h"
#include "editor/edit_view.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/console.h"
#include "platform/imageio/image_encoding.h"

namespace {

constexpr int photoWidth = 4032, photoHeight = 3024;

const imageio::Image& photo() {
    static const imageio::Image image = [] {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(photoWidth) * photoHeight * 4);
        for (int y = 0; y < photoHeight; ++y)
            for (int x = 0; x < photoWidth; ++x) {
                auto* p = &bytes[(static_cast<std::size_t>(y) * photoWidth + x) * 4];
                p[0] = static_cast<std::uint8_t>(x * 7 + y), p[1] = static_cast<std::uint8_t>(x ^ y);
                p[2] = static_cast<std::uint8_t>(y * 3), p[3] = 255;
            }
        return *imageio::Image::fromPixels(photoWidth, photoHeight, imageio::PixelLayout::rgbaStraight, bytes.data(),
                                           static_cast<std::size_t>(photoWidth) * 4);
    }();
    return image;
}

const foundation::Data& photoJPEG() {
    static const foundation::Data data = *imageio::jpegData(photo(), 0.9);
    return data;
}

// The ruler step's edit: every adjustment moved and a named colour look.
quorin::AdjustmentModelEncode editedModel() {
    auto model = quorin::freshAdjustmentModel();
    model.brightness = 0.05f, model.exposure = 0.3f, model.temperature = 1, model.contrast = 1.2f;
    model.saturation = 1.1f, model.sharpen = 0.4f, model.fade = 0.2f, model.highlight = 0.3f;
    model.shadows = 0.2f, model.gamma = 1.1f, model.hue = 0.1f, model.vibrance = 0.3f;
    model.whiteBalance = 6500, model.tint = 20, model.noiceReduction = 0.2f, model.haze = 0.2f;
    model.hazeSlope = 0.1f, model.vintage = 0.3f, model.monochrome = 0.1f;
    model.selectedFilterId = 58;  // a named colour look (code 60)
    return model;
}

// A loaded edit screen (no asset; the picture is handed in directly).
std::shared_ptr<quorin::EditView> screen() {
    static std::shared_ptr<quorin::EditView> edit = [] {
        quorin::registerEditView();
        auto made = std::make_shared<quorin::EditView>();
        made->loadViewIfNeeded();
        made->renderQueue().sync([&] { made->loadFrameTexture(photoJPEG()); });
        dispatch::drainMain();
        return made;
    }();
    return edit;
}

// The picture both saves encode: the edited photo, rendered once. The ruler
// step replaces the screen's last render while the runs interleave, and how
// long a JPEG takes depends on the picture (an edited one, sharpened, codes
// slower than the smooth decoded photo), so the save and its baseline are
// held to this one picture.
const gpu::TextureRef& savedPicture() {
    static const gpu::TextureRef texture = [] {
        auto edit = screen();
        gpu::TextureRef rendered;
        edit->renderQueue().sync([&] {
            edit->renderChain(editedModel());
            rendered = edit->editedMetalTexture;
        });
        dispatch::drainMain();
        return rendered;
    }();
    return texture;
}

void copies(benchmark::State& state) {
    benchsupport::copyFrame(state, pix::PixelBuffer::create(photoWidth, photoHeight, pix::PixelFormat::bgra32));
}

void copiesOnWorkers(benchmark::State& state) {
    benchsupport::copyFrameOnWorkers(state, pix::PixelBuffer::create(photoWidth, photoHeight, pix::PixelFormat::bgra32));
}

void rulerStep(benchmark::State& state) {
    auto edit = screen();
    auto model = editedModel();
    for (auto _ : state) {
        model.exposure = model.exposure == 0.3f ? 0.31f : 0.3f;  // the ruler moved
        edit->renderQueue().sync([&] { edit->renderChain(model); });
        benchmark::DoNotOptimize(edit->editedMetalTexture.get());
    }
    dispatch::drainMain();
}

void openWithEditor(benchmark::State& state) {
    auto edit = screen();
    for (auto _ : state) edit->renderQueue().sync([&] { benchmark::DoNotOptimize(edit->loadFrameTexture(photoJPEG())); });
    dispatch::drainMain();
}

void openWithOpenCV(benchmark::State& state) {
    const cv::Mat encoded(1, static_cast<int>(photoJPEG().size()), CV_8UC1, const_cast<std::uint8_t*>(photoJPEG().data()));
    for (auto _ : state) benchmark::DoNotOptimize(cv::imdecode(encoded, cv::IMREAD_COLOR).data);
}

void saveWithEditor(benchmark::State& state) {
    auto edit = screen();
    for (auto _ : state) {
        // As the save makes it from the last complete render, at quality 1.0.
        edit->renderQueue().sync([&] {
            auto jpeg = quorin::jpegDataOfTexture(*savedPicture(), 1.0);
            if (!jpeg) state.SkipWithError("no JPEG");
            benchmark::DoNotOptimize(jpeg);
        });
    }
}

// The same pixels as three bytes a pixel, compressed by libjpeg itself.
void saveWithLibjpeg(benchmark::State& state) {
    const auto image = quorin::makeUIImage(*savedPicture());
    const std::vector<std::uint8_t> rgb = image->copyPixels(imageio::PixelLayout::rgbOpaque);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            benchsupport::libjpegCompress(rgb.data(), photoWidth, photoHeight, std::size_t{photoWidth} * 3, 3, JCS_RGB, 100));
    }
}

class RatioReporter : public benchsupport::TimingReporter {
public:
    void Finalize() override {
        TimingReporter::Finalize();
        struct Row {
            const char* work;
            const char* baseline;
            double goal;
        };
        // Beside the wall-time ratio, the ratio of CPU time of every thread
        // of the process: what the work costs the machine, which other
        // programs on a shared machine move far less than the wall time.
        std::printf("\n%-24s %10s %10s %10s %10s %8s\n", "work", "ms", "x base", "CPU ms", "CPU x base", "goal");
        for (const Row& row : {Row{"EditView/rulerStep", "copy/4032x3024", 25}, Row{"EditView/open", "OpenCV/imdecode", 2},
                               Row{"EditView/saveJPEG", "libjpeg/quality100", 1.3}}) {
            const double t = time(row.work), cpu = cpuTime(row.work);
            std::printf("%-24s %10.3f %10.2f %10.3f %10.2f %7.1fx\n", row.work, t, ratio(t, time(row.baseline)), cpu,
                        ratio(cpu, cpuTime(row.baseline)), row.goal);
        }
        std::printf("%-24s %10.3f %10.2f %10s %10s %7.1fx  (against the copy on the workers)\n", "EditView/rulerStep",
                    time("EditView/rulerStep"), ratio(time("EditView/rulerStep"), time("copyOnWorkers/4032x3024")), "", "",
                    25.0);
        benchsupport::printMachineLoad();
    }
};

}  // namespace

int main(int argc, char** argv) {
    foundation::setConsoleQuiet(true);
    dispatch::setMainThread();
    savedPicture();  // made before any run is timed
    benchmark::RegisterBenchmark("copy/4032x3024", copies)->MeasureProcessCPUTime()->UseRealTime();
    benchmark::RegisterBenchmark("copyOnWorkers/4032x3024", copiesOnWorkers)->MeasureProcessCPUTime()->UseRealTime();
    benchmark::RegisterBenchmark("EditView/rulerStep", rulerStep)->MeasureProcessCPUTime()->UseRealTime();
    benchmark::RegisterBenchmark("OpenCV/imdecode", openWithOpenCV)->MeasureProcessCPUTime()->UseRealTime();
    benchmark::RegisterBenchmark("EditView/open", openWithEditor)->MeasureProcessCPUTime()->UseRealTime();
    benchmark::RegisterBenchmark("libjpeg/quality100", saveWithLibjpeg)->MeasureProcessCPUTime()->UseRealTime();
    benchmark::RegisterBenchmark("EditView/saveJPEG", saveWithEditor)->MeasureProcessCPUTime()->UseRealTime();
    RatioReporter reporter;
    return benchsupport::runBenchmarks(argc, argv, benchsupport::medianFlags, reporter);
}
