// PageLayout: builds the views of a dark settings page in a nib builder. A
// title bar (back button wired to the owner's "backButtonAction:", centred
// title), then blocks stacked from the top: section headings, switch rows
// with a caption and a description, rows of one-of-many buttons, and any
// view of a given height (the pickers). Texts are filled by the page.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/controls.h"
#include "platform/ui/label.h"
#include "platform/ui/nib.h"
#include "platform/ui/view_controller.h"

namespace quorin {

// A label of the dark pages: font, colour, line count, stretching with the
// width of its parent.
std::shared_ptr<ui::Label> makeTextLabel(const ui::Rect& frame, ui::Font font, ui::Color colour, int lines);

class PageLayout {
public:
    explicit PageLayout(ui::ViewController& owner);

    ui::View& root() { return *root_; }
    ui::Label& title() { return *title_; }
    ui::Button& back() { return *back_; }
    // Where the first block starts, and where the next one will.
    double top() const;
    double cursor() const { return cursor_; }
    void skip(double points) { cursor_ += points; }
    double width() const;

    // A small yellow heading; its text is set here (from the nib) or later.
    std::shared_ptr<ui::Label> heading(const std::string& text = {});
    // An explanatory text of up to `lines` lines.
    std::shared_ptr<ui::Label> description(int lines = 3);
    struct SwitchRow {
        std::shared_ptr<ui::Label> caption;
        std::shared_ptr<ui::Switch> control;
        std::shared_ptr<ui::Label> description;
    };
    // A caption with a switch at the right and (unless left out) a
    // description under it; the switch sends `action` to the owner when its
    // value changes.
    SwitchRow switchRow(const char* action, bool withDescription = true);
    // A row of square buttons (titles given, tags given), each sending
    // `action` to the owner on a tap; a row is 44 points high.
    std::vector<std::shared_ptr<ui::Button>> buttonRow(const std::vector<std::pair<std::string, int>>& buttons,
                                                      const char* action, double buttonWidth = 0);
    // Places `view` across the page, `height` high, at the cursor.
    void place(const std::shared_ptr<ui::View>& view, double height);
    // Marks where a block starts; `gather` then moves every view added
    // since into one container (a block that moves as a whole).
    std::size_t mark() const { return root_->subviews().size(); }
    std::shared_ptr<ui::View> gather(std::size_t mark, double top);
    // A small grey text at `y`.
    std::shared_ptr<ui::Label> footnote(double y);

    ui::NibContents contents() { return {{root_}}; }

private:
    ui::ViewController& owner_;
    std::shared_ptr<ui::View> root_;
    std::shared_ptr<ui::Label> title_;
    std::shared_ptr<ui::Button> back_;
    double cursor_;
};

}  // namespace quorin
