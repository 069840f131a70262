// The grid's nibs. "VelmoraLite": on black, a top bar with the back
// button, the title over the counts line and the albums button; the grid;
// a bottom bar with select, columns, recovery and sound files, and above it
// (shown in selection mode) a strip with cancel and delete. "AssetCell": the thumbnail
// filling the cell, the badge at its bottom left, the tick box at its top
// right.
#include <mutex>

#include "app/core/localization_tool.h"
#include "library/grid_flow_layout.h"
#include "library/library_nib_parts.h"
#include "library/swipe_selecting_collection_view.h"
#include "library/velmora_lite.h"
#include "platform/ui/accessibility.h"
#include "platform/ui/device.h"
#include "platform/ui/nib.h"

namespace quorin {

namespace {

constexpr double topBarHeight = 104;
constexpr double bottomBarHeight = 92;

// Builds the screen's view tree in code and fills the owner's view fields. The owner arrives as a
// plain object, so it is cast first: an owner of another class gets empty contents and no view is
// made. Subviews added later lie over earlier ones, so the order of the addSubview calls is part
// of the layout.
ui::NibContents buildVelmoraLite(ui::Object& ownerObject) {
    auto* owner = dynamic_cast<VelmoraLite*>(&ownerObject);
    if (!owner) return {};
    using namespace librarynib;
    ui::Rect screen = ui::Screen::main().bounds();
    const double w = screen.width(), h = screen.height();
    auto root = ui::make<ui::View>(ui::Rect{0, 0, w, h});
    root->setBackgroundColor(ui::Color::black());

    // The grid takes what the two bars leave. On a 390 by 844 screen it starts at 104 and is 844 -
    // 104 - 92 = 648 high, ending at 752 where the bottom bar begins.
    auto grid = ui::make<SwipeSelectingCollectionView>(ui::Rect{0, topBarHeight, w, h - topBarHeight - bottomBarHeight},
                                                       std::make_shared<GridFlowLayout>());
    grid->setBackgroundColor(ui::Color::black());
    // With both sizes flexible and no flexible margin, the grid takes up any change of the root's
    // size and keeps its distance from both bars.
    grid->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
    root->addSubview(grid);

    auto top = bar({0, 0, w, topBarHeight});
    top->setAutoresizingMask(ui::Autoresizing::flexibleWidth);
    top->addSubview(iconButton({8, 50, 44, 44}, "backIcon", owner, "backButtonAction:"));
    // The title and the counts line leave 60 points free on each side, which clears the 44 point
    // buttons: back ends at 52 and albums starts at w - 52.
    auto title = label({60, 48, w - 120, 28}, 20, ui::Color::white(), ui::TextAlignment::center, true);
    auto info = label({60, 76, w - 120, 18}, 12, ui::Color::systemGray());
    auto albums = iconButton({w - 52, 50, 44, 44}, "albumsIconLarge", owner, "albumsButtonAction:");
    auto albumsText = label({w - 52, 86, 44, 14}, 10, ui::Color::systemYellow());
    auto topAlbum = label({w - 140, 60, 84, 24}, 12, ui::Color::white(), ui::TextAlignment::right);
    // This label spans w - 140 to w - 56 and so overlaps the right end of the title. It starts
    // hidden, and the owner gets it as topAlbumLabel.
    topAlbum->setHidden(true);
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{title, info, albums, albumsText, topAlbum})
        top->addSubview(v);
    root->addSubview(top);

    // The bottom bar: four equal columns, an icon over a caption each.
    auto bottom = bar({0, h - bottomBarHeight, w, bottomBarHeight});
    // The flexible top margin keeps the bar on the root's bottom edge when the height changes; its
    // own height stays 92.
    bottom->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleTopMargin);
    // At a width of 390 a column is 97.5 wide, so the second icon starts at 97.5 + (97.5 - 44) / 2
    // = 124.25, centred in its column.
    const double column = w / 4;
    struct Tool {
        const char* icon;
        const char* action;
    };
    // The order here fixes the columns and, through the same index, the captions. Moving an entry
    // means changing the caption indexes used below, both for the texts and for the owner's
    // labels.
    const Tool tools[] = {{"checkBoxIcon", "activateSelectionButtonAction:"},
                          {"grid2", "changeGridButtonAction:"},
                          {"recoveryIcon", "fileRecoveryAction:"},
                          {"micModeOff", "audioFilesGalleryButtonAction:"}};
    std::shared_ptr<ui::Label> captions[4];
    for (int i = 0; i < 4; ++i) {
        bottom->addSubview(iconButton({column * i + (column - 44) / 2, 8, 44, 44}, tools[i].icon, owner, tools[i].action));
        captions[i] = label({column * i + 4, 52, column - 8, 16}, 11, ui::Color::lightGray());
        bottom->addSubview(captions[i]);
    }
    // Only the first two captions get their text here. The recovery and sound file captions stay
    // without one and are handed to the owner as fileRecoveryLabel and audioFilesLabel.
    captions[0]->setText(LocalizationTool::shared().lookupLocalizedString("selectButtonLabel"));
    captions[1]->setText(LocalizationTool::shared().lookupLocalizedString("gridButtonLabel"));
    root->addSubview(bottom);

    // The button floats over the grid and ends 16 points above the bottom bar.
    auto panorama = iconButton({w - 60, h - bottomBarHeight - 60, 44, 44}, "panaromaModeOff", owner, "panoramaButtonAction:");
    root->addSubview(panorama);

    // Selection mode's controls: a strip over the grid's foot, above the tools.
    constexpr double strip = 56;
    // Added after the panorama button, the strip lies over it when visible: at a height of 844 it
    // runs from 696 to 752 and the button from 692 to 736.
    auto deletion = bar({0, h - bottomBarHeight - strip, w, strip});
    deletion->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleTopMargin);
    auto cancelText = label({16, 13, w / 2 - 32, 30}, 17, ui::Color::white());
    auto removeText = label({w / 2 + 16, 13, w / 2 - 32, 30}, 17, ui::Color::systemRed(), ui::TextAlignment::center, true);
    auto trash = ui::make<ui::ImageView>(ui::Rect{w - 48, 15, 26, 26});
    trash->setImage(ui::Image::named("trashIcon"));
    auto cancel = ui::make<ui::Button>(ui::Rect{0, 0, w / 2, strip});
    cancel->addTarget(owner, "cancelButtonAction:", ui::ControlEvent::touchUpInside);
    auto remove = ui::make<ui::Button>(ui::Rect{w / 2, 0, w / 2, strip});
    remove->addTarget(owner, "deleteButtonAction:", ui::ControlEvent::touchUpInside);
    // The two buttons come last so that they lie over the labels and the trash icon. Each fills
    // half of the strip, so a touch anywhere in a half reaches its action.
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{cancelText, removeText, trash, cancel, remove})
        deletion->addSubview(v);
    root->addSubview(deletion);

    // The owner's fields are set from plain pointers, while the shared pointers here end with the
    // function. The views live on through the tree under root, which is the only object returned.
    owner->galleryList = grid.get();
    owner->mediaLibraryTtitle = title.get();
    owner->infoLabel = info.get();
    owner->albumsLabel = albumsText.get();
    owner->topAlbumLabel = topAlbum.get();
    owner->bottomMenu = bottom.get();
    owner->fileRecoveryLabel = captions[2].get();
    owner->audioFilesLabel = captions[3].get();
    owner->panoramaButton = panorama.get();
    owner->deleteView = deletion.get();
    owner->cancelLabel = cancelText.get();
    owner->deleteLabel = removeText.get();
    owner->deleteButton = remove.get();
    owner->deleteIcon = trash.get();
    return {{root}};
}

// Makes one grid cell at a design size of 100 by 100 and needs nothing from the owner. The masks
// of the badge and the tick box carry their places over to the real cell size.
ui::NibContents buildAssetCell(ui::Object&) {
    auto cell = ui::make<AssetCell>(ui::Rect{0, 0, 100, 100});
    ui::setAccessibilityIdentifier(*cell, AssetCell::nibName);
    auto& content = cell->contentView();
    auto image = librarynib::tilePicture(content, content.bounds());
    auto badge = librarynib::label({4, 80, 92, 16}, 11, ui::Color::white(), ui::TextAlignment::left, true);
    badge->setBackgroundColor(ui::Color::black().withAlpha(0.45));
    // The left, right and bottom margins stay at 4 points while top and width give way. In a cell
    // of 130 the badge sits at y 110 and is 122 wide.
    badge->setAutoresizingMask(ui::Autoresizing::flexibleTopMargin | ui::Autoresizing::flexibleWidth);
    auto tick = ui::make<ui::ImageView>(ui::Rect{72, 4, 24, 24});
    // Only the left margin gives way, so the box stays 4 points from the right edge: x 72 becomes
    // 102 in a cell of 130.
    tick->setAutoresizingMask(ui::Autoresizing::flexibleLeftMargin);
    // A new cell starts unticked, and no tick image is set here.
    tick->setHidden(true);
    content.addSubview(badge);
    content.addSubview(tick);
    cell->assetImage = image.get();
    cell->mediaTypeLabel = badge.get();
    cell->selectionImage = tick.get();
    return {{cell}};
}

}  // namespace

// May be called repeatedly and from several threads: the once flag lets one call register both
// builders, and calls arriving meanwhile wait until that is done.
void registerVelmoraLiteNibs() {
    static std::once_flag once;
    std::call_once(once, [] {
        ui::NibRegistry::shared().registerNib("VelmoraLite", buildVelmoraLite);
        ui::NibRegistry::shared().registerNib(AssetCell::nibName, buildAssetCell);
    });
}

}  // namespace quorin
