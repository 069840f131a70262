// The album list's nibs. "VelmoraAlbums": on black, a top bar with the back
// button and the title, the "Albums" heading under it, and the tile list
// below. "AlbumsCell": the picture over the upper part of the tile, the name
// and the count on the dark strip under it.
#include <mutex>

#include "library/grid_flow_layout.h"
#include "library/library_nib_parts.h"
#include "library/velmora_albums.h"
#include "platform/ui/device.h"
#include "platform/ui/nib.h"

namespace quorin {

namespace {

constexpr double headingHeight = 40;
constexpr double nameStripHeight = 44;

ui::NibContents buildVelmoraAlbums(ui::Object& ownerObject) {
    auto* owner = dynamic_cast<VelmoraAlbums*>(&ownerObject);
    if (!owner) return {};
    using namespace librarynib;
    auto frame = screenFrame(owner, "backButtonAction:");
    auto root = frame.root;
    const double w = root->bounds().width();
    auto title = label({60, 56, w - 120, 28}, 20, ui::Color::white(), ui::TextAlignment::center, true);
    frame.topBar->addSubview(title);

    auto heading = label({12, topBarHeight, w - 24, headingHeight}, 17, ui::Color::systemYellow(),
                         ui::TextAlignment::left, true);
    root->addSubview(heading);

    // Two columns: a lone last tile lies in the first one.
    auto layout = std::make_shared<GridFlowLayout>();
    const double side = albumTileSide(w);
    layout->setItemSize({side, side});
    auto list = ui::make<ui::CollectionView>(ui::Rect{}, layout);
    fillBelowTopBar(frame, *list, topBarHeight + headingHeight);
    root->addSubview(list);

    owner->titleLabel = title.get();
    owner->albumsTitleLabel = heading.get();
    owner->albumsList = list.get();
    return {{root}};
}

ui::NibContents buildAlbumsCell(ui::Object&) {
    auto cell = ui::make<AlbumsCell>(ui::Rect{0, 0, 180, 180});
    auto& content = cell->contentView();
    const double w = content.bounds().width(), h = content.bounds().height();
    auto image = librarynib::tilePicture(content, {0, 0, w, h - nameStripHeight});
    auto name = librarynib::label({8, h - nameStripHeight + 4, w - 16, 20}, 14, ui::Color::white(),
                                  ui::TextAlignment::left, true);
    auto count = librarynib::label({8, h - nameStripHeight + 24, w - 16, 16}, 12, ui::Color::systemGray(),
                                   ui::TextAlignment::left);
    for (auto* l : {name.get(), count.get()})
        l->setAutoresizingMask(ui::Autoresizing::flexibleTopMargin | ui::Autoresizing::flexibleWidth);
    content.addSubview(name);
    content.addSubview(count);
    cell->albumThumbImage = image.get();
    cell->albumNameLabel = name.get();
    cell->albumItemCountLabel = count.get();
    return {{cell}};
}

}  // namespace

void registerAlbumNibs() {
    static std::once_flag once;
    std::call_once(once, [] {
        ui::NibRegistry::shared().registerNib("VelmoraAlbums", buildVelmoraAlbums);
        ui::NibRegistry::shared().registerNib(AlbumsCell::nibName, buildAlbumsCell);
    });
}

}  // namespace quorin
