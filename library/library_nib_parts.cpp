/*
 * Builds views for the library's screens in code: dark bars, icon buttons, labels, picture tiles
 * and a two-column grid. The functions keep no state between calls; what they make goes back to
 * the caller, who adds it to a view unless the function has already done so. Both top bars are put
 * together from the smaller builders, and their back buttons reach the owner by action name. A
 * list needs the finished screen frame first, since its size comes from the root's bounds.
 */
#include "library/library_nib_parts.h"

#include <string>

#include "platform/ui/accessibility.h"
#include "platform/ui/device.h"
#include "library/grid_flow_layout.h"
#include "library/swipe_selecting_collection_view.h"
#include "library/velmora_albums.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/image.h"

namespace quorin::librarynib {

std::shared_ptr<ui::View> bar(const ui::Rect& frame, double alpha) {
    auto view = ui::make<ui::View>(frame);
    view->setBackgroundColor(ui::Color::rgb255(18, 18, 20).withAlpha(alpha));
    return view;
}

std::shared_ptr<ui::Button> iconButton(const ui::Rect& frame, const char* icon, ui::Responder* owner, const char* action) {
    auto button = ui::make<ui::Button>(frame);
    auto image = ui::Image::named(icon);
    // An icon larger than the button is drawn scaled into it.
    if (image && (image->size().width > frame.width() || image->size().height > frame.height()))
        button->setBackgroundImage(image, ui::ControlStates::normal);
    else
        button->setImage(image, ui::ControlStates::normal);
    // Without both an owner and an action the button is only a picture: it gets no target and no
    // identifier.
    if (owner && action) {
        button->addTarget(owner, action, ui::ControlEvent::touchUpInside);
        // Named after its action ("backButtonAction:" -> "backButton") for scripts.
        std::string name = action;
        // An action without this ending keeps its whole name, colon included ("deleteTapped:"),
        // and one that is just "Action:" is not cut down to an empty identifier.
        if (auto end = name.rfind("Action:"); end != std::string::npos && end > 0) name.erase(end);
        ui::setAccessibilityIdentifier(*button, name);
    }
    return button;
}

std::shared_ptr<ui::Label> label(const ui::Rect& frame, double size, ui::Color colour, ui::TextAlignment alignment,
                                 bool bold) {
    auto l = ui::make<ui::Label>(frame);
    l->setFont(bold ? ui::Font::boldSystem(size) : ui::Font::system(size));
    l->setTextColor(colour);
    l->setTextAlignment(alignment);
    // Long text shrinks to fit before it is cut off, down to 0.6 of its size: a 20-point title
    // goes no lower than 12.
    l->setAdjustsFontSizeToFitWidth(true);
    l->setMinimumScaleFactor(0.6);
    return l;
}

ScreenFrame screenFrame(ui::Responder* owner, const char* backAction) {
    ui::Rect screen = ui::Screen::main().bounds();
    ScreenFrame frame;
    frame.root = ui::make<ui::View>(ui::Rect{0, 0, screen.width(), screen.height()});
    frame.root->setBackgroundColor(ui::Color::black());
    frame.topBar = bar({0, 0, screen.width(), topBarHeight});
    frame.topBar->setAutoresizingMask(ui::Autoresizing::flexibleWidth);
    frame.topBar->addSubview(iconButton({8, 50, 44, 44}, "backIcon", owner, backAction));
    frame.root->addSubview(frame.topBar);
    return frame;
}

// Only sizes and styles the list; the caller still adds it to the root. With a root 800 tall and a
// top of 104, the list gets 696.
void fillBelowTopBar(const ScreenFrame& frame, ui::View& list, double top) {
    const auto bounds = frame.root->bounds();
    list.setFrame({0, top, bounds.width(), bounds.height() - top});
    list.setBackgroundColor(ui::Color::black());
    list.setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
}

std::shared_ptr<ui::ImageView> tilePicture(ui::View& content, const ui::Rect& frame) {
    content.setBackgroundColor(ui::Color::gray(0.12));
    content.setClipsToBounds(true);
    auto image = ui::make<ui::ImageView>(frame);
    image->setContentMode(ui::ContentMode::scaleAspectFill);
    // Aspect fill draws past the frame when the proportions differ, so the overflow is clipped
    // here.
    image->setClipsToBounds(true);
    image->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
    content.addSubview(image);
    return image;
}

std::shared_ptr<ui::View> titleBar(double width, ui::Responder* owner, std::shared_ptr<ui::Label>& title) {
    auto top = bar({0, 0, width, titleBarHeight});
    top->setAutoresizingMask(ui::Autoresizing::flexibleWidth);
    top->addSubview(iconButton({8, 50, 44, 44}, "backIcon", owner, "backButtonAction:"));
    // Leaving 60 points on both sides centres the title on the bar and clears the back button,
    // which ends at 52.
    title = label({60, 56, width - 120, 28}, 20, ui::Color::white(), ui::TextAlignment::center, true);
    top->addSubview(title);
    return top;
}

std::shared_ptr<SwipeSelectingCollectionView> tileList(const ui::Rect& frame) {
    // A grid of columns: a lone last tile lies in the first one.
    auto layout = std::make_shared<GridFlowLayout>();
    // The tiles are square, their side taken from the width given here, not from later resizing.
    const double side = albumTileSide(frame.width());
    layout->setItemSize({side, side});
    auto list = ui::make<SwipeSelectingCollectionView>(frame, layout);
    list->allowsMultipleSelection = true;
    list->setBackgroundColor(ui::Color::black());
    list->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
    return list;
}

}  // namespace quorin::librarynib
