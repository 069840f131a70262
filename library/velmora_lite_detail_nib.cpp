// The pager's nibs. "VelmoraLiteDetail": the paging list over the whole
// screen; over it the navigation bar (back, info, position title, share,
// favourite, delete), the type line under it, and the tool bar at the bottom (edit,
// HDR edit, crop, record audio, play, slow-motion play and save).
// "PhotosCell": a zooming scroll view holding the still, and the container
// a Live Photo is shown in.
#include <mutex>

#include "app/core/padding_label.h"
#include "library/library_nib_parts.h"
#include "library/photos_cell.h"
#include "library/velmora_lite_detail.h"
#include "platform/ui/device.h"
#include "platform/ui/indicators.h"
#include "platform/ui/nib.h"

namespace quorin {

namespace {

// Builds two view trees in code and registers each under a nib name. Either builder lays its views
// out for the screen's size at that moment and leaves later size changes to the autoresizing
// masks. Parents hold their subviews and the returned contents hold the root, while the owner or
// the cell only gets plain pointers as its outlets. Buttons are tied to the pager by action name,
// so a renamed action must be changed here too.
constexpr double navHeight = 104;
constexpr double typeLineHeight = 30;
constexpr double toolBarHeight = 96;

ui::NibContents buildVelmoraLiteDetail(ui::Object& ownerObject) {
    auto* owner = dynamic_cast<VelmoraLiteDetail*>(&ownerObject);
    // An owner of another class gets empty contents, since the actions and outlets below need the
    // pager.
    if (!owner) return {};
    using namespace librarynib;
    ui::Rect screen = ui::Screen::main().bounds();
    const double w = screen.width(), h = screen.height();
    auto root = ui::make<ui::View>(ui::Rect{0, 0, w, h});
    root->setBackgroundColor(ui::Color::black());

    // Added to the root first, so that the bars added later lie over it.
    auto list = ui::make<ui::CollectionView>(ui::Rect{0, 0, w, h}, std::make_shared<ui::FlowLayout>());
    list->setBackgroundColor(ui::Color::black());
    list->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
    root->addSubview(list);

    // Turned, the bars keep their buttons at their ends and their texts in the middle.
    auto nav = bar({0, 0, w, navHeight}, 0.85);
    nav->setAutoresizingMask(ui::Autoresizing::flexibleWidth);
    nav->addSubview(iconButton({8, 50, 44, 44}, "backIcon", owner, "backButtonAction:"));
    nav->addSubview(iconButton({56, 50, 44, 44}, "infoOff", owner, "infoButtonAction:"));
    auto share = iconButton({w - 152, 50, 44, 44}, "shareIcon", owner, "shareButtonAction:");
    // The title fills the gap between the info button, which ends at 100, and the share button:
    // 104 + (w - 256) is w - 152, where share begins. At a width of 390 it runs from 104 to 238.
    auto title = label({104, 54, w - 256, 32}, 18, ui::Color::white(), ui::TextAlignment::center, true);
    title->setAutoresizingMask(ui::Autoresizing::flexibleWidth);
    // Smaller than its neighbours but on their centre line: 54 + 18 and 50 + 22 are both 72.
    auto fav = ui::make<ui::Button>(ui::Rect{w - 100, 54, 36, 36});
    fav->setBackgroundImage(ui::Image::named("favEmptyIcon"), ui::ControlStates::normal);
    fav->addTarget(owner, "favButtonAction:", ui::ControlEvent::touchUpInside);
    auto remove = iconButton({w - 54, 50, 44, 44}, "trashIcon", owner, "deleButtonAction:");
    for (const auto& right : std::initializer_list<std::shared_ptr<ui::View>>{share, fav, remove})
        right->setAutoresizingMask(ui::Autoresizing::flexibleLeftMargin);
    nav->addSubview(share);
    nav->addSubview(title);
    nav->addSubview(fav);
    nav->addSubview(remove);
    root->addSubview(nav);

    // Starts where the navigation bar ends, so it covers 104 to 134.
    auto typeBar = bar({0, navHeight, w, typeLineHeight}, 0.6);
    typeBar->setAutoresizingMask(ui::Autoresizing::flexibleWidth);
    auto type = label({16, 4, w - 32, 22}, 14, ui::Color::systemYellow(), ui::TextAlignment::center, true);
    type->setAutoresizingMask(ui::Autoresizing::flexibleWidth);
    typeBar->addSubview(type);
    root->addSubview(typeBar);

    // The flexible top margin keeps the bar at the bottom edge when the height changes.
    auto tools = bar({0, h - toolBarHeight, w, toolBarHeight}, 0.85);
    tools->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleTopMargin);
    struct Tool {
        const char* icon;
        const char* action;
        // Points at the pager's own member, so the loop below can fill it in.
        ui::Weak<ui::Button>* outlet;
    };
    // The order here is the order on screen, from left to right.
    const Tool toolList[] = {
        {"editIcon", "editButtonAction:", &owner->editButton},
        {"hdrModeOff", "hdrEditButtonAction:", &owner->hdrEditButton},
        {"cropIcon", "cropPanaromaButtonAction:", &owner->cropPanaromaButton},
        {"audioPhotoOff", "recordAudioButtonAction:", &owner->recordAudioButton},
        {"playIcon", "playNormalVideoButtonAction:", &owner->playNormalVideoButton},
        {"slowMotionModeOff", "playSlowMotionButtonAction:", &owner->playSlowMotionButton},
        {"saveIcon", "saveSlowMotionButtonAction:", &owner->saveSlowMotionButton},
    };
    // The bar is shared out equally, with each 44-point button centred in its slot. At a width of
    // 420 a slot is 60, so the buttons start at 8, 68 and so on up to 368. A new entry narrows the
    // slots by itself; a slot under 44 would make buttons overlap.
    const double slot = w / double(std::size(toolList));
    for (std::size_t i = 0; i < std::size(toolList); ++i) {
        auto button = iconButton({slot * double(i) + (slot - 44) / 2, 14, 44, 44}, toolList[i].icon, owner, toolList[i].action);
        button->setAutoresizingMask(ui::Autoresizing::flexibleLeftMargin | ui::Autoresizing::flexibleRightMargin);
        tools->addSubview(button);
        *toolList[i].outlet = button.get();
    }
    root->addSubview(tools);

    // The outlets hidePlayer() fades are navView, topBar (the type line) and toolBarView.
    owner->detailList = list.get();
    owner->navView = nav.get();
    owner->topBar = typeBar.get();
    owner->toolBarView = tools.get();
    owner->titleLabel = title.get();
    owner->typeLabel = type.get();
    owner->favButton = fav.get();
    return {{root}};
}

// The owner is not used: the outlets belong to the cell, which is itself the root.
ui::NibContents buildPhotosCell(ui::Object&) {
    ui::Rect screen = ui::Screen::main().bounds();
    auto cell = ui::make<PhotosCell>(ui::Rect{0, 0, screen.width(), screen.height()});
    auto& content = cell->contentView();
    const auto fill = ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight;
    auto scroll = ui::make<ui::ScrollView>(content.bounds());
    scroll->setAutoresizingMask(fill);
    auto still = ui::make<ui::ImageView>(scroll->bounds());
    still->setContentMode(ui::ContentMode::scaleAspectFit);
    still->setAutoresizingMask(fill);
    scroll->addSubview(still);
    auto container = ui::make<ui::View>(content.bounds());
    container->setAutoresizingMask(fill);
    // The container covers the scroll view, so it must let touches through for zooming to work.
    container->setUserInteractionEnabled(false);
    auto live = ui::make<media::LivePhotoView>(container->bounds());
    live->setAutoresizingMask(fill);
    container->addSubview(live);
    // This label, the type label and the play button start hidden, all at the top left corner, and
    // would overlap if shown without being placed.
    auto loading = librarynib::label({0, 0, 200, 20}, 12, ui::Color::white());
    loading->setHidden(true);
    auto type = ui::make<PaddingLabel>(ui::Rect{0, 0, 80, 20});
    type->setHidden(true);
    auto play = ui::make<ui::Button>(ui::Rect{0, 0, 60, 60});
    play->setHidden(true);
    // Later views lie over earlier ones, which puts the play button on top.
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{scroll, container, loading, type, play})
        content.addSubview(v);
    cell->scrollView = scroll.get();
    cell->filteredImageView = still.get();
    cell->livePreviewContainer = container.get();
    cell->livePreview = live.get();
    cell->loadinhLabel = loading.get();
    cell->mediaType = type.get();
    cell->playButton = play.get();
    return {{cell}};
}

}  // namespace

// Must run before either nib is loaded by name. Further calls, even from several threads, register
// nothing again.
void registerVelmoraLiteDetailNibs() {
    static std::once_flag once;
    std::call_once(once, [] {
        ui::NibRegistry::shared().registerNib("VelmoraLiteDetail", buildVelmoraLiteDetail);
        ui::NibRegistry::shared().registerNib(PhotosCell::nibName, buildPhotosCell);
    });
}

}  // namespace quorin
