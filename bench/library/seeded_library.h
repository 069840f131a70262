// The library the library benchmarks measure: 10,000 camera-size assets
// (12-megapixel JPEG and HEIF photos, Live Photos of a HEIF still and a
// 1080p movie, 1080p movies with sound), built once under the build folder
// (with the small pictures the library keeps of what is added) and reused
// by later runs. The files of one kind are hard links of a few
// originals, so the library costs little disk (the originals are kept in a
// folder of their own beside it, so building the library again reuses
// them), and the small picture of
// each original is made once and stored with every asset that shares its
// files instead of being made again from a 12 MP photo or a movie.
#pragma once

#include <filesystem>
#include <memory>

#include "platform/photos/photo_library.h"

namespace benchlibrary {

inline constexpr int kAssets = 10000;

// Points the program's data folder at the seeded library (building it
// first when it is missing or incomplete) and opens it, authorised.
std::shared_ptr<photos::PhotoLibrary> seededLibrary();

// While it lives, the library shows as one that keeps no small pictures
// of its assets (as if none had been made when they were added): they are
// moved aside, and put back (what the time aside made removed) after.
class SmallPicturesAside {
public:
    explicit SmallPicturesAside(const std::filesystem::path& library);
    ~SmallPicturesAside();
    SmallPicturesAside(const SmallPicturesAside&) = delete;
    SmallPicturesAside& operator=(const SmallPicturesAside&) = delete;
    static void restore(const std::filesystem::path& library);

private:
    std::filesystem::path library_;
};

// A picture-and-sound movie: `seconds` at `fps` frames a second, 1920 x
// 1080 H.264 with AAC sound, into `file` (QuickTime); false on failure.
bool writeCameraMovie(const std::filesystem::path& file, double seconds, int fps);

}  // namespace benchlibrary
