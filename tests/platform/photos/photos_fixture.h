// Shared pieces of the photo library tests: a fresh authorised library,
// pictures and movie files to add, and a list model that applies change
// details the way a collection view applies batch updates.
#pragma once

#include <gtest/gtest.h>

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/data.h"
#include "platform/imageio/image.h"
#include "platform/photos/photo_library.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace photostest {

// A JPEG of w x h stored pixels, tagged with `orientation`.
foundation::Data jpeg(int w, int h, int orientation = 1);
// A JPEG whose Exif says it was taken at `date` ("YYYY:MM:DD HH:MM:SS", UTC).
foundation::Data jpegTakenAt(int w, int h, const std::string& date);
// A HEIF with a disparity map.
foundation::Data heifWithDepth(int w, int h);
// A small DNG.
foundation::Data dng();
// A movie file's boxes (no samples): brand "qt  " or "mp42", w x h, fps, seconds.
void writeMovie(const std::filesystem::path& path, const char* brand, int w, int h, double fps, double seconds);
void writeFile(const std::filesystem::path& path, const foundation::Data& data);

// Child processes (tests/support/child_process.h).
using testsupport::env;
using testsupport::spawnChild;
using testsupport::waitFor;

class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::filesystem::path libraryFolder() const { return folder_.path() / "Library"; }
    std::filesystem::path scratch(const std::string& name) const { return folder_.path() / name; }
    // Adds one JPEG asset (from data) and returns it.
    photos::AssetRef addPhoto(int w = 40, int h = 30, double date = 0, bool favorite = false);
    photos::AssetFetchResult newestFirst();

    testsupport::TempFolder folder_;
    std::shared_ptr<photos::PhotoLibrary> library;
};

// Applies details to `model` with batch-update rules; the objects of
// inserted items come from the result after the change.
std::vector<std::string> applied(const std::vector<std::string>& model,
                                 const photos::FetchResultChangeDetails<photos::Asset>& details);
std::vector<std::string> identifiers(const photos::AssetFetchResult& result);

}  // namespace photostest
