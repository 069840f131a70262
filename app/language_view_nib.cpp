// The nib "LanguageView": on a black screen, a back button at the top left,
// the title and the explanation below it, and the language list across the
// middle, one row of cells high.
#include <mutex>

#include "app/language_view.h"
#include "platform/ui/accessibility.h"
#include "platform/ui/button.h"
#include "platform/ui/nib.h"

namespace quorin {

namespace {

ui::NibContents buildLanguageView(ui::Object& ownerObject) {
    auto* owner = dynamic_cast<LanguageView*>(&ownerObject);
    if (!owner) return {};  // only the language screen owns this nib
    // The frames below are laid out for this size; the resizing masks and the list's constraints
    // adapt them to the real one.
    constexpr double width = 390, height = 844;
    auto root = ui::make<ui::View>(ui::Rect{0, 0, width, height});
    root->setBackgroundColor(ui::Color::black());

    auto back = ui::make<ui::Button>(ui::Rect{12, 50, 44, 44});
    back->setImage(ui::Image::named("backIcon"), ui::ControlStates::normal);
    back->addTarget(owner, "backButtonAction:", ui::ControlEvent::touchUpInside);
    ui::setAccessibilityIdentifier(*back, "backButton");

    // Equal margins of 64 keep the title centred on the screen and clear of the back button, which
    // ends at 56: it spans 64 to 326 of 390.
    auto title = ui::make<ui::Label>(ui::Rect{64, 54, width - 128, 36});
    title->setFont(ui::Font::boldSystem(22));
    title->setTextAlignment(ui::TextAlignment::center);
    title->setAutoresizingMask(ui::Autoresizing::flexibleWidth);

    auto description = ui::make<ui::Label>(ui::Rect{24, 120, width - 48, 80});
    description->setFont(ui::Font::system(15));
    description->setTextColor(ui::Color::secondaryLabel());
    description->setTextAlignment(ui::TextAlignment::center);
    // 0 sets no limit on lines, so a longer translation wraps within the label's height.
    description->setNumberOfLines(0);
    description->setAutoresizingMask(ui::Autoresizing::flexibleWidth);

    constexpr double listHeight = 60;
    // The starting y is (844 - 60) / 2 = 392. The height leaves 10 points beyond the 50 of a cell.
    auto list = ui::make<LanguageList>(ui::Rect{0, (height - listHeight) / 2, width, listHeight});
    // Without this the frame would also be turned into constraints, which could conflict with
    // those activated below.
    list->setTranslatesAutoresizingMaskIntoConstraints(false);

    // The views join the root first, because a constraint between two views needs a common
    // ancestor when it is activated.
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{back, title, description, list}) root->addSubview(v);
    ui::LayoutConstraint::activate({
        list->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
        list->trailingAnchor().constraintEqualTo(root->trailingAnchor()),
        list->centerYAnchor().constraintEqualTo(root->centerYAnchor()),
        list->heightAnchor().constraintEqualToConstant(listHeight),
    });

    // The owner's fields are weak; the root, which holds these as subviews, keeps them alive after
    // this function returns.
    owner->descriptionLabel = description.get();
    owner->titleLabel = title.get();
    owner->languageList = list.get();
    return {{root}};
}

}  // namespace

void registerLanguageViewNib() {
    static std::once_flag once;
    // Each new language screen calls this, but the builder is registered just once, even from
    // several threads.
    std::call_once(once, [] { ui::NibRegistry::shared().registerNib("LanguageView", buildLanguageView); });
}

}  // namespace quorin
