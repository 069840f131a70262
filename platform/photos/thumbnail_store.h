// Small pictures of assets (grid thumbnails, movie frames) kept under the
// library's folder. A picture asked for again (the grid scrolled back, the
// library opened again) is read from a small file instead of decoded from a
// 12-megapixel photo or a movie: a fast fling needs hundreds of thumbnails a
// second, far more than decoding the originals gives. Kept per asset, for
// its version and the content version; an asset's go when it is deleted or
// when a newer version is stored.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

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

}  // namespace photos::detail
