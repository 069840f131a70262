// Small pictures of assets (grid thumbnails, movie frames) kept under the
// library's folder. A picture asked for again (the grid scrolled back, the
// library opened again) is read from a small file instead of decoded from a
// 12-megapixel photo or a movie: a fast fling needs hundreds of thumbnails a
// second, far more than decoding the originals gives. Kept per asset, for
// its version and the content version; an asset's go when it is deleted or
// when a newer version is stored.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/imageio/geometry.h"
#include "platform/imageio/image.h"
#include "platform/photos/image_manager.h"

namespace photos::detail {

// Pictures up to this longer side are kept; larger ones (a pager's) are not.
inline constexpr int kStoredPictureSide = 512;

// The stored picture of the asset at its delivered size for `target`
// (stored pixels, the orientation kept); none when none is stored or the
// stored one is smaller.
std::optional<imageio::Image> storedPicture(const std::filesystem::path& library, const Asset& asset,
                                            ContentVersion version, imageio::Size target, ContentMode mode);
// Keeps `picture` (delivered from a picture of `shown` pixels) when it is
// opaque and small enough; replaces what was kept for earlier versions.
void storePicture(const std::filesystem::path& library, const Asset& asset, ContentVersion version,
                  imageio::Size shown, const imageio::Image& picture);
void removeStoredPictures(const std::filesystem::path& library, const std::string& localIdentifier);
// Removes what a process killed while it stored a picture left half
// written ("<name>.<uuid>.tmp").
void removeCutShortPictures(const std::filesystem::path& library);

// Makes the stored picture (kStoredPictureSide on its longer side) of each
// asset just added or whose content changed, in the background: a grid
// shown for the first time then reads small files instead of decoding
// 12-megapixel photos and movies. Photos no larger than that decode as
// fast as their copy would and are left alone, as are items not on the
// device; a library closed by then is left alone too.
void makeStoredPicturesLater(const PhotoLibrary::Borrowed& library, const std::vector<std::string>& localIdentifiers);

}  // namespace photos::detail
