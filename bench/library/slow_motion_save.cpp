// The pager's slow-motion save of a 5-second 1080p clip recorded at 240
// frames a second, with sound, from the press to the new video in the
// library, against the same stretch made directly with libav*: decode,
// every time eight times later, encode with the codec and settings the
// save's export uses (H.264 by x264 at preset "slow", CRF 15, two threads,
// no B-frames; AAC at 128 kbit/s), written as a QuickTime movie. The sound
// is slowed the same way in both: linear interpolation between samples.
#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "bench/library/library_bench_support.h"
#include "bench/library/seeded_library.h"
#include "bench/process_time.h"
#include "library/velmora_lite_detail.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/console.h"
#include "platform/foundation/data_folder.h"
#include "platform/photos/change_requests.h"

namespace benchlibrary {

namespace {

namespace fs = std::filesystem;

constexpr int kFactor = 8;  // 240 frames a second played at 30

fs::path clip() {
    static const fs::path path = [] {
        fs::path file = fs::path(QUORIN_BENCH_LIBRARY_FOLDER) / "slow-motion-240.mov";
        if (!fs::exists(file) && !writeCameraMovie(file, 5, 240)) return fs::path{};
        return file;
    }();
    return path;
}

// Wall and process CPU milliseconds of the last run of each side; once both
// ran, the ratios the goal is about are printed under the run.
struct Figures {
    double wall = 0, cpu = 0;
};
Figures saveFigures, directFigures;

void printRatios() {
    if (saveFigures.wall <= 0 || directFigures.wall <= 0) return;
    double load[3] = {0, 0, 0};
    ::getloadavg(load, 3);
    std::printf("slow-motion save against libav* directly: wall %.2fx (%.0f / %.0f ms), process CPU %.2fx "
                "(%.0f / %.0f ms), goal 1.3x; load average %.1f\n",
                saveFigures.wall / directFigures.wall, saveFigures.wall, directFigures.wall,
                saveFigures.cpu / directFigures.cpu, saveFigures.cpu, directFigures.cpu, load[0]);
    std::fflush(stdout);  // runs take minutes: the line shows when it is known
}

// Times the work between construction and stop(), wall and process CPU.
class Stopwatch {
public:
    Stopwatch() : wall_(std::chrono::steady_clock::now()), cpu_(benchsupport::processMilliseconds()) {}
    Figures stop() const {
        return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall_).count(),
                benchsupport::processMilliseconds() - cpu_};
    }

private:
    std::chrono::steady_clock::time_point wall_;
    double cpu_;
};

// ---- the direct stretch

struct Decoder {
    AVCodecContext* context = nullptr;
    int stream = -1;
};

Decoder openDecoder(AVFormatContext* input, AVMediaType type) {
    Decoder d;
    const AVCodec* codec = nullptr;
    d.stream = av_find_best_stream(input, type, -1, -1, &codec, 0);
    if (d.stream < 0) return d;
    d.context = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(d.context, input->streams[d.stream]->codecpar);
    d.context->thread_count = 0;
    avcodec_open2(d.context, codec, nullptr);
    return d;
}

struct Encoder {
    AVCodecContext* context = nullptr;
    AVStream* stream = nullptr;
};

bool writePackets(AVFormatContext* output, Encoder& e, AVFrame* frame) {
    if (avcodec_send_frame(e.context, frame) < 0) return false;
    AVPacket* packet = av_packet_alloc();
    while (avcodec_receive_packet(e.context, packet) == 0) {
        av_packet_rescale_ts(packet, e.context->time_base, e.stream->time_base);
        packet->stream_index = e.stream->index;
        av_interleaved_write_frame(output, packet);
    }
    av_packet_free(&packet);
    return true;
}

bool stretchDirectly(const fs::path& from, const fs::path& to) {
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, from.c_str(), nullptr, nullptr) < 0) return false;
    avformat_find_stream_info(input, nullptr);
    Decoder video = openDecoder(input, AVMEDIA_TYPE_VIDEO), sound = openDecoder(input, AVMEDIA_TYPE_AUDIO);

    AVFormatContext* output = nullptr;
    avformat_alloc_output_context2(&output, nullptr, "mov", to.c_str());
    Encoder pictures, samples;
    {
        const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
        pictures.context = avcodec_alloc_context3(codec);
        AVCodecContext* c = pictures.context;
        c->width = video.context->width;
        c->height = video.context->height;
        c->pix_fmt = AV_PIX_FMT_YUV420P;
        c->time_base = AVRational{1, 600};
        c->framerate = AVRational{240 / kFactor, 1};
        c->max_b_frames = 0;
        c->gop_size = 240 / kFactor;
        c->thread_count = 2;
        c->color_primaries = AVCOL_PRI_BT709;
        c->color_trc = AVCOL_TRC_BT709;
        c->colorspace = AVCOL_SPC_BT709;
        c->color_range = AVCOL_RANGE_MPEG;
        if (output->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        AVDictionary* options = nullptr;
        av_dict_set(&options, "preset", "slow", 0);
        av_dict_set(&options, "crf", "15", 0);
        if (avcodec_open2(c, codec, &options) < 0) return false;
        av_dict_free(&options);
        pictures.stream = avformat_new_stream(output, nullptr);
        avcodec_parameters_from_context(pictures.stream->codecpar, c);
        pictures.stream->time_base = c->time_base;
    }
    const int rate = sound.context ? sound.context->sample_rate : 44100;
    if (sound.context) {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
        samples.context = avcodec_alloc_context3(codec);
        AVCodecContext* c = samples.context;
        c->sample_rate = rate;
        c->sample_fmt = AV_SAMPLE_FMT_FLTP;
        av_channel_layout_default(&c->ch_layout, 1);
        c->bit_rate = 128000;
        c->time_base = AVRational{1, rate};
        if (output->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(c, codec, nullptr) < 0) return false;
        samples.stream = avformat_new_stream(output, nullptr);
        avcodec_parameters_from_context(samples.stream->codecpar, c);
        samples.stream->time_base = c->time_base;
    }
    if (avio_open(&output->pb, to.c_str(), AVIO_FLAG_WRITE) < 0) return false;
    if (avformat_write_header(output, nullptr) < 0) return false;

    // The source sound (first channel), then read at one eighth speed.
    std::vector<float> source;
    std::vector<float> slowed;
    std::int64_t slowedDone = 0;  // samples encoded
    auto encodeSound = [&](bool flush) {
        const int chunk = samples.context->frame_size;
        while (static_cast<std::int64_t>(slowed.size()) >= chunk || (flush && !slowed.empty())) {
            const int n = std::min<int>(chunk, static_cast<int>(slowed.size()));
            AVFrame* frame = av_frame_alloc();
            frame->nb_samples = n;
            frame->format = AV_SAMPLE_FMT_FLTP;
            av_channel_layout_copy(&frame->ch_layout, &samples.context->ch_layout);
            frame->sample_rate = rate;
            av_frame_get_buffer(frame, 0);
            std::copy(slowed.begin(), slowed.begin() + n, reinterpret_cast<float*>(frame->data[0]));
            frame->pts = slowedDone;
            slowedDone += n;
            slowed.erase(slowed.begin(), slowed.begin() + n);
            writePackets(output, samples, frame);
            av_frame_free(&frame);
        }
    };
    auto stretchSound = [&](bool ended) {
        // Output sample j reads source position j / 8.
        for (;;) {
            const std::int64_t j = slowedDone + static_cast<std::int64_t>(slowed.size());
            const double at = static_cast<double>(j) / kFactor;
            const auto i0 = static_cast<std::size_t>(at);
            if (i0 + 1 >= source.size() && !(ended && i0 < source.size())) break;
            const float a = source[i0], b = i0 + 1 < source.size() ? source[i0 + 1] : a;
            slowed.push_back(a + (b - a) * static_cast<float>(at - static_cast<double>(i0)));
        }
    };

    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    const AVRational sourceBase = input->streams[video.stream]->time_base;
    auto drainPictures = [&] {
        while (avcodec_receive_frame(video.context, frame) == 0) {
            std::int64_t pts = frame->best_effort_timestamp;
            frame->pts = av_rescale_q(pts * kFactor, sourceBase, pictures.context->time_base);
            frame->pict_type = AV_PICTURE_TYPE_NONE;
            writePackets(output, pictures, frame);
            av_frame_unref(frame);
        }
    };
    auto drainSound = [&](bool ended) {
        while (avcodec_receive_frame(sound.context, frame) == 0) {
            const float* first = reinterpret_cast<const float*>(frame->extended_data[0]);
            source.insert(source.end(), first, first + frame->nb_samples);
            av_frame_unref(frame);
        }
        stretchSound(ended);
        encodeSound(false);
    };
    while (av_read_frame(input, packet) >= 0) {
        if (packet->stream_index == video.stream) {
            avcodec_send_packet(video.context, packet);
            drainPictures();
        } else if (sound.context && packet->stream_index == sound.stream) {
            avcodec_send_packet(sound.context, packet);
            drainSound(false);
        }
        av_packet_unref(packet);
    }
    avcodec_send_packet(video.context, nullptr);
    drainPictures();
    writePackets(output, pictures, nullptr);
    if (sound.context) {
        avcodec_send_packet(sound.context, nullptr);
        drainSound(true);
        encodeSound(true);
        writePackets(output, samples, nullptr);
    }
    av_write_trailer(output);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&video.context);
    avcodec_free_context(&sound.context);
    avcodec_free_context(&pictures.context);
    avcodec_free_context(&samples.context);
    avio_closep(&output->pb);
    avformat_free_context(output);
    avformat_close_input(&input);
    return true;
}

void directStretch(benchmark::State& state) {
    if (clip().empty()) return state.SkipWithError("no clip");
    const fs::path out = fs::temp_directory_path() / ("quorin_bench_slowed_" + std::to_string(::getpid()) + ".mov");
    for (auto _ : state) {
        Stopwatch watch;
        if (!stretchDirectly(clip(), out)) return state.SkipWithError("the direct stretch failed");
        directFigures = watch.stop();
    }
    fs::remove(out);
    printRatios();
}

// ---- the save

// When each stage of the save began, from the lines the save prints (the
// main thread sees them between its tasks): the clip taken out of the
// library, the slowed export, the library's addition.
class StageClock {
public:
    void start() {
        capture_.clear();
        start_ = std::chrono::steady_clock::now();
        seen_.assign(kMarks.size(), -1);
    }
    // Notes the marks printed since the last look.
    void look() {
        const auto lines = capture_.lines();
        const double now = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        for (std::size_t k = 0; k < kMarks.size(); ++k)
            if (seen_[k] < 0 && std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
                    return l.rfind(kMarks[k], 0) == 0;
                }))
                seen_[k] = now;
    }
    // Seconds from mark `from` (-1: the press) to mark `to` (-1: now).
    double between(int from, int to) const {
        const double now = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        const double a = from < 0 ? 0 : seen_[from], b = to < 0 ? now : seen_[to];
        return a >= 0 && b >= 0 ? b - a : -1;
    }
    // The marks, in the order the save prints them.
    static constexpr std::array<const char*, 3> kMarks = {"start 4", "start 7", "start 8"};

private:
    foundation::ConsoleCapture capture_;
    std::chrono::steady_clock::time_point start_;
    std::vector<double> seen_;
};

// Tells when a video is added to the library.
class Additions : public photos::ChangeObserver {
public:
    void photoLibraryDidChange(const photos::Change&) override { ++changes; }
    std::atomic<int> changes{0};
};

void slowMotionSave(benchmark::State& state) {
    Screen& screen = Screen::shared();
    if (!screen.library || clip().empty()) return state.SkipWithError("no library or clip");
    auto library = screen.library;
    std::string id;
    library->performChangesAndWait([&](photos::ChangeTransaction& t) {
        auto& request = t.creationRequestForAsset();
        request.addResource(photos::ResourceType::video, clip());  // copied
        id = request.identifier;
    });
    auto fetched = library->fetchAssets(std::vector<std::string>{id});
    auto additions = std::make_shared<Additions>();
    library->registerChangeObserver(additions);
    auto root = std::make_shared<ui::ViewController>();
    screen.window->setRootViewController(root);
    screen.window->layoutIfNeeded();
    photos::FetchOptions newest;
    newest.sort = photos::FetchOptions::Sort::creationDateDescending;
    StageClock stages;
    for (auto _ : state) {
        state.PauseTiming();
        auto pager = std::make_shared<quorin::VelmoraLiteDetail>();
        pager->fetchResult = fetched;
        pager->indexp = ui::IndexPath{0, 0};
        pager->modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
        root->present(pager, false);
        screen.window->layoutIfNeeded();
        dispatch::drainMain();
        const auto before = library->fetchAssets().count();
        const int changesBefore = additions->changes;
        stages.start();
        state.ResumeTiming();
        Stopwatch watch;
        pager->saveSlowMotionButtonAction();
        // A cheap test between main-queue tasks: a fetch of the whole library
        // there took the main queue from the save it waits for. The library
        // tells its observers off the main queue: a poll every 0.1 s sees
        // the addition soon enough (polling every 10 ms cost the process 3%
        // of its CPU time over a save of minutes).
        dispatch::runMainLoop(
            [&] {
                stages.look();
                return additions->changes > changesBefore;
            },
            0.1);
        const Figures figures = watch.stop();
        state.PauseTiming();
        // Seconds in each stage: the clip copied out (with the half-second
        // pause), the slowed composition made, the export with the library's
        // addition, the addition seen.
        state.counters["clip_s"] = stages.between(-1, 0);
        state.counters["compose_s"] = stages.between(0, 1);
        state.counters["export_add_s"] = stages.between(1, 2);
        state.counters["seen_s"] = stages.between(2, -1);
        if (library->fetchAssets().count() <= before) return state.SkipWithError("the save added nothing");
        saveFigures = figures;
        auto saved = library->fetchAssets(newest).firstObject();
        dispatch::runMainLoop([&] { return root->presentedViewController() == nullptr || !pager->presentingViewController(); }, 0.01);
        if (root->presentedViewController()) root->dismiss(false);
        dispatch::settle(60);
        if (saved && saved->localIdentifier != id)
            library->performChangesAndWait([&](photos::ChangeTransaction& t) { t.deleteAssets({saved}); });
        state.ResumeTiming();
    }
    library->unregisterChangeObserver(additions.get());
    library->performChangesAndWait([&](photos::ChangeTransaction& t) { t.deleteAssets({fetched.firstObject()}); });
    screen.window->setRootViewController(nullptr);
    printRatios();
}

}  // namespace

void registerSlowMotionSave() {
    // Process CPU time beside the wall time: on a shared machine the wall
    // time follows the load, the work does not.
    benchmark::RegisterBenchmark("slow_motion_save", slowMotionSave)
        ->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(1);
    benchmark::RegisterBenchmark("libav_slow_motion", directStretch)
        ->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(1);
}

}  // namespace benchlibrary
