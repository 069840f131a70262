// A thumbnail request for a 48-megapixel JPEG in the library, the way the
// camera screen's gallery button asks for one (synchronous, aspect fill),
// against OpenCV decoding the same bytes at a quarter of their size. The
// library keeps a small picture of each photo it holds, and the button's
// request reads that; a second row takes it away before each request, so
// the photo itself is decoded.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "bench/bench_support.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/console.h"
#include "platform/imageio/image_encoding.h"
#include "platform/photos/change_requests.h"
#include "platform/photos/image_manager.h"
#include "platform/photos/photo_library.h"
#include "platform/photos/thumbnail_store.h"

namespace {

constexpr int photoWidth = 8064, photoHeight = 6048;  // 48 megapixels, stored landscape

// A photo-like picture: smooth light with fine detail, so the JPEG has a
// camera file's size (a flat picture would decode unrealistically fast).
const foundation::Data& photoBytes() {
    static const foundation::Data bytes = [] {
        cv::Mat light(photoHeight / 32, photoWidth / 32, CV_8UC3);
        cv::RNG rng(11);
        rng.fill(light, cv::RNG::UNIFORM, 30, 230);
        cv::resize(light, light, cv::Size(photoWidth, photoHeight), 0, 0, cv::INTER_CUBIC);
        cv::Mat detail(photoHeight, photoWidth, CV_8UC3);
        rng.fill(detail, cv::RNG::NORMAL, 0, 6);
        cv::Mat rgb;
        cv::add(light, detail, rgb, cv::noArray(), CV_8UC3);
        // Held upright in the hand: stored landscape, turned by the orientation tag.
        auto image = imageio::Image::fromPixels(photoWidth, photoHeight, imageio::PixelLayout::rgbOpaque, rgb.data,
                                                rgb.step, 1, imageio::Orientation::right);
        auto data = imageio::jpegData(*image, 0.9);
        return data ? *data : foundation::Data{};
    }();
    return bytes;
}

struct Library {
    std::shared_ptr<photos::PhotoLibrary> library;
    photos::AssetRef asset;
};

const Library& library() {
    static const Library shared = [] {
        Library l;
        auto opened = photos::PhotoLibrary::open(benchsupport::processFolder("quorin_bench_photos") / "Library");
        if (!opened) return l;
        l.library = *opened;
        l.library->setAuthorizationStatus(photos::AuthorizationStatus::authorized);
        std::string id;
        l.library->performChangesAndWait([&](photos::ChangeTransaction& t) {
            auto& request = t.creationRequestForAsset();
            request.addResource(photos::ResourceType::photo, photoBytes());
            id = request.identifier;
        });
        l.asset = l.library->fetchAssets(std::vector<std::string>{id}).firstObject();
        // The small picture the library makes of a photo it is given, in the
        // background: made before any request is timed.
        dispatch::settle(600);
        return l;
    }();
    return shared;
}

void openCVReduced(benchmark::State& state) {
    const auto& bytes = photoBytes();
    cv::Mat encoded(1, static_cast<int>(bytes.size()), CV_8U, const_cast<std::uint8_t*>(bytes.data()));
    for (auto _ : state) {
        cv::Mat decoded = cv::imdecode(encoded, cv::IMREAD_REDUCED_COLOR_4);
        if (decoded.empty()) state.SkipWithError("imdecode failed");
        benchmark::DoNotOptimize(decoded.data);
    }
}

// `target` in points as the request gives it; with `decoded`, the
// library's stored small picture of the photo is removed before each one.
void thumbnail(benchmark::State& state, imageio::Size target, bool decoded = false) {
    const auto& l = library();
    if (!l.asset) return state.SkipWithError("no library");
    photos::ImageManager manager(l.library);
    photos::ImageRequestOptions options;
    options.synchronous = true;
    for (auto _ : state) {
        if (decoded) {
            state.PauseTiming();
            photos::detail::removeStoredPictures(l.library->folder(), l.asset->localIdentifier);
            state.ResumeTiming();
        }
        bool delivered = false;
        manager.requestImage(l.asset, target, photos::ContentMode::aspectFill, options,
                             [&](std::optional<imageio::Image> image, const photos::RequestInfo&) {
                                 delivered = image.has_value();
                                 benchmark::DoNotOptimize(image);
                             });
        if (!delivered) state.SkipWithError("no thumbnail");
    }
}

// Prints each request's time against OpenCV's reduced decode.
class RatioReporter : public benchsupport::TimingReporter {
public:
    void Finalize() override {
        ConsoleReporter::Finalize();
        const double base = time("opencv_imdecode_reduced4");
        if (base <= 0) return;
        std::printf("\n48 MP JPEG of %zu bytes\n%-36s %10s %10s\n", photoBytes().size(), "request", "ms", "x OpenCV");
        for (const auto& name : order())
            std::printf("%-36s %10.2f %10.2f%s\n", name.c_str(), time(name), ratio(time(name), base),
                        name == "gallery_button/180x180" ? "  (reads the library's stored small picture)" : "");
        std::printf("(goal: the gallery-button request within 1.5x of OpenCV's quarter-size decode)\n");
    }
};

}  // namespace

int main(int argc, char** argv) {
    foundation::setConsoleQuiet(true);
    auto add = [](const char* name, auto fn) {
        benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond)->UseRealTime();
    };
    add("opencv_imdecode_reduced4", openCVReduced);
    // The gallery button: 60 x 60 points at 3x.
    add("gallery_button/180x180", [](benchmark::State& s) { thumbnail(s, {180, 180}); });
    // The same without a stored small picture: the 48 MP photo decoded.
    add("gallery_button_no_stored/180x180", [](benchmark::State& s) { thumbnail(s, {180, 180}, true); });
    // What the camera screen asks for: its view's size.
    add("screen_view/430x932", [](benchmark::State& s) { thumbnail(s, {430, 932}); });
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::filesystem::remove_all(benchsupport::processFolder("quorin_bench_photos"));
    return 0;
}
