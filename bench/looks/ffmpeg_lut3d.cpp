/*
 * Runs FFmpeg's lut3d filter on one BGRA frame at a time through a graph built once in the
 * constructor. A failed setup step leaves a message in error_, which makes load() and run() return
 * false from then on. load() copies the caller's pixels into the graph's input frame, and run()
 * pushes that frame through and pulls the result out. Call load() before the first run(), which
 * does not check for it; one load serves many runs.
 */
#include "bench/looks/ffmpeg_lut3d.h"

#include <cstring>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
}

// The two filter contexts belong to the graph and go with it, so only the frames and the graph are
// freed. Each free call accepts null, which covers a constructor that stopped early.
struct FfmpegLut3d::Graph {
    AVFilterGraph* graph = nullptr;
    AVFilterContext *source = nullptr, *sink = nullptr;
    AVFrame* input = nullptr;
    AVFrame* output = nullptr;
    ~Graph() {
        av_frame_free(&input);
        av_frame_free(&output);
        avfilter_graph_free(&graph);
    }
};

FfmpegLut3d::FfmpegLut3d(const std::filesystem::path& cube, int width, int height, int threads)
    : graph_(std::make_unique<Graph>()) {
    auto& g = *graph_;
    g.graph = avfilter_graph_alloc();
    g.input = av_frame_alloc();
    g.output = av_frame_alloc();
    if (!g.graph || !g.input || !g.output) {
        error_ = "out of memory";
        return;
    }
    // Thread settings must be in place before the first filter is added to the graph.
    g.graph->nb_threads = threads;
    g.graph->thread_type = AVFILTER_THREAD_SLICE;
    std::string args = "video_size=" + std::to_string(width) + "x" + std::to_string(height) +
                       ":pix_fmt=" + std::to_string(AV_PIX_FMT_BGRA) + ":time_base=1/30:pixel_aspect=1/1";
    if (avfilter_graph_create_filter(&g.source, avfilter_get_by_name("buffer"), "in", args.c_str(), nullptr, g.graph) <
            0 ||
        avfilter_graph_create_filter(&g.sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, g.graph) <
            0) {
        error_ = "cannot make the buffer source or sink";
        return;
    }
    // The names are seen from the parsed text's outside: "outputs" is the source's open end, which
    // feeds lut3d, and "inputs" is the sink's, which takes its result.
    AVFilterInOut* outputs = avfilter_inout_alloc();
    AVFilterInOut* inputs = avfilter_inout_alloc();
    outputs->name = av_strdup("in");
    outputs->filter_ctx = g.source;
    inputs->name = av_strdup("out");
    inputs->filter_ctx = g.sink;
    // The path is ours (a temporary file), quoted for the graph parser.
    std::string description = "lut3d=file='" + cube.string() + "':interp=tetrahedral";
    int parsed = avfilter_graph_parse_ptr(g.graph, description.c_str(), &inputs, &outputs, nullptr);
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    if (parsed < 0 || avfilter_graph_config(g.graph, nullptr) < 0) {
        error_ = "cannot set up lut3d with " + cube.string();
        return;
    }
    g.input->format = AV_PIX_FMT_BGRA;
    g.input->width = width;
    g.input->height = height;
    // Rows are aligned to 64 bytes, so linesize can exceed width * 4: 1080 pixels take 4320 bytes
    // but get a longer row. Hence the row-by-row copies below.
    if (av_frame_get_buffer(g.input, 64) < 0) error_ = "cannot allocate the input frame";
}

// Defined here, where Graph is complete, as unique_ptr needs to delete it.
FfmpegLut3d::~FfmpegLut3d() = default;

bool FfmpegLut3d::load(const pix::PixelBuffer& frame) {
    auto& g = *graph_;
    if (!ok() || frame.width() != g.input->width || frame.height() != g.input->height) return false;
    // If the graph still holds a reference to the last input, this gives the frame its own buffer
    // before it is overwritten.
    if (av_frame_make_writable(g.input) < 0) return false;
    for (int y = 0; y < frame.height(); ++y)
        std::memcpy(g.input->data[0] + static_cast<std::ptrdiff_t>(y) * g.input->linesize[0], frame.row(y),
                    static_cast<std::size_t>(frame.width()) * 4);
    return true;
}

bool FfmpegLut3d::run(pix::PixelBuffer* output) {
    auto& g = *graph_;
    if (!ok()) return false;
    // The source keeps its reference, so the filter writes a new frame and
    // the loaded one stays as it is for the next run.
    if (av_buffersrc_add_frame_flags(g.source, g.input, AV_BUFFERSRC_FLAG_KEEP_REF) < 0) return false;
    if (av_buffersink_get_frame(g.sink, g.output) < 0) return false;
    // An output of another size is left untouched, and the run still counts as done.
    if (output && output->width() == g.output->width && output->height() == g.output->height)
        for (int y = 0; y < output->height(); ++y)
            std::memcpy(output->row(y), g.output->data[0] + static_cast<std::ptrdiff_t>(y) * g.output->linesize[0],
                        static_cast<std::size_t>(output->width()) * 4);
    // Drops the result's buffer so that the same AVFrame can receive the next one.
    av_frame_unref(g.output);
    return true;
}
