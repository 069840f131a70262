/*
 * Builds photo requests through factories that start from a default value and fill in the private
 * format fields, each drawing an id from one process-wide counter. The thumbnail codec lists
 * depend on which of those formats the request holds.
 */
#include "platform/capture/photo_settings.h"

#include <atomic>

namespace capture {

namespace {
// The first id is 1, so the default 0 in ResolvedPhotoSettings never matches a request.
std::int64_t nextID() {
    static std::atomic<std::int64_t> counter{0};
    return ++counter;
}
}  // namespace

PhotoSettings::PhotoSettings() : uniqueID_(nextID()) {}

PhotoSettings PhotoSettings::make() { return PhotoSettings(); }

PhotoSettings PhotoSettings::withFormat(ProcessedFormat format) {
    PhotoSettings s;
    s.processed_ = format;
    return s;
}

PhotoSettings PhotoSettings::withRawPixelFormat(pix::PixelFormat rawFormat, std::optional<ProcessedFormat> processed) {
    PhotoSettings s;
    s.raw_ = rawFormat;
    s.processed_ = processed;
    return s;
}

PhotoSettings PhotoSettings::bracket(std::optional<pix::PixelFormat> rawFormat, std::optional<ProcessedFormat> processed,
                                     std::vector<BracketedStillImageSettings> frames) {
    PhotoSettings s;
    s.raw_ = rawFormat;
    s.processed_ = processed;
    s.bracket_ = std::move(frames);
    return s;
}

PhotoSettings PhotoSettings::from(const PhotoSettings& settings) {
    // Copying brings the source's id along; without the next line two requests would share it.
    PhotoSettings s = settings;
    s.uniqueID_ = nextID();
    return s;
}

std::vector<pix::PixelFormat> PhotoSettings::availablePreviewPhotoPixelFormatTypes() const {
    return {pix::PixelFormat::bgra32, pix::PixelFormat::yuv420Full, pix::PixelFormat::yuv420Video};
}

std::vector<PhotoCodec> PhotoSettings::availableEmbeddedThumbnailPhotoCodecTypes() const {
    // Only a RAW-only request gets an empty list; one with neither format still offers both
    // codecs.
    if (!processed_ && raw_) return {};
    return {PhotoCodec::jpeg, PhotoCodec::hevc};
}

std::vector<PhotoCodec> PhotoSettings::availableRawEmbeddedThumbnailPhotoCodecTypes() const {
    if (!raw_) return {};
    return {PhotoCodec::jpeg, PhotoCodec::hevc};
}

}  // namespace capture
