// The nib "EditView", black at the screen's size: the back chevron top left;
// the picture in the zooming scroll view; the menu strip along the bottom
// above the home indicator, the panel area (RAW and depth panels) above it,
// the timeline container just above the panel area (videos only: the
// picture then ends where it begins, and the panels' rulers stay free); the crop
// container over everything but the menu, hidden until the crop item opens.
#include <algorithm>

#include "editor/edit_view.h"
#include "platform/ui/accessibility.h"
#include "platform/ui/button.h"
#include "platform/ui/device.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/nib.h"

namespace quorin {

namespace {

constexpr double menuHeight = 90;
constexpr double homeIndicator = 34;
constexpr double panelHeight = 150;
constexpr double topBar = 56;
constexpr double timelineHeight = 60;

ui::NibContents buildEditView(ui::Object& ownerObject) {
    auto* owner = dynamic_cast<EditView*>(&ownerObject);
    if (!owner) return {};  // only an edit screen owns this nib
    const ui::Rect screen = ui::Screen::main().bounds();
    const double w = screen.width(), h = screen.height();
    const double menuTop = h - homeIndicator - menuHeight;
    const double panelTop = menuTop - panelHeight;

    auto root = ui::make<ui::View>(screen);
    root->setBackgroundColor(ui::Color::black());

    auto scroll = ui::make<ui::ScrollView>(ui::Rect{0, topBar, w, std::max(0.0, panelTop - topBar)});
    scroll->setBackgroundColor(ui::Color::black());
    scroll->setClipsToBounds(true);  // a zoomed picture stays out of the top bar and the panels
    root->addSubview(scroll);
    auto metal = EditMetalView::fromInterface({0, 0, w, scroll->frame().height()});
    metal->setBackgroundColor(ui::Color::black());
    scroll->addSubview(metal);

    auto raw = ui::make<RawFilterList>(ui::Rect{0, panelTop, w, panelHeight});
    root->addSubview(raw);
    auto depth = ui::make<AdjustDepthFilters>(ui::Rect{0, panelTop, w, panelHeight});
    root->addSubview(depth);

    auto timeline = ui::make<ui::View>(ui::Rect{0, panelTop - timelineHeight, w, timelineHeight});
    timeline->setHidden(true);
    root->addSubview(timeline);

    auto layout = std::make_shared<ui::FlowLayout>();
    layout->setScrollDirection(ui::ScrollDirection::horizontal);
    auto menu = ui::make<ui::CollectionView>(ui::Rect{0, menuTop, w, menuHeight}, layout);
    menu->setBackgroundColor(ui::Color::gray(0.11));
    root->addSubview(menu);

    auto cropBox = ui::make<ui::View>(ui::Rect{0, 0, w, menuTop});
    cropBox->setBackgroundColor(ui::Color::black());
    auto crop = ui::make<ui::View>(cropBox->bounds());
    cropBox->addSubview(crop);
    root->addSubview(cropBox);

    auto back = ui::make<ui::Button>(ui::Rect{8, 12, 40, 40});
    back->setImage(ui::Image::named("backIcon"), ui::ControlStates::normal);
    ui::Weak<EditView> weak(owner);
    back->addAction(ui::ControlEvent::touchUpInside, [weak](ui::Control&) {
        if (auto* self = weak.get()) self->backButtonAction();
    });
    ui::setAccessibilityIdentifier(*back, "backButton");  // its outlet's name, for scripts
    root->addSubview(back);

    owner->rawFilterList = raw;
    owner->bottomMenu = menu;
    owner->adjustDepthFilters = depth;
    owner->timeLineContainer = timeline;
    owner->cropView = crop;
    owner->cropContainer = cropBox;
    owner->scrollView = scroll;
    owner->backButton = back;
    owner->metalView = metal;
    owner->bindDisplay(metal);
    return {{root}};
}

}  // namespace

const std::vector<std::string>& EditView::outletNames() {
    static const std::vector<std::string> names{"rawFilterList", "bottomMenu", "adjustDepthFilters",
                                                "timeLineContainer", "cropView", "cropContainer",
                                                "scrollView", "backButton", "metalView"};
    return names;
}

std::vector<std::string> EditView::unboundOutlets() const {
    const bool bound[] = {bool(rawFilterList), bool(bottomMenu), bool(adjustDepthFilters),
                          bool(timeLineContainer), bool(cropView), bool(cropContainer),
                          bool(scrollView), bool(backButton), bool(metalView)};
    std::vector<std::string> unbound;
    for (std::size_t i = 0; i < outletNames().size(); ++i)
        if (!bound[i]) unbound.push_back(outletNames()[i]);
    return unbound;
}

void registerEditViewNib() { ui::NibRegistry::shared().registerNib("EditView", buildEditView); }

}  // namespace quorin
