/*
 * Paints small test pictures in memory, stores them in the test photo library as assets and drives
 * the editor screen over them. A test adds an asset, may give it an earlier edit, opens the screen
 * on it, taps or crops, and closes it. The library and the current screen are held in members, so
 * a helper that touches the screen needs an earlier successful open. Work moves on only when the
 * queues and the test clock are run, which settle does in turns.
 */
#include "tests/editor/edit_screen_fixture.h"

#include <cstdlib>
#include <cstring>

#include "crop/image_cropping.h"
#include "platform/dispatch/queue.h"
#include "platform/imageio/image_encoding.h"
#include "platform/imageio/image_source.h"
#include "platform/pix/pixel_buffer.h"
#include "platform/ui/controller_registry.h"
#include "platform/ui/window.h"
#include "tests/support/hang_guard.h"

namespace editortest {

namespace {

// The orientation is only a tag on the image: the pixels are painted and stored as w x h whatever
// it says. It must be a value orientationFromEXIF accepts, since the result is dereferenced
// unchecked.
template <class F>
foundation::Data jpegOf(int w, int h, int orientation, F colour) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgba c = colour(x, y);
            // Four bytes a pixel in unpadded rows: at w = 200, pixel (3, 2) starts at byte (2 *
            // 200 + 3) * 4 = 1612.
            auto* p = &bytes[(static_cast<std::size_t>(y) * w + x) * 4];
            p[0] = static_cast<std::uint8_t>(c.r), p[1] = static_cast<std::uint8_t>(c.g);
            p[2] = static_cast<std::uint8_t>(c.b), p[3] = 255;
        }
    auto image = imageio::Image::fromPixels(w, h, imageio::PixelLayout::rgbaStraight, bytes.data(),
                                            static_cast<std::size_t>(w) * 4, 1,
                                            *imageio::orientationFromEXIF(orientation));
    return *imageio::encodeImage(*image, imageio::ImageFormat::jpeg, {{"LossyCompressionQuality", 1.0}});
}

}  // namespace

foundation::Data redBlueJPEG(int w, int h, int orientation) {
    // Integer halving gives an odd column to blue: w = 5 paints columns 0 and 1 red, 2 to 4 blue.
    return jpegOf(w, h, orientation, [w](int x, int) { return x < w / 2 ? Rgba{220, 0, 0} : Rgba{0, 0, 220}; });
}

foundation::Data plainJPEG(int w, int h, Rgba colour) {
    return jpegOf(w, h, 1, [colour](int, int) { return colour; });
}

foundation::Data texturedDepthHEIF(int w, int h) {
    const Rgba colours[3] = {{220, 20, 20}, {235, 235, 235}, {20, 40, 220}};
    // The square's column and row numbers are added, so neighbouring squares always differ: (20,
    // 9) gives (2 + 1) % 3 = 0, red.
    auto picture = imageio::decodeImage(jpegOf(w, h, 1, [&](int x, int y) { return colours[(x / 8 + y / 8) % 3]; }));
    auto map = pix::PixelBuffer::create(w / 2, h / 2, pix::PixelFormat::disparityFloat32);
    for (int y = 0; y < h / 2; ++y)
        for (int x = 0; x < w / 2; ++x) {
            // For w = 160 the map is 80 wide and runs from 0.2 at x = 0 to 0.2 + 79 / 80 = 1.1875
            // at the right edge.
            const float v = 0.2f + static_cast<float>(x) / static_cast<float>(w / 2);
            std::memcpy(map->row(y) + x * 4, &v, 4);
        }
    return *imageio::encodeImage(*picture, imageio::ImageFormat::heif, {}, {{imageio::AuxiliaryType::disparity, map}});
}

double meanDifference(const gpu::Texture& a, const gpu::Texture& b) {
    // 255 is the largest mean possible, so a size mismatch reads as wholly different, and no texel
    // outside the smaller picture is read.
    if (a.width() != b.width() || a.height() != b.height()) return 255;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const Rgba p = texel(a, x, y), q = texel(b, x, y);
            sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
        }
    return sum / (3.0 * a.width() * a.height());
}

foundation::Data modelData(const quorin::AdjustmentModelEncode& model) {
    return foundation::dataFromString(*quorin::encodeAdjustmentModel(model));
}

void EditScreenTest::SetUp() {
    ScreenTest::SetUp();
    quorin::registerEditView();
    library = photos::PhotoLibrary::shared();
    library->setAuthorizationStatus(photos::AuthorizationStatus::authorized);
}

void EditScreenTest::TearDown() {
    if (edit) {
        // Cleared before the screen goes, and the dismissal is settled while the fixture still
        // owns the screen. A test that closed the screen itself skips the dismissal.
        edit->isUnsaved = false;
        if (edit->presentingViewController()) edit->dismiss(false);
        settle();
        edit.reset();
    }
    ScreenTest::TearDown();
}

photos::AssetRef EditScreenTest::addPhoto(const foundation::Data& data, const std::string& filename) {
    std::string id;
    auto error = library->performChangesAndWait([&](photos::ChangeTransaction& t) {
        photos::ResourceCreationOptions options;
        options.originalFilename = filename;
        auto& creation = t.creationRequestForAsset();
        creation.addResource(photos::ResourceType::photo, data, options);
        // The identifier is taken inside the change block, where the creation request lives; the
        // finished asset is then fetched by it.
        id = creation.placeholderForCreatedAsset().localIdentifier;
    });
    EXPECT_FALSE(error) << (error ? photos::describe(*error) : "");
    auto placeholder = std::make_shared<photos::Asset>();
    placeholder->localIdentifier = id;
    return refreshed(placeholder);
}

photos::AssetRef EditScreenTest::addVideo(const std::filesystem::path& movie) {
    std::string id;
    auto error = library->performChangesAndWait(
        [&](photos::ChangeTransaction& t) { id = t.creationRequestForAssetFromVideo(movie).identifier; });
    EXPECT_FALSE(error) << (error ? photos::describe(*error) : "");
    return library->fetchAssets(std::vector<std::string>{id}).firstObject();
}

// Only the identifier of the given asset is read, so an outdated reference or a bare placeholder
// will do.
photos::AssetRef EditScreenTest::refreshed(const photos::AssetRef& asset) {
    return library->fetchAssets(std::vector<std::string>{asset->localIdentifier}).firstObject();
}

void EditScreenTest::giveEdit(const photos::AssetRef& asset, const foundation::Data& rendered,
                              photos::AdjustmentData data) {
    photos::ContentEditingInput input;
    input.assetIdentifier = asset->localIdentifier;
    input.mediaType = photos::MediaType::image;
    photos::ContentEditingOutput output(input);
    output.adjustmentData = std::move(data);
    // The rendering must be in its file before the change that hands the output to the library. A
    // failed assertion here leaves only this helper, not the calling test.
    ASSERT_TRUE(foundation::writeFileAtomically(output.renderedContentURL(), rendered));
    auto error = library->performChangesAndWait(
        [&](photos::ChangeTransaction& t) { t.changeRequest(asset).contentEditingOutput = output; });
    ASSERT_FALSE(error) << photos::describe(*error);
}

std::shared_ptr<quorin::EditView> EditScreenTest::open(const photos::AssetRef& asset) {
    edit = std::dynamic_pointer_cast<quorin::EditView>(ui::ViewControllerRegistry::shared().make("EditView"));
    EXPECT_TRUE(edit);
    if (!edit) return nullptr;
    // Set before presenting, because the screen loads its asset once it is presented.
    edit->assetObject = asset;
    edit->modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
    nav->present(edit, true);
    settle();
    return edit;
}

void EditScreenTest::closeScreen() {
    // With this mark left set, confirmClose would ask about unsaved edits instead of closing.
    edit->isUnsaved = false;
    edit->confirmClose();
    settle();
    edit.reset();
}

void EditScreenTest::settle(double seconds) {
    // Queue work can start timers and timers can queue work, hence several rounds. The clock moves
    // by three times the argument: settle(3) advances it nine seconds.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(dispatch::settle(testsupport::kHangGuardSeconds));
        clock.advance(seconds);
    }
}

ui::AlertController* EditScreenTest::alert() const { return ui::presentedAlert(*window); }

ui::View* EditScreenTest::menuItemCell(int item) {
    auto& menu = *edit->bottomMenu;
    menu.scrollToItem({0, item}, ui::ScrollPosition::centeredHorizontally, false);
    // Layout is forced so that the cell scrolled to can be fetched at once.
    menu.layoutIfNeeded();
    return menu.cellForItem({0, item});
}

ui::View* EditScreenTest::tileCell(quorin::TileList& list, int row) {
    list.scrollToItem({0, row}, ui::ScrollPosition::centeredHorizontally, false);
    list.layoutIfNeeded();
    return list.cellForItem({0, row});
}

void EditScreenTest::tapMenuItem(int item) {
    auto* cell = menuItemCell(item);
    ASSERT_TRUE(cell) << item;
    tap(*cell);
}

void EditScreenTest::chooseFilm(int menuItem, int row) {
    tapMenuItem(menuItem);
    auto* tile = tileCell(*edit->rawFilterList->filmsList, row);
    ASSERT_TRUE(tile) << row;
    tap(*tile);
}

void EditScreenTest::cropCentre(ui::Size size) {
    // Never presented: it only serves as the sender in the crop callback below.
    auto crop = std::make_shared<quorin::CropViewController>(std::nullopt, quorin::Config{},
                                                             quorin::CropViewControllerMode::normal, nullptr);
    quorin::CropInfo info;
    info.scale = 1;
    info.cropSize = size;
    // Fixed to the 200 x 100 photo. With no translation or rotation set, a size of 80 x 60 takes x
    // from 60 to 140 and y from 20 to 80.
    info.imageViewSize = {200, 100};
    ASSERT_TRUE(edit->uiImageForCrop);
    auto cropped = quorin::applyCropTransform(*edit->uiImageForCrop, info);
    ASSERT_TRUE(cropped);
    edit->cropScreenDidCrop(*crop, *cropped, info, 0, 0);
    settle();
}

}  // namespace editortest
