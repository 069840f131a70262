// What the benchmarks share: the two frame sizes they run at, the frame
// copy they measure against, a folder for their files, a run's time per
// iteration and a reporter that keeps those times for a closing table.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "bench/usable_cores.h"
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

// Runs rows(y0, y1) over `height` rows in bands on the compute workers, a
// few bands a worker, as the kernels' passes share out a frame.
template <class Rows>
void onWorkers(int height, const Rows& rows) {
    auto& pool = gpu::ThreadPool::shared();
    const auto h = static_cast<std::size_t>(height), bands = std::min(h, pool.concurrency() * 4);
    pool.parallelFor(bands, [&](std::size_t band) {
        rows(static_cast<int>(band * h / bands), static_cast<int>((band + 1) * h / bands));
    });
}

// The same copy in bands of rows on the compute workers, the threads the
// kernels run on: the memory floor a multi-threaded filter is held against.
inline void copyFrameOnWorkers(benchmark::State& state, const pix::PixelBufferRef& source) {
    auto target = pix::PixelBuffer::create(source->width(), source->height(), pix::PixelFormat::bgra32);
    const std::size_t bytes = std::min(source->bytesPerRow(), target->bytesPerRow());
    for (auto _ : state) {
        onWorkers(source->height(), [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) std::memcpy(target->row(y), source->row(y), bytes);
        });
        benchmark::DoNotOptimize(target->baseAddress());
    }
}

// The program's arguments with `defaults` added where the command line
// does not set them (each default is "--flag=value").
inline std::vector<char*> withDefaultFlags(int argc, char** argv, const std::vector<const char*>& defaults) {
    std::vector<char*> args(argv, argv + argc);
    for (const char* flag : defaults) {
        const std::string name = std::string(flag).substr(0, std::string(flag).find('='));
        if (std::none_of(argv + 1, argv + argc, [&](const char* a) { return std::string(a).rfind(name, 0) == 0; }))
            args.push_back(const_cast<char*>(flag));
    }
    return args;
}

// Five repetitions of every benchmark, interleaved at random so that a
// change of load falls on all of them alike, reported by their medians.
inline const std::vector<const char*> medianFlags{"--benchmark_repetitions=5",
                                                  "--benchmark_enable_random_interleaving=true",
                                                  "--benchmark_report_aggregates_only=true"};

// Runs the program's benchmarks with `defaults` where the command line sets
// none, reporting to `reporter`; the program's exit status.
inline int runBenchmarks(int argc, char** argv, const std::vector<const char*>& defaults,
                         benchmark::BenchmarkReporter& reporter) {
    auto args = withDefaultFlags(argc, argv, defaults);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

// Prints the machine's load averages and thread counts under a table: the
// figures above are only comparable at a like load.
inline void printMachineLoad() {
    double load[3] = {0, 0, 0};
    if (::getloadavg(load, 3) < 0) load[0] = load[1] = load[2] = -1;
    std::printf("(load average %.1f %.1f %.1f on %u hardware threads; %u cores used; %zu compute workers)\n", load[0],
                load[1], load[2], std::thread::hardware_concurrency(), usableCores(),
                gpu::ThreadPool::shared().concurrency());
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
// (milliseconds) and its counters under its key, keys in the order first
// run; a repeated run keeps its median when the repetitions report one,
// else its last figures (never a spread aggregate's). Programs print their
// table in Finalize.
class TimingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.error_occurred) continue;
            // Repeated runs report their median, which a passing burst of
            // load on a shared machine moves least.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type != Run::RT_Iteration && !median) continue;
            std::string name = key(run.benchmark_name());
            if (!times_.count(name)) order_.push_back(name);
            if (median || !medians_.count(name)) {
                times_[name] = runMilliseconds(run);
                cpuTimes_[name] = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3;
                for (const auto& [label, value] : run.counters) counters_[name][label] = value.value;
            }
            if (median) medians_.insert(name);
        }
    }

protected:
    // A run's key: its name without "/process_time" and "/real_time".
    virtual std::string key(const std::string& benchmarkName) const {
        std::string name = benchmarkName.substr(0, benchmarkName.rfind("/real_time"));
        if (auto at = name.rfind("/process_time"); at != std::string::npos && at + 13 == name.size()) name.resize(at);
        return name;
    }
    // The time under `name`; 0 when no such run finished.
    double time(const std::string& name) const {
        auto it = times_.find(name);
        return it == times_.end() ? 0.0 : it->second;
    }
    // The CPU time under `name` (milliseconds; of every thread of the
    // process when the benchmark measures process CPU time); 0 when none.
    double cpuTime(const std::string& name) const {
        auto it = cpuTimes_.find(name);
        return it == cpuTimes_.end() ? 0.0 : it->second;
    }
    // The counter `which` of the run under `name`; 0 when none.
    double counter(const std::string& name, const std::string& which) const {
        auto run = counters_.find(name);
        if (run == counters_.end()) return 0.0;
        auto it = run->second.find(which);
        return it == run->second.end() ? 0.0 : it->second;
    }
    // The faster of two baselines' figures (wall or CPU), leaving out one
    // that did not run: a floor must not be the slower way to do the same.
    static double faster(double a, double b) { return a <= 0 ? b : b <= 0 ? a : std::min(a, b); }
    static double ratio(double a, double b) { return b > 0 ? a / b : 0.0; }
    const std::vector<std::string>& order() const { return order_; }

private:
    std::map<std::string, double> times_, cpuTimes_;
    std::map<std::string, std::map<std::string, double>> counters_;
    std::set<std::string> medians_;
    std::vector<std::string> order_;
};

}  // namespace benchsupport
