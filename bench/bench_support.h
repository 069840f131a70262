// What the benchmarks share: the two frame sizes they run at, the frame
// copy they measure against, a folder for their files, and a run's time
// per iteration.
#pragma once

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "platform/pix/pixel_buffer.h"

namespace benchsupport {

struct FrameSize {
    int width, height;
    std::string name() const { return std::to_string(width) + "x" + std::to_string(height); }
};

inline const FrameSize sizes[] = {{1920, 1080}, {3840, 2160}};

// Copies `source` into a buffer of its size, once per iteration: the floor
// a filter's time per frame is held against.
inline void copyFrame(benchmark::State& state, const pix::PixelBufferRef& source) {
    auto target = pix::PixelBuffer::create(source->width(), source->height(), pix::PixelFormat::bgra32);
    for (auto _ : state) {
        target->copyFrom(*source);
        benchmark::DoNotOptimize(target->baseAddress());
    }
}

// A fresh folder for this process's files under the temporary folder,
// named `prefix`_<process id>; the program removes it when it ends.
inline std::filesystem::path processFolder(const std::string& prefix) {
    auto folder = std::filesystem::temp_directory_path() / (prefix + "_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    return folder;
}

// Wall time per iteration of a finished run, in milliseconds.
inline double runMilliseconds(const benchmark::BenchmarkReporter::Run& run) {
    return run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3;
}

}  // namespace benchsupport
