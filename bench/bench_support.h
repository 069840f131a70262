// What the benchmarks share: the two frame sizes they run at, the frame
// copy they measure against, a folder for their files, a run's time per
// iteration and a reporter that keeps those times for a closing table.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/gpu/thread_pool.h"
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

// The same copy in bands of rows on the compute workers, the threads the
// kernels run on: the memory floor a multi-threaded filter is held against.
inline void copyFrameOnWorkers(benchmark::State& state, const pix::PixelBufferRef& source) {
    auto target = pix::PixelBuffer::create(source->width(), source->height(), pix::PixelFormat::bgra32);
    auto& pool = gpu::ThreadPool::shared();
    const std::size_t bands = pool.concurrency() * 4, rows = static_cast<std::size_t>(source->height());
    const std::size_t bytes = std::min(source->bytesPerRow(), target->bytesPerRow());
    for (auto _ : state) {
        pool.parallelFor(bands, [&](std::size_t band) {
            for (std::size_t y = band * rows / bands; y < (band + 1) * rows / bands; ++y)
                std::memcpy(target->row(static_cast<int>(y)), source->row(static_cast<int>(y)), bytes);
        });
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

// The console reporter, keeping each finished run's time per iteration
// (milliseconds) under its key, keys in the order first run; a repeated
// run keeps its last time. Programs print their table in Finalize.
class TimingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            std::string name = key(run.benchmark_name());
            if (!times_.count(name)) order_.push_back(name);
            times_[name] = runMilliseconds(run);
        }
    }

protected:
    // A run's key: its name without "/real_time".
    virtual std::string key(const std::string& benchmarkName) const {
        return benchmarkName.substr(0, benchmarkName.rfind("/real_time"));
    }
    // The time under `name`; 0 when no such run finished.
    double time(const std::string& name) const {
        auto it = times_.find(name);
        return it == times_.end() ? 0.0 : it->second;
    }
    static double ratio(double a, double b) { return b > 0 ? a / b : 0.0; }
    const std::vector<std::string>& order() const { return order_; }

private:
    std::map<std::string, double> times_;
    std::vector<std::string> order_;
};

}  // namespace benchsupport
