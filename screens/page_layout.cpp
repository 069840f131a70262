/*
 * Builds a settings page from top to bottom around one cursor, the y position at which the next
 * block goes. The constructor creates the root, title bar and rule; the stacking methods then add
 * views to the root at the cursor and move it past their height plus a gap. Call order is
 * therefore the order on the page. Positions are plain frames computed from the screen's width at
 * build time, and the autoresizing masks adapt most of the views later.
 */
#include "screens/page_layout.h"

#include "platform/ui/accessibility.h"
#include "platform/ui/device.h"

namespace quorin {

namespace {

constexpr double margin = 20;
constexpr double titleBarBottom = 104;

}  // namespace

std::shared_ptr<ui::Label> makeTextLabel(const ui::Rect& frame, ui::Font font, ui::Color colour, int lines) {
    auto label = ui::make<ui::Label>(frame);
    label->setFont(font);
    label->setTextColor(colour);
    label->setNumberOfLines(lines);
    label->setAutoresizingMask(ui::Autoresizing::flexibleWidth);
    return label;
}

// The first block starts at 112, 8 points below the title bar. The owner is kept by reference and
// must outlive this object. The title bar adds three subviews, so a mark taken on a fresh page is
// 3.
PageLayout::PageLayout(ui::ViewController& owner) : owner_(owner), cursor_(titleBarBottom + 8) {
    ui::Rect screen = ui::Screen::main().bounds();
    root_ = ui::make<ui::View>(ui::Rect{0, 0, screen.width(), screen.height()});
    root_->setBackgroundColor(ui::Color::black());
    back_ = ui::make<ui::Button>(ui::Rect{12, 50, 44, 44});
    back_->setImage(ui::Image::named("backIcon"), ui::ControlStates::normal);
    back_->addTarget(&owner_, "backButtonAction:", ui::ControlEvent::touchUpInside);
    ui::setAccessibilityIdentifier(*back_, "backButton");
    // Insets of 64 on both sides keep the title centred on the screen and clear of the back
    // button, which ends at 56.
    title_ = makeTextLabel({64, 54, screen.width() - 128, 36}, ui::Font::boldSystem(20), ui::Color::white(), 1);
    title_->setTextAlignment(ui::TextAlignment::center);
    title_->setAdjustsFontSizeToFitWidth(true);
    title_->setMinimumScaleFactor(0.6);
    auto rule = ui::make<ui::View>(ui::Rect{0, titleBarBottom - 1, screen.width(), 1});
    rule->setBackgroundColor(ui::Color::rgb255(44, 44, 46));
    rule->setAutoresizingMask(ui::Autoresizing::flexibleWidth);
    root_->addSubview(back_);
    root_->addSubview(title_);
    root_->addSubview(rule);
}

double PageLayout::top() const { return titleBarBottom; }

double PageLayout::width() const { return root_->bounds().width(); }

std::shared_ptr<ui::Label> PageLayout::heading(const std::string& text) {
    auto label = makeTextLabel({margin, cursor_ + 10, width() - 2 * margin, 22}, ui::Font::system(13, ui::FontWeight::semibold),
                           ui::Color::systemYellow(), 1);
    if (!text.empty()) label->setText(text);
    root_->addSubview(label);
    // 10 points above the label, 22 for the label and 6 below.
    cursor_ += 38;
    return label;
}

// Reserves 19 points a line whatever the text's length: three lines take 57, and the cursor moves
// by 65.
std::shared_ptr<ui::Label> PageLayout::description(int lines) {
    double height = 19.0 * lines;
    auto label = makeTextLabel({margin, cursor_, width() - 2 * margin, height}, ui::Font::system(14), ui::Color::secondaryLabel(),
                           lines);
    root_->addSubview(label);
    cursor_ += height + 8;
    return label;
}

// Without a description, `row.description` stays null and the row takes 58 points instead of 123.
PageLayout::SwitchRow PageLayout::switchRow(const char* action, bool withDescription) {
    SwitchRow row;
    auto background = ui::make<ui::View>(ui::Rect{12, cursor_, width() - 24, 52});
    background->setBackgroundColor(ui::Color::rgb255(28, 28, 30));
    background->layer().setCornerRadius(12);
    background->setAutoresizingMask(ui::Autoresizing::flexibleWidth);
    // On a 390-point page the caption spans 28 to 298 and the switch 311 to 362, inside a
    // background from 12 to 378. A longer caption shrinks to 60 percent at the least.
    row.caption = makeTextLabel({margin + 8, cursor_ + 12, width() - 2 * margin - 80, 28}, ui::Font::system(16, ui::FontWeight::medium),
                            ui::Color::white(), 1);
    row.caption->setAdjustsFontSizeToFitWidth(true);
    row.caption->setMinimumScaleFactor(0.6);
    row.control = ui::make<ui::Switch>(ui::Rect{width() - margin - 59, cursor_ + 10, 51, 31});
    row.control->setAutoresizingMask(ui::Autoresizing::flexibleLeftMargin);
    row.control->onTintColor = ui::Color::systemGreen();
    row.control->addTarget(&owner_, action, ui::ControlEvent::valueChanged);
    // The background goes in first so that the caption and the switch lie above it.
    root_->addSubview(background);
    root_->addSubview(row.caption);
    root_->addSubview(row.control);
    cursor_ += 58;
    if (withDescription) row.description = description(3);
    return row;
}

std::vector<std::shared_ptr<ui::Button>> PageLayout::buttonRow(const std::vector<std::pair<std::string, int>>& buttons,
                                                              const char* action, double buttonWidth) {
    std::vector<std::shared_ptr<ui::Button>> made;
    // Leaves the cursor where it is and avoids dividing by a count of zero below.
    if (buttons.empty()) return made;
    const double gap = 8;
    const double count = double(buttons.size());
    // A width of zero or less means sharing the row equally: four buttons on a 390-point page get
    // (390 - 40 - 24) / 4 = 81.5 each and end at 370. A given width is used as it is, with no
    // check that the row fits.
    if (buttonWidth <= 0) buttonWidth = (width() - 2 * margin - gap * (count - 1)) / count;
    double x = margin;
    for (const auto& [title, tag] : buttons) {
        auto button = ui::make<ui::Button>(ui::Rect{x, cursor_, buttonWidth, 44});
        button->setTag(tag);
        button->setBackgroundImage(ui::Image::named("selectionButton"), ui::ControlStates::normal);
        button->titleLabel().setFont(ui::Font::system(14, ui::FontWeight::semibold));
        button->setTitleColor(ui::Color::white(), ui::ControlStates::normal);
        if (!title.empty()) button->setTitle(title, ui::ControlStates::normal);
        button->addTarget(&owner_, action, ui::ControlEvent::touchUpInside);
        root_->addSubview(button);
        made.push_back(button);
        x += buttonWidth + gap;
    }
    cursor_ += 52;
    return made;
}

// Replaces any frame the view already had.
void PageLayout::place(const std::shared_ptr<ui::View>& view, double height) {
    view->setFrame({0, cursor_, width(), height});
    view->setAutoresizingMask(ui::Autoresizing::flexibleWidth);
    root_->addSubview(view);
    cursor_ += height + 8;
}

// `mark` must come from mark() before the block's first view was added, and `top` should be the
// cursor at that moment. The container covers `top` to the cursor, so the cursor itself does not
// move.
std::shared_ptr<ui::View> PageLayout::gather(std::size_t mark, double top) {
    auto block = ui::make<ui::View>(ui::Rect{0, top, width(), cursor_ - top});
    block->setAutoresizingMask(ui::Autoresizing::flexibleWidth);
    // Works on a copy, because removeFromSuperview changes the root's list during the loop.
    std::vector<std::shared_ptr<ui::View>> moved(root_->subviews().begin() + std::ptrdiff_t(mark), root_->subviews().end());
    for (const auto& view : moved) {
        ui::Rect frame = view->frame();
        view->removeFromSuperview();
        // Frames become relative to the container: a view at y 300 with a top of 250 moves to 50
        // and stays in place on the screen.
        view->setFrame({frame.minX(), frame.minY() - top, frame.width(), frame.height()});
        block->addSubview(view);
    }
    root_->addSubview(block);
    return block;
}

// Placed at an absolute y; the cursor is neither read nor moved, so later blocks do not make room
// for it.
std::shared_ptr<ui::Label> PageLayout::footnote(double y) {
    auto label = makeTextLabel({margin, y, width() - 2 * margin, 20}, ui::Font::system(12), ui::Color::systemGray(), 1);
    label->setTextAlignment(ui::TextAlignment::center);
    root_->addSubview(label);
    return label;
}

}  // namespace quorin
