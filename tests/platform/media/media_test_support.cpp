/*
 * Makes the movies the media tests need and reads files back to see what they hold. Frames are
 * either flat greys that encode their number or noise that compresses badly; writeMovie and
 * recordUntilStorageFills feed them to an AssetWriter and block in waitFor until it has finished.
 * To imitate failures, a movie is copied while it is still being written, or FullStorage lowers
 * the file-size limit of the whole process. The results are examined either as raw boxes, for
 * fragments, or through the text that ffprobe prints.
 */
#include "tests/platform/media/media_test_support.h"

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <future>
#include <optional>
#include <sstream>
#include <thread>

#include "platform/media/asset_writer.h"

namespace mediatest {

pix::PixelBufferRef numberedFrame(int w, int h, int index, pix::PixelFormat format) {
    auto bgra = pix::PixelBuffer::create(w, h, pix::PixelFormat::bgra32);
    // Neighbouring numbers lie 7 levels apart: index 0 gives 20, 15 gives 125 and 30 gives 230.
    // Past 33 the value no longer fits a byte and wraps, so such a frame can't be told by its
    // number.
    std::uint8_t level = static_cast<std::uint8_t>(20 + 7 * index);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = bgra->row(y);
        for (int x = 0; x < w; ++x) {
            row[4 * x + 0] = level;
            row[4 * x + 1] = level;
            row[4 * x + 2] = level;
            row[4 * x + 3] = 255;
        }
    }
    if (format == pix::PixelFormat::bgra32) return bgra;
    // Grey in Y'CbCr: luma only, neutral chroma.
    auto yuv = pix::PixelBuffer::create(w, h, format);
    bool full = format == pix::PixelFormat::yuv420Full;
    // Video range squeezes 0 to 255 into 16 to 235. For index 15, level 125 becomes 16 + 107 =
    // 123.
    std::uint8_t luma = full ? level : static_cast<std::uint8_t>(16 + level * 219 / 255);
    for (int y = 0; y < h; ++y) std::fill(yuv->row(y, 0), yuv->row(y, 0) + w, luma);
    for (int y = 0; y < yuv->heightOfPlane(1); ++y)
        std::fill(yuv->row(y, 1), yuv->row(y, 1) + 2 * yuv->widthOfPlane(1), 128);
    return yuv;
}

// Reads four bytes per pixel, so the frame must be BGRA. Averaging the whole picture and rounding
// to the nearest step absorbs small coding errors: a mean of 122 gives 14.57, which is still 15.
int frameNumber(const pix::PixelBuffer& frame) {
    double sum = 0;
    long count = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x, ++count) sum += frame.row(y)[4 * x + 1];  // green of BGRA
    return static_cast<int>(std::lround((sum / count - 20) / 7));
}

void waitFor(const std::function<void(std::function<void()>)>& start) {
    // The promise is shared with the callback because this function can return while another
    // thread is still inside set_value. The callback must be called exactly once: a second call
    // throws, and without one the wait never ends.
    auto done = std::make_shared<std::promise<void>>();
    auto future = done->get_future();
    start([done] { done->set_value(); });
    future.wait();
}

media::WriterStatus writeCutShort(const std::filesystem::path& partial, const std::filesystem::path& cut) {
    MovieRecipe recipe;
    recipe.frames = 120;
    recipe.fragmentInterval = 1;
    recipe.appended = [&](int index) {
        // Picture 100 is shown at 3.33 seconds, so the copy is taken partway through the fourth
        // second of the recording. copy_file throws if the target already exists, so each run
        // needs a fresh path.
        if (index == 100) std::filesystem::copy_file(partial, cut);
    };
    return writeMovie(partial, recipe);
}

FullStorage::FullStorage(const std::filesystem::path& file) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    previousLimit_ = limit.rlim_cur;
    // A write refused for the limit fails with an error instead of ending the process.
    previousHandler_ = ::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered, which lets the destructor raise it again without privileges.
    // When the size can't be read, as for an empty path, the limit becomes 0 and no file can grow
    // at all. The signal is ignored before this takes effect, so no write meets the limit with the
    // default action in place.
    limit.rlim_cur = ec ? 0 : size;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

FullStorage::~FullStorage() {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    // The limit goes back first, and only then the signal handler, so that no write can raise the
    // signal in between.
    limit.rlim_cur = previousLimit_;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::signal(SIGXFSZ, previousHandler_);
}

std::filesystem::path movieBesideTwin(const std::filesystem::path& folder) {
    std::error_code ec;
    // Directory order is unspecified and the first match is returned, so the folder should hold a
    // single recording. A folder that can't be opened yields no entries and thus an empty path.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".tmp") return entry.path();
    return {};
}

std::filesystem::path fragmentedTwinOf(std::filesystem::path movie) {
    // Each call drops one extension: "a.mov.3.tmp" becomes "a.mov.3", then "a.mov".
    movie.replace_extension();
    movie.replace_extension();
    return movie;
}

// Both statuses stay unknown when the writer can't be made or started. Noise frames are used so
// that the encoded movie keeps growing and runs into the limit.
StorageFilled recordUntilStorageFills(const std::filesystem::path& path, int fullAfter) {
    StorageFilled seen;
    auto made = media::AssetWriter::make(path, media::FileType::quickTimeMovie);
    if (!made) return seen;
    auto& writer = **made;
    auto input = media::AssetWriterInput::video(media::VideoSettings::make(media::VideoCodec::h264, 320, 240));
    input->setExpectsMediaDataInRealTime(true);
    writer.add(input);
    writer.setMovieFragmentInterval(pix::MediaTime::make(1, 1));
    if (!writer.startWriting()) return seen;
    writer.startSession(pix::MediaTime::zero());
    auto adaptor = media::PixelBufferAdaptor::make(input);
    std::optional<FullStorage> full;
    for (int i = 0; i < 120 && writer.status() == media::WriterStatus::writing; ++i) {
        // The limit is set before this frame is appended, so frames 0 to fullAfter - 1 went in
        // while there was still room.
        if (i == fullAfter) full.emplace(movieBesideTwin(path.parent_path()));
        // The status is checked here too, because an input of a writer that has stopped writing
        // might never become ready.
        while (!input->isReadyForMoreMediaData() && writer.status() == media::WriterStatus::writing)
            std::this_thread::yield();
        adaptor->append(noiseFrame(320, 240, i), pix::MediaTime::make(i, 30));
    }
    // Reached without a limit when fullAfter is 120 or more, or when the writer stopped earlier.
    // The storage then fills just before finishing.
    if (!full) full.emplace(movieBesideTwin(path.parent_path()));
    seen.beforeFinishing = writer.status();
    waitFor([&](auto done) { writer.finishWriting(done); });
    // The limit is lifted only after finishing has ended, so the whole of the finish runs against
    // full storage.
    full.reset();
    seen.finished = writer.status();
    return seen;
}

LastFragment lastFragment(const std::filesystem::path& movie) {
    std::ifstream in(movie, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto type = bytes.rfind("moof");
    if (type == std::string::npos || type < 4) return {};
    LastFragment last;
    // A box begins with a four-byte size followed by its four-byte type, so it starts 4 bytes
    // before the name that was found.
    last.start = type - 4;
    // Box sizes are big-endian: the bytes 00 00 01 2C give 300. Reading stops at the end of the
    // file, so a header that is cut off is not overrun.
    const auto boxSize = [&bytes](std::size_t at) {
        std::uintmax_t size = 0;
        for (std::size_t i = at; i < at + 4 && i < bytes.size(); ++i)
            size = size << 8 | static_cast<unsigned char>(bytes[i]);
        return size;
    };
    last.indexBytes = boxSize(last.start);
    const auto samples = last.start + last.indexBytes;
    // The samples box has to follow the index directly. Its declared size is kept even when the
    // file ends sooner, and that difference is what lets whole() notice a cut.
    if (samples + 8 <= bytes.size() && bytes.compare(samples + 4, 4, "mdat") == 0) last.samplesBytes = boxSize(samples);
    last.bytes = bytes.size() - last.start;
    return last;
}

std::string wholeFragmentBytes(const std::filesystem::path& movie) {
    std::ifstream in(movie, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Does no bounds check of its own; the loop below makes sure that 8 or 16 bytes are left
    // before calling it.
    const auto read = [&bytes](std::size_t at, std::size_t count) {
        std::uint64_t value = 0;
        for (std::size_t i = at; i < at + count; ++i) value = value << 8 | static_cast<unsigned char>(bytes[i]);
        return value;
    };
    // Top-level boxes one after the other, up to the first one cut off.
    std::size_t at = 0, wholeEnd = 0;
    bool afterIndex = false;
    while (bytes.size() - at >= 8) {
        std::uint64_t size = read(at, 4);
        // A size of 1 means that the real size is in the 8 bytes after the type. If those are
        // missing, the size stays 1 and the next check ends the walk.
        if (size == 1 && bytes.size() - at >= 16) size = read(at + 8, 8);
        // A size below 8 couldn't cover its own header and might keep the walk from advancing. A
        // size beyond what is left marks a box cut off. Together these keep the position within
        // the file, so the subtraction in the loop condition can't wrap.
        if (size < 8 || size > bytes.size() - at) break;
        const std::string type = bytes.substr(at + 4, 4);
        at += static_cast<std::size_t>(size);
        // Only an mdat right after a moof moves the end. With ftyp, moov, moof, mdat, moof and
        // then a cut mdat, the result stops after the first mdat and leaves out the second index.
        if (type == "mdat" && afterIndex) wholeEnd = at;
        afterIndex = type == "moof";
    }
    return bytes.substr(0, wholeEnd);
}

pix::PixelBufferRef noiseFrame(int w, int h, int index) {
    auto bgra = pix::PixelBuffer::create(w, h, pix::PixelFormat::bgra32);
    // The seed depends only on the index, so the same number gives the same noise on each run,
    // while different frames get different noise.
    std::uint32_t state = 2654435761u * static_cast<std::uint32_t>(index + 1);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = bgra->row(y);
        for (int x = 0; x < 4 * w; ++x) {
            state = state * 1664525u + 1013904223u;
            // The top byte is taken because the low bits of such a generator repeat after short
            // cycles. The loop covers all four bytes of a pixel, alpha included.
            row[x] = static_cast<std::uint8_t>(state >> 24);
        }
    }
    return bgra;
}

int picturesIn(const std::filesystem::path& movie) {
    auto probe = ffprobe(movie);
    const auto* video = probe.firstOfType("video");
    // ffprobe counts packets here without decoding them. Text that is not a number turns into 0
    // through atoi.
    return video && video->count("nb_read_packets") ? std::atoi(video->at("nb_read_packets").c_str()) : 0;
}

media::WriterStatus writeMovie(const std::filesystem::path& path, const MovieRecipe& recipe) {
    auto writer = media::AssetWriter::make(path, recipe.type);
    if (!writer) return media::WriterStatus::failed;
    auto& w = *writer;
    // Works on a copy, as the recipe is const and its key frame interval and rate override those
    // in the video settings.
    std::optional<media::VideoSettings> video = recipe.video;
    if (video) {
        video->maxKeyFrameInterval = recipe.keyFrameInterval;
        video->expectedFrameRate = recipe.fps;
    }
    // Without video settings the file holds sound only.
    media::AssetWriterInputRef input;
    if (video) {
        input = media::AssetWriterInput::video(video);
        input->setTransform(recipe.transform);
        input->setExpectsMediaDataInRealTime(recipe.live);
        w->add(input);
    }
    media::AssetWriterInputRef audio;
    if (recipe.toneSeconds > 0) {
        audio = media::AssetWriterInput::audio(media::AudioSettings{});
        w->add(audio);
    }
    auto adaptor = input ? media::PixelBufferAdaptor::make(input) : nullptr;
    if (recipe.fragmentInterval > 0) w->setMovieFragmentInterval(pix::MediaTime::makeWithSeconds(recipe.fragmentInterval, 600));
    // Inputs, transform and fragment interval are all set up before this call; the session and the
    // samples come after it.
    if (!w->startWriting()) return w->status();
    w->startSession(pix::MediaTime::zero());
    int width = video && video->width ? video->width : 64, height = video && video->height ? video->height : 48;
    for (int i = 0; input && i < recipe.frames; ++i) {
        // Leaving when the writer is no longer writing keeps a failed writer from holding the test
        // here forever.
        while (!input->isReadyForMoreMediaData()) {
            if (w->status() != media::WriterStatus::writing) return w->status();
            std::this_thread::yield();
        }
        adaptor->append(recipe.frame ? recipe.frame(width, height, i) : numberedFrame(width, height, i),
                        pix::MediaTime::make(i, recipe.fps));
        if (recipe.appended) recipe.appended(i);
    }
    if (audio) {
        const int rate = 44100, chunk = 4410;
        int total = static_cast<int>(recipe.toneSeconds * rate);
        // The tone goes in tenths of a second, the last piece being shorter if need be: 0.25
        // seconds is 11025 samples, sent as 4410, 4410 and 2205.
        for (int at = 0; at < total; at += chunk) {
            pix::AudioSamples samples;
            samples.sampleRate = rate;
            samples.channelCount = 1;
            // The sine is computed from the position in the whole tone, not in the piece, so the
            // wave runs on without a jump between pieces.
            for (int i = at; i < std::min(total, at + chunk); ++i)
                samples.interleaved.push_back(0.5f * static_cast<float>(std::sin(2 * M_PI * 440 * i / rate)));
            pix::SampleTiming timing;
            timing.presentationTimeStamp = pix::MediaTime::make(at, rate);
            while (!audio->isReadyForMoreMediaData()) std::this_thread::yield();
            audio->append(pix::SampleBuffer::audio(std::move(samples), timing));
        }
    }
    waitFor([&](auto done) { w->finishWriting(done); });
    return w->status();
}

std::string Probe::stream(std::size_t index, const std::string& key) const {
    if (index >= streams.size()) return "";
    auto it = streams[index].find(key);
    return it == streams[index].end() ? "" : it->second;
}

// Missing values and "N/A" become NaN, which equals nothing, so an equality check on them fails.
// Only the leading number is read, so this suits plain numbers and not ratios.
double Probe::streamNumber(std::size_t index, const std::string& key) const {
    std::string v = stream(index, key);
    return v.empty() || v == "N/A" ? NAN : std::stod(v);
}

// The pointer leads into this Probe's own streams, so it must not outlive the Probe or a change to
// that vector.
const std::map<std::string, std::string>* Probe::firstOfType(const std::string& codecType) const {
    for (const auto& s : streams) {
        auto it = s.find("codec_type");
        if (it != s.end() && it->second == codecType) return &s;
    }
    return nullptr;
}

// Parses lines of key=value between section markers. If ffprobe can't run or prints nothing, the
// Probe comes back empty instead of reporting an error.
Probe ffprobe(const std::filesystem::path& path) {
    Probe probe;
    std::string command =
        "ffprobe -v error -show_format -show_streams -count_packets '" + path.string() + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return probe;
    std::map<std::string, std::string>* section = nullptr;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        if (text == "[STREAM]") {
            probe.streams.emplace_back();
            // Adding a stream can move the earlier ones in memory, so the pointer is taken anew
            // after each addition.
            section = &probe.streams.back();
        } else if (text == "[FORMAT]") {
            section = &probe.format;
        } else if (text.rfind("[/", 0) == 0) {
            section = nullptr;
        } else if (section) {
            // The split is at the first equals sign, so a value may contain more of them.
            auto eq = text.find('=');
            if (eq != std::string::npos) (*section)[text.substr(0, eq)] = text.substr(eq + 1);
        }
    }
    pclose(pipe);
    return probe;
}

}  // namespace mediatest
