// The library grid on 10,000 camera-size assets, each measure beside its
// baseline in the same run:
//   grid load      the newest-first fetch and its video and photo counts
//                  against a bare SQLite select of the same rows (goal 2x);
//   change details after one insert, against the same select (goal 3x);
//   first screen   (430 x 932 points at 3x, 3 columns) until every visible
//                  cell has its final thumbnail, against the same pictures
//                  decoded one after another (goal 1x): the library as its
//                  adding left it (the small pictures it made in the
//                  background), and as if it had made none;
//   fling          over 50 screens at 60 steps a second: the main thread's
//                  CPU time per step against the same fling over label-only
//                  cells (goal 2x), and the share of cells still without
//                  their final thumbnail two steps after they appeared
//                  (goal 5%), over screens never shown (with the small
//                  pictures made on adding, and as if none were made) and
//                  over screens shown before.
//   slow-motion save (slow_motion_save.cpp) against libav* (goal 1.3x).
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstdio>
#include <filesystem>
#include <ctime>
#include <map>
#include <optional>
#include <set>
#include <thread>

#include "app/core/default_settings.h"
#include "app/core/localization_tool.h"
#include "app/core/main_settings.h"
#include "bench/bench_support.h"
#include "bench/library/library_bench_support.h"
#include "bench/library/seeded_library.h"
#include "library/swipe_selecting_collection_view.h"
#include "library/velmora_lite.h"
#include "platform/dispatch/queue.h"
#include "platform/imageio/image_source.h"
#include "platform/media/asset.h"
#include "platform/media/image_generator.h"
#include "platform/ui/device.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"

namespace {

using benchlibrary::Screen;

// The columns of the catalogue's asset rows, as the library reads them.
constexpr const char* kSelect =
    "SELECT a.id, a.media_type, a.media_subtypes, a.creation_date, a.modification_date, a.has_location, a.latitude, "
    "a.longitude, a.altitude, a.horizontal_accuracy, a.location_date, a.favorite, a.hidden, a.duration, "
    "a.pixel_width, a.pixel_height, a.uti, a.version, "
    "EXISTS (SELECT 1 FROM resources r WHERE r.asset_id = a.id AND r.type = 7) "
    "FROM assets a ORDER BY a.creation_date DESC, a.rowid DESC";

void bareSelect(benchmark::State& state) {
    auto library = benchlibrary::seededLibrary();
    if (!library) return state.SkipWithError("no library");
    sqlite3* db = nullptr;
    if (sqlite3_open_v2((library->folder() / "Catalogue.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return state.SkipWithError("no catalogue");
    std::size_t rows = 0;
    for (auto _ : state) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, kSelect, -1, &statement, nullptr);
        rows = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int column = 0; column < sqlite3_column_count(statement); ++column) {
                if (sqlite3_column_type(statement, column) == SQLITE_TEXT)
                    benchmark::DoNotOptimize(std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, column))));
                else
                    benchmark::DoNotOptimize(sqlite3_column_double(statement, column));
            }
            ++rows;
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    state.counters["rows"] = static_cast<double>(rows);
}

photos::AssetFetchResult newestFirst(photos::PhotoLibrary& library) {
    photos::FetchOptions options;
    options.sort = photos::FetchOptions::Sort::creationDateDescending;
    return library.fetchAssets(options);
}

void gridLoad(benchmark::State& state) {
    auto library = benchlibrary::seededLibrary();
    if (!library) return state.SkipWithError("no library");
    for (auto _ : state) {
        auto result = newestFirst(*library);
        benchmark::DoNotOptimize(photos::countOfAssets(result, photos::MediaType::video));
        benchmark::DoNotOptimize(photos::countOfAssets(result, photos::MediaType::image));
    }
}

// Times the change details of the grid's fetch result for each change.
class DetailsTimer : public photos::ChangeObserver {
public:
    explicit DetailsTimer(photos::AssetFetchResult result) : result_(std::move(result)) {}
    void photoLibraryDidChange(const photos::Change& change) override {
        auto start = std::chrono::steady_clock::now();
        auto details = change.changeDetails(result_);
        auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::lock_guard lock(mutex_);
        if (details) result_ = details->fetchResultAfterChanges;
        times_.push_back(seconds);
        changed_.notify_all();
    }
    // The time of the next change's details.
    double next() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !times_.empty(); });
        double seconds = times_.front();
        times_.erase(times_.begin());
        return seconds;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    photos::AssetFetchResult result_;
    std::vector<double> times_;
};

void changeDetails(benchmark::State& state) {
    auto library = benchlibrary::seededLibrary();
    if (!library) return state.SkipWithError("no library");
    auto timer = std::make_shared<DetailsTimer>(newestFirst(*library));
    library->registerChangeObserver(timer);
    const foundation::Data picture = benchlibrary::smallJPEG();
    for (auto _ : state) {
        std::string id;
        library->performChangesAndWait([&](photos::ChangeTransaction& t) {
            auto& request = t.creationRequestForAsset();
            request.addResource(photos::ResourceType::photo, picture);
            id = request.identifier;
        });
        state.SetIterationTime(timer->next());
        // Gone again, so the library stays as built (not timed).
        auto added = library->fetchAssets(std::vector<std::string>{id});
        library->performChangesAndWait([&](photos::ChangeTransaction& t) { t.deleteAssets({added.firstObject()}); });
        timer->next();
    }
    library->unregisterChangeObserver(timer.get());
}

// ---- the first screen

// The library as its adding left it (with the small pictures it made in
// the background), or, with `withoutSmallPictures`, as if none were made.
void firstScreen(benchmark::State& state, bool withoutSmallPictures) {
    Screen& screen = Screen::shared();
    if (!screen.library) return state.SkipWithError("no library");
    for (auto _ : state) {
        std::optional<benchlibrary::SmallPicturesAside> aside;
        if (withoutSmallPictures) aside.emplace(screen.library->folder());
        auto start = std::chrono::steady_clock::now();
        auto grid = screen.showGrid();
        while (!benchlibrary::finalThumbnailsShown(*grid)) {
            dispatch::drainMain();
            screen.window->layoutIfNeeded();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        state.PauseTiming();
        screen.closeGrid();
        state.ResumeTiming();
    }
}

void decodedInTurn(benchmark::State& state) {
    Screen& screen = Screen::shared();
    if (!screen.library) return state.SkipWithError("no library");
    const auto shown = screen.firstScreenAssets();
    const imageio::Size target = screen.thumbnailSize();
    for (auto _ : state) {
        for (const auto& asset : shown) {
            auto file = screen.library->contentFile(asset, photos::ContentVersion::current);
            if (!file) return state.SkipWithError("no file");
            if (asset->mediaType == photos::MediaType::video) {
                auto generator = media::AssetImageGenerator::make(media::Asset::make(file->path));
                generator->appliesPreferredTrackTransform = true;
                imageio::Size size = photos::deliveredSize({1920, 1080}, target, photos::ContentMode::aspectFill);
                double side = std::max(size.width, size.height);
                generator->maximumSize = media::Size{side, side};
                benchmark::DoNotOptimize(generator->copyImage(media::MediaTime::zero()));
            } else {
                auto source = imageio::ImageSource::createFromFile(file->path);
                auto stored = source->pixelSize();
                imageio::Size size = photos::deliveredSize({stored->height, stored->width}, target,
                                                           photos::ContentMode::aspectFill);
                benchmark::DoNotOptimize(source->createThumbnail(static_cast<int>(std::max(size.width, size.height)), false));
            }
        }
    }
    state.counters["cells"] = static_cast<double>(shown.size());
}

// ---- the fling

// 50 screens at 60 steps a second, a fast flick's 15,000 points a second.
constexpr double kStep = 250;
constexpr int kSteps = static_cast<int>(50 * 932 / kStep);

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

struct FlingResult {
    double mainSecondsPerStep = 0;
    double lateShare = 0;  // cells without their final picture two steps after appearing
};

// Scrolls `grid` down by `kStep` points per step, one step every 1/60 s
// of real time; `late(k)` counts the cells that appeared at step k and
// still lack their picture (asked at step k + 2).
template <class Visible, class Late>
FlingResult fling(ui::CollectionView& grid, ui::Window& window, Visible visible, Late late) {
    FlingResult result;
    std::map<int, std::vector<std::string>> appearedAt;
    std::set<std::string> seen;
    std::size_t appeared = 0, lateCells = 0;
    double mainSeconds = 0;
    auto start = std::chrono::steady_clock::now();
    for (int step = 1; step <= kSteps; ++step) {
        double before = threadSeconds();
        grid.setContentOffset({0, step * kStep});
        window.layoutIfNeeded();
        dispatch::drainMain();
        mainSeconds += threadSeconds() - before;
        for (auto& id : visible())
            if (seen.insert(id).second) appearedAt[step].push_back(id), ++appeared;
        if (auto due = appearedAt.find(step - 2); due != appearedAt.end()) lateCells += late(due->second);
        std::this_thread::sleep_until(start + std::chrono::duration<double>(step / 60.0));
    }
    result.mainSecondsPerStep = mainSeconds / kSteps;
    result.lateShare = appeared ? static_cast<double>(lateCells) / appeared : 0;
    return result;
}

// Shows the fling's screens one after another, each until its cells have
// their final pictures: a library browsed before, whose small pictures the
// photo library has kept.
void walkFlingScreens(ui::CollectionView& grid, ui::Window& window, quorin::VelmoraLite& lite) {
    for (int step = 1; step <= kSteps; ++step) {
        grid.setContentOffset({0, step * kStep});
        window.layoutIfNeeded();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!benchlibrary::finalThumbnailsShown(lite) && std::chrono::steady_clock::now() < until) {
            dispatch::drainMain();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}

// Three flings: over screens never shown, of a library as its adding left
// it (the small pictures made in the background); the same as if none had
// been made (every cell decodes its photo or movie); over the same screens
// once they have been shown.
void gridFling(benchmark::State& state) {
    Screen& screen = Screen::shared();
    if (!screen.library) return state.SkipWithError("no library");
    double late[3] = {0, 0, 0}, mainSeconds[3] = {0, 0, 0};
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const int kind = round % 3;
        const bool warm = kind == 2;
        std::optional<benchlibrary::SmallPicturesAside> aside;
        if (kind == 1) aside.emplace(screen.library->folder());
        auto grid = screen.showGrid();
        while (!benchlibrary::finalThumbnailsShown(*grid)) {
            dispatch::drainMain();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        auto& list = *grid->galleryList.get();
        if (warm) {
            walkFlingScreens(list, *screen.window, *grid);
            screen.closeGrid();
            grid = screen.showGrid();
        }
        state.ResumeTiming();
        auto result = fling(
            *grid->galleryList.get(), *screen.window, [&] { return benchlibrary::visibleIdentifiers(*grid); },
            [&](const std::vector<std::string>& ids) { return benchlibrary::cellsWithoutFinalThumbnail(*grid, ids); });
        state.SetIterationTime(result.mainSecondsPerStep);
        late[kind] = result.lateShare;
        mainSeconds[kind] = result.mainSecondsPerStep;
        ++round;
        state.PauseTiming();
        screen.closeGrid();
        aside.reset();
        state.ResumeTiming();
    }
    state.counters["late_first_percent"] = late[0] * 100;
    state.counters["late_none_made_percent"] = late[1] * 100;
    state.counters["late_shown_before_percent"] = late[2] * 100;
    // The main thread's time per step of each fling (the reported time is their mean).
    state.counters["main_ms_first"] = mainSeconds[0] * 1e3;
    state.counters["main_ms_none_made"] = mainSeconds[1] * 1e3;
    state.counters["main_ms_shown_before"] = mainSeconds[2] * 1e3;
}

// A cell of one label: the least a grid cell can be.
class LabelCell : public ui::CollectionViewCell {
public:
    LabelCell() {
        label = ui::make<ui::Label>();
        contentView().addSubview(label);
    }
    void layoutSubviews() override {
        ui::CollectionViewCell::layoutSubviews();
        label->setFrame(bounds());
    }
    std::shared_ptr<ui::Label> label;
};

class LabelGrid : public ui::ViewController, public ui::CollectionViewDataSource, public ui::CollectionViewDelegateFlowLayout {
public:
    LabelGrid() : ui::ViewController("LabelGrid") {}
    void loadView() override {
        auto layout = std::make_shared<ui::FlowLayout>();
        layout->setSectionInset({2, 2, 2, 2});
        layout->setMinimumLineSpacing(2);
        layout->setMinimumInteritemSpacing(2);
        const ui::Rect bounds = ui::Screen::main().bounds();
        double side = bounds.width() / 3 - 5;
        layout->setItemSize({side, side});
        grid = ui::make<ui::CollectionView>(bounds, layout);
        grid->registerClass([] { return std::make_shared<LabelCell>(); }, "Label");
        grid->setDataSource(this);
        grid->setDelegate(this);
        setView(grid);
    }
    int numberOfItemsIn(ui::CollectionView&, int) override { return benchlibrary::kAssets; }
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView& view, ui::IndexPath path) override {
        auto cell = view.dequeueReusableCell<LabelCell>("Label", path);
        cell->label->setText(std::to_string(path.item));
        return cell;
    }
    std::shared_ptr<ui::CollectionView> grid;
};

void labelFling(benchmark::State& state) {
    Screen& screen = Screen::shared();
    for (auto _ : state) {
        state.PauseTiming();
        auto labels = std::make_shared<LabelGrid>();
        screen.window->setRootViewController(labels);
        screen.window->layoutIfNeeded();
        dispatch::drainMain();
        state.ResumeTiming();
        auto result = fling(*labels->grid, *screen.window, [] { return std::vector<std::string>{}; },
                            [](const std::vector<std::string>&) { return std::size_t{0}; });
        state.SetIterationTime(result.mainSecondsPerStep);
        state.PauseTiming();
        screen.window->setRootViewController(nullptr);
        state.ResumeTiming();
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
        std::printf("\n%-28s %10s %-22s %10s %8s %6s\n", "work", "ms", "baseline", "ms", "ratio", "goal");
        for (const Row& row : {Row{"grid_load", "sqlite_select", 2}, Row{"change_details", "sqlite_select", 3},
                               Row{"first_screen", "decoded_in_turn", 1},
                               Row{"first_screen_none_made", "decoded_in_turn", 1},
                               Row{"fling_step", "label_fling_step", 2},
                               Row{"slow_motion_save", "libav_slow_motion", 1.3}}) {
            double work = time(row.work), base = time(row.baseline);
            if (work <= 0 || base <= 0) continue;
            std::printf("%-28s %10.3f %-22s %10.3f %8.2f %6.1f\n", row.work, work, row.baseline, base,
                        ratio(work, base), row.goal);
        }
        std::printf("(first_screen: the library's small pictures made when its assets were added;\n"
                    " first_screen_none_made: as if none were made. fling: main-thread CPU time per step;\n"
                    " cells late two steps after appearing: late_first_percent (screens never shown),\n"
                    " late_none_made_percent (no small pictures made) and late_shown_before_percent, goal 5)\n");
    }

protected:
    // A run's key: its name without "/iterations:n", "/manual_time" and the like.
    std::string key(const std::string& name) const override { return name.substr(0, name.find('/')); }
};

}  // namespace

int main(int argc, char** argv) {
    benchlibrary::prepareProgram();
    auto add = [](const char* name, auto fn) { return benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond); };
    add("sqlite_select", bareSelect)->UseRealTime();
    add("grid_load", gridLoad)->UseRealTime();
    add("change_details", changeDetails)->UseManualTime()->Iterations(20);
    add("first_screen", [](benchmark::State& state) { firstScreen(state, false); })->UseManualTime()->Iterations(5);
    add("first_screen_none_made", [](benchmark::State& state) { firstScreen(state, true); })
        ->UseManualTime()
        ->Iterations(5);
    add("decoded_in_turn", decodedInTurn)->UseRealTime()->Iterations(5);
    add("fling_step", gridFling)->UseManualTime()->Iterations(3);
    add("label_fling_step", labelFling)->UseManualTime()->Iterations(2);
    benchlibrary::registerSlowMotionSave();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
