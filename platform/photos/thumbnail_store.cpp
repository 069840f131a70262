/*
 * Keeps JPEG pictures of assets in a folder for each asset under Thumbnails, and makes smaller
 * pictures from them on request. The file name carries the asset version, the content version and
 * the shown size, so storedPicture can choose a file and work out the size to deliver without the
 * original. Raising the asset version is enough to stop older files from matching; storePicture
 * deletes them once a new one is written. Failures are not reported: a picture that cannot be used
 * reads as none.
 */
#include "platform/photos/thumbnail_store.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/foundation/cache_file.h"
#include "platform/imageio/image_encoding.h"
#include "platform/imageio/image_source.h"

namespace photos::detail {

namespace fs = std::filesystem;

namespace {

// Separators are replaced as well, so the identifier stays a single folder name: "AB/L0/001"
// becomes "AB_L0_001".
fs::path folderOf(const fs::path& library, const std::string& localIdentifier) {
    std::string name = localIdentifier;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') c = '_';
    return library / "Thumbnails" / name;
}

// "<asset version>-<content version>-" begins the name of a stored picture;
// the shown size of the picture it came from follows ("4032x3024.jpg").
std::string prefixOf(const Asset& asset, ContentVersion version) {
    // The closing dash ends the number: "7-1-" does not match a name that begins "7-12-".
    return std::to_string(asset.version) + "-" + std::to_string(static_cast<int>(version)) + "-";
}

}  // namespace

std::optional<imageio::Image> storedPicture(const fs::path& library, const Asset& asset, ContentVersion version,
                                            imageio::Size target, ContentMode mode) {
    const std::string prefix = prefixOf(asset, version);
    std::error_code ec;
    for (fs::directory_iterator it(folderOf(library, asset.localIdentifier), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0 || !name.ends_with(".jpg")) continue;
        int width = 0, height = 0;
        if (std::sscanf(name.c_str() + prefix.size(), "%dx%d.jpg", &width, &height) != 2 || width <= 0 || height <= 0)
            continue;
        const imageio::Size out = deliveredSize({double(width), double(height)}, target, mode);
        const double longer = std::max(out.width, out.height);
        auto source = imageio::ImageSource::createFromFile(it->path());
        auto stored = source ? source->pixelSize() : std::nullopt;
        // A stored picture is never enlarged: one 1024 pixels long cannot answer a request for
        // 1200. The search ends here because storePicture leaves one file for each prefix.
        if (!stored || std::max(stored->width, stored->height) < longer) return std::nullopt;
        return source->createThumbnail(static_cast<int>(longer), false);
    }
    return std::nullopt;
}

void storePicture(const fs::path& library, const Asset& asset, ContentVersion version, imageio::Size shown,
                  const imageio::Image& picture) {
    // JPEG holds no transparency, so a picture that is not opaque is not stored, nor is one above
    // the side limit.
    if (std::max(picture.pixelWidth(), picture.pixelHeight()) > kStoredPictureSide || !picture.isOpaque()) return;
    // A library removed meanwhile (its pictures made in the background) is not made again.
    std::error_code gone;
    if (!fs::is_directory(library, gone)) return;
    auto data = imageio::encodeImage(picture, imageio::ImageFormat::jpeg, {{"LossyCompressionQuality", 0.85}});
    if (!data) return;
    const fs::path folder = folderOf(library, asset.localIdentifier);
    const std::string prefix = prefixOf(asset, version);
    const std::string name = prefix + std::to_string(static_cast<int>(shown.width)) + "x" +
                             std::to_string(static_cast<int>(shown.height)) + ".jpg";
    // Older files go only after the new one is written, so a failed write leaves them in place.
    if (!foundation::writeCacheFile(folder / name, *data)) return;
    // What earlier versions of the asset left goes, and another of this one.
    std::error_code ec;
    const std::string thisVersion = std::to_string(asset.version) + "-";
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string other = it->path().filename().string();
        // Storing content version 1 of asset version 7 removes "6-0-" files and "7-1-" files of
        // another size, but keeps "7-0-" ones, which are still current.
        const bool replaced = other.rfind(thisVersion, 0) != 0 || other.rfind(prefix, 0) == 0;
        if (other != name && other.ends_with(".jpg") && replaced) fs::remove(it->path(), ec);
    }
}

void removeStoredPictures(const fs::path& library, const std::string& localIdentifier) {
    std::error_code ec;
    fs::remove_all(folderOf(library, localIdentifier), ec);
}

// Walks into the assets' folders and removes only .tmp files. Without a Thumbnails folder the walk
// does not start, and a removal that fails has its own error code, apart from the walk's.
void removeCutShortPictures(const fs::path& library) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(library / "Thumbnails", ec); !ec && it != fs::end(it);
         it.increment(ec))
        if (std::error_code ignored; it->path().extension() == ".tmp") fs::remove(it->path(), ignored);
}

}  // namespace photos::detail
