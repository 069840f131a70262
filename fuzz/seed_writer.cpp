// Writes the seed corpus of every fuzz target with the program's own writers:
// a settings record, a defaults file and a keychain file as the program saves
// them, the bundled haptic patterns, a string table, a picture in each image
// format, short movies, a photo catalogue and a script.
//
//   quorin_fuzz_seeds OUTPUT_FOLDER    (writes OUTPUT_FOLDER/<target>/seed-*)
#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>

#include "app/core/default_settings.h"
#include "app/core/keychain_wrapper.h"
#include "editor/adjustment_model.h"
#include "fuzz/seed_names.h"
#include "platform/foundation/data_folder.h"
#include "platform/foundation/plist.h"
#include "platform/foundation/user_defaults.h"
#include "platform/imageio/image_encoding.h"
#include "platform/imageio/raw_image.h"
#include "platform/photos/photo_library.h"
#include "tests/platform/imageio/image_fixtures.h"
#include "tests/platform/media/media_test_support.h"

namespace {

namespace fs = std::filesystem;
using foundation::Data;

// Set once in main before the first seed is written; write() builds every seed path from it.
fs::path output;

// The target must be the name given to QUORIN_FUZZ_TARGET, as it becomes the corpus folder:
// "settings" and "defaults.json" give settings/seed-defaults.json under the output folder. A seed
// left by an earlier run is replaced.
void write(const std::string& target, const std::string& name, const Data& bytes) {
    auto path = output / target / ("seed-" + name);
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

Data readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The record as JSON text, either as a new installation has it or with two programs, a filter and
// a language set. The defaults seed stores the fuller one under its settings key.
std::string settingsJSON(bool withPrograms) {
    auto record = quorin::makeDefaultSettings();
    if (withPrograms) {
        // The first program gives three values and the second four, so the list holds both forms.
        record.programList = quorin::ProgramList{{100.0f, 0.008f, 5200.0f}, {800.0f, 0.25f, 3200.0f, 0.5f}};
        record.selectedFilterCode = 12;
        record.languageCode = "ja";
    }
    return *quorin::JSONCoding<quorin::DefaultSettings>::encode(quorin::snapshot(record));
}

void settingsSeeds() {
    write("settings", "defaults.json", foundation::dataFromString(settingsJSON(false)));
    write("settings", "programs.json", foundation::dataFromString(settingsJSON(true)));
}

void defaultsSeeds(const fs::path& scratch) {
    auto file = scratch / "defaults.plist";
    {
        // The inner block ends this object's life before the file is read back, so the seed is the
        // file as the object left it.
        foundation::UserDefaults defaults(file);
        // One value of each type the defaults target asks for: data, text, boolean, integer and
        // real.
        defaults.setData(quorin::defaultSettingsKey, foundation::dataFromString(settingsJSON(true)));
        defaults.setString("currentLan", "de");
        defaults.setBool("firstOpen", true);
        defaults.setInteger("launchCount", 12);
        defaults.setDouble("lastZoom", 2.5);
    }
    write("defaults", "defaults.plist", readFile(file));
}

void keychainSeeds(const fs::path& scratch) {
    auto file = scratch / "keychain.plist";
    {
        // Owner and service come from seed_names.h because the keychain target opens its input
        // with the same two; under other names its wrapper would not look for these items.
        auto store = foundation::Keychain::inFile(file, quorin::fuzz::keychainOwner);
        quorin::KeychainWrapper wrapper(quorin::fuzz::keychainService, std::nullopt, store.get());
        wrapper.setString("ar", "languageCode");
        wrapper.setBool(true, "signatureNameSwitch");
        // The one item with an accessibility given outright; the others take the wrapper's
        // default.
        wrapper.setInteger(42, "launches", quorin::KeychainItemAccessibility::whenUnlocked);
        wrapper.setFloat(0.5f, "opacity");
        wrapper.setDouble(1e-3, "exposure");
        // The byte 255 cannot occur in UTF-8, so the target's text read of this item meets data
        // that is not text.
        wrapper.setData(Data{0, 1, 2, 255}, "blob");
    }
    write("keychain", "keychain.plist", readFile(file));
    // A bare encoded number, not a keychain file: the target hands its whole input to decodeNumber
    // before it opens it as a store.
    write("keychain", "number", quorin::KeychainWrapper::encodeNumber(quorin::KeychainNumber{std::int64_t{7}}));
}

void hapticSeeds() {
    for (const char* name : {"Spawn.ahap", "SpawnNoSound.ahap", "filmRoll1.ahap", "notification3.ahap"})
        write("haptic_pattern", name, readFile(fs::path(QUORIN_SOURCE_DIR) / "resources" / "haptics" / name));
}

void stringTableSeeds() {
    // The first two entries hold text under "value", one with a comment, the other with accented
    // and Arabic letters. "numbered" has an integer in that place, and "list" is an array where
    // the others are dictionaries.
    foundation::PlistDict table{
        {"languagesTitle", foundation::PlistDict{{"value", std::string("Languages")}, {"comment", std::string("title")}}},
        {"helpISO", foundation::PlistDict{{"value", std::string("ISO \u00e9\u00e8 \u0627\u0644\u0639\u0631\u0628\u064a\u0629")}}},
        {"numbered", foundation::PlistDict{{"value", std::int64_t{3}}}},
        {"list", foundation::PlistArray{std::string("a"), 1.5, true, Data{1, 2}}},
    };
    write("string_table", "table.plist", foundation::xmlPlist(foundation::PlistValue(std::move(table))));
}

void imageSeeds() {
    // One small picture and one set of metadata serve all the encoded formats, so those seeds
    // differ by format and not by content. The orientation is not the upright one, which gives the
    // orientation reader something to find.
    auto image = imageiotest::gradient(24, 16);
    auto metadata = imageiotest::captureMetadata(imageio::Orientation::right);
    write("image_source", "photo.jpg", *imageio::encodeImage(image, imageio::ImageFormat::jpeg, metadata));
    write("image_source", "photo.png", *imageio::encodeImage(image, imageio::ImageFormat::png, metadata));
    write("image_source", "photo.tiff", *imageio::encodeImage(image, imageio::ImageFormat::tiff, metadata));
    // The only seed here written with auxiliary images, so it is the one that takes the target
    // through its loop over auxiliary types. The disparity map is half the picture's size each
    // way, the matte the full size.
    write("image_source", "portrait.heic",
          *imageio::encodeImage(image, imageio::ImageFormat::heif, metadata,
                                {{imageio::AuxiliaryType::disparity, imageiotest::disparityMap(12, 8)},
                                 {imageio::AuxiliaryType::portraitEffectsMatte, imageiotest::matte(24, 16, 1)}}));
    imageio::RawImage raw;
    raw.width = 16;
    raw.height = 12;
    raw.samples.resize(16 * 12);
    // Rising samples make every value different: the first is 500 and the last, at index 191, is
    // 500 + 37 * 191 = 7567, well within 16 bits.
    for (std::size_t i = 0; i < raw.samples.size(); ++i) raw.samples[i] = static_cast<std::uint16_t>(500 + 37 * i);
    write("image_source", "raw.dng", *imageio::encodeDNG(raw, metadata));
}

void mediaSeeds(const fs::path& scratch) {
    mediatest::MovieRecipe withSound;
    withSound.video = media::VideoSettings::make(media::VideoCodec::h264, 32, 24);
    // Four frames with a key frame interval of 2 ask for more than one key frame, and the short
    // tone adds sound to the picture.
    withSound.frames = 4;
    withSound.keyFrameInterval = 2;
    withSound.toneSeconds = 0.05;
    mediatest::writeMovie(scratch / "clip.mov", withSound);
    write("media_asset", "clip.mov", readFile(scratch / "clip.mov"));

    mediatest::MovieRecipe hevc;
    hevc.type = media::FileType::mpeg4;
    hevc.video = media::VideoSettings::make(media::VideoCodec::hevc, 32, 24);
    hevc.frames = 2;
    mediatest::writeMovie(scratch / "clip.mp4", hevc);
    write("media_asset", "clip.mp4", readFile(scratch / "clip.mp4"));

    // A recording in fragments as the storage filling while it was written
    // left it: stopping part-way through its last fragment.
    mediatest::MovieRecipe fragments;
    fragments.video = media::VideoSettings::make(media::VideoCodec::h264, 32, 24);
    fragments.frames = 30;
    fragments.fragmentInterval = 0.1;
    const auto twin = scratch / "twin.mov";
    // Copies the movie at index 29, the last of the 30 frames, while writeMovie is still at work,
    // so the twin lacks whatever the writer adds on finishing. The lambda holds references to
    // locals, which outlive the writeMovie call.
    fragments.appended = [&](int index) {
        if (index == 29) fs::copy_file(scratch / "fragments.mov", twin);
    };
    mediatest::writeMovie(scratch / "fragments.mov", fragments);
    auto bytes = readFile(twin);
    const auto last = mediatest::lastFragment(twin);
    // Without a last fragment there is nowhere to cut, so no part-way seed is written.
    if (last.bytes == 0) return;
    // Keeps the last fragment's index whole and half of what follows it. With a start of 1000, 600
    // bytes in all and 200 of index, the file ends at 1000 + 200 + 200 = 1400 rather than 1600.
    bytes.resize(static_cast<std::size_t>(last.start + last.indexBytes + (last.bytes - last.indexBytes) / 2));
    write("media_asset", "part-way.mov", bytes);
}

void catalogueSeeds(const fs::path& scratch) {
    auto folder = scratch / "Photo Library";
    {
        // The library is let go at the end of this block, before its database is read as plain
        // bytes, since SQLite may keep recent changes in a side file while a connection is open.
        auto library = *photos::PhotoLibrary::open(folder);
        library->setAuthorizationStatus(photos::AuthorizationStatus::authorized);
        library->performChangesAndWait([&](photos::ChangeTransaction& t) {
            auto& photo = t.creationRequestForAsset();
            photo.addResource(photos::ResourceType::photo,
                              *imageio::encodeImage(imageiotest::gradient(8, 6), imageio::ImageFormat::jpeg,
                                                    imageiotest::captureMetadata(imageio::Orientation::up)));
            photo.isFavorite = true;
            auto& album = t.creationRequestForAlbum("Trips");
            // The photo does not exist until the transaction is carried out, so the album refers
            // to it by its placeholder.
            album.addAssets(std::vector<photos::AssetPlaceholder>{photo.placeholderForCreatedAsset()});
        });
    }
    write("photo_catalogue", "catalogue.sqlite", readFile(folder / "Catalogue.sqlite"));
}

void scriptSeeds() {
    // Mixes a comment line with several commands, whole and fractional numbers, and screenshot
    // names that contain a hyphen, a dot and an underscore.
    write("script", "session.txt",
          foundation::dataFromString("# first launch\n"
                                     "screenshot first-run\n"
                                     "tap 195 780\n"
                                     "wait 0.5\n"
                                     "drag 40 400 300 400 0.25\n"
                                     "key volume-up\n"
                                     "key volume-down\n"
                                     "screenshot camera.main_1\n"));
}

// The editor's model as it saves it: fresh, and edited with a crop and a
// filter; a selection section of the library.
void adjustmentSeeds() {
    auto model = quorin::freshAdjustmentModel();
    write("adjustment_data", "fresh.json", foundation::dataFromString(*quorin::encodeAdjustmentModel(model)));
    // Fractions, a negative and whole numbers together, so that the crop record is not all
    // defaults.
    model.cropInfos = {12.5f, -40, 0.25f, 1.5f, 300, 400, 390, 520};
    model.exposure = 0.7f;
    model.saturation = 0;
    // Must stay between -1 and lastEditorFilterIndex, the range the target demands of any model it
    // reads.
    model.selectedFilterId = 42;
    write("adjustment_data", "edited.json", foundation::dataFromString(*quorin::encodeAdjustmentModel(model)));
    // Shares the model's corpus because the adjustment target tries each input with the model,
    // crop and section readers in turn.
    write("adjustment_data", "section.json",
          foundation::dataFromString(*quorin::encodeSelectedSection({2, {0, 5, 17}})));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    output = argv[1];
    // The process number keeps runs at the same time apart. The seed functions share this folder
    // and so use different file names in it.
    auto scratch = fs::temp_directory_path() / ("quorin-seeds-" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    // Comes before the first seed function, so that anything the program's writers keep in the
    // data folder lands in scratch.
    foundation::setDataFolder(scratch / "data");
    settingsSeeds();
    defaultsSeeds(scratch);
    keychainSeeds(scratch);
    hapticSeeds();
    stringTableSeeds();
    imageSeeds();
    mediaSeeds(scratch);
    catalogueSeeds(scratch);
    scriptSeeds();
    adjustmentSeeds();
    std::error_code ignored;
    // The seeds are already written by now, so a failure to clear the scratch folder does not fail
    // the run.
    fs::remove_all(scratch, ignored);
    std::printf("seeds written to %s\n", output.c_str());
    return 0;
}
