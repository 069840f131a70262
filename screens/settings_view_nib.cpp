// The settings menu's nibs. "SettingsView": a title bar with the back
// button, the menu below it and the version at the bottom, on black.
// "GenericSettingsCell": an icon, the row's text and a chevron on a dark
// rounded row. "GenericSettingsHeaderCell": the section title in small
// capitals over the whole width, which is also the button that folds it.
#include <mutex>

#include "platform/ui/device.h"
#include "platform/ui/nib.h"
#include "screens/generic_settings_cells.h"
#include "screens/page_layout.h"
#include "screens/settings_view.h"

namespace quorin {

namespace {

ui::NibContents buildSettingsView(ui::Object& ownerObject) {
    auto* owner = dynamic_cast<SettingsView*>(&ownerObject);
    if (!owner) return {};
    PageLayout page(*owner);
    ui::Rect screen = ui::Screen::main().bounds();
    auto menu = ui::make<ui::CollectionView>(ui::Rect{0, page.top(), screen.width(), screen.height() - page.top() - 44},
                                             std::make_shared<ui::FlowLayout>());
    menu->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
    menu->setBackgroundColor(ui::Color::black());
    page.root().addSubview(menu);
    auto version = page.footnote(screen.height() - 36);
    owner->settingsLabel = &page.title();
    owner->backButton = &page.back();
    owner->settingsMenu = menu.get();
    owner->quorinVersionLabel = version.get();
    return page.contents();
}

ui::NibContents buildGenericSettingsCell(ui::Object&) {
    const double width = ui::Screen::main().bounds().width() - 10;
    auto cell = ui::make<GenericSettingsCell>(ui::Rect{0, 0, width, 60});
    auto& content = cell->contentView();
    // The cell is 10 points narrower than the screen and stands centred; the
    // row is drawn inside the menu's 15-point side insets.
    auto background = ui::make<ui::View>(ui::Rect{10, 3, width - 20, 54});
    background->setBackgroundColor(ui::Color::rgb255(28, 28, 30));
    background->layer().setCornerRadius(12);
    background->setAutoresizingMask(ui::Autoresizing::flexibleWidth);
    auto image = ui::make<ui::ImageView>(ui::Rect{24, 15, 30, 30});
    image->setContentMode(ui::ContentMode::scaleAspectFit);
    auto label = ui::make<ui::Label>(ui::Rect{68, 10, width - 130, 40});
    label->setFont(ui::Font::system(16, ui::FontWeight::medium));
    label->setTextColor(ui::Color::white());
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(0.6);
    label->setAutoresizingMask(ui::Autoresizing::flexibleWidth);
    auto chevron = ui::make<ui::Label>(ui::Rect{width - 42, 10, 20, 40});
    chevron->setText("›");
    chevron->setFont(ui::Font::system(24));
    chevron->setTextColor(ui::Color::systemGray());
    chevron->setAutoresizingMask(ui::Autoresizing::flexibleLeftMargin);
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{background, image, label, chevron})
        content.addSubview(v);
    content.setClipsToBounds(true);  // a folded section's rows have no size
    cell->cellImage = image.get();
    cell->cellLabel = label.get();
    return {{cell}};
}

ui::NibContents buildGenericSettingsHeaderCell(ui::Object&) {
    const double width = ui::Screen::main().bounds().width() - 10;
    auto header = ui::make<GenericSettingsHeaderCell>(ui::Rect{0, 0, width, 55});
    header->setBackgroundColor(ui::Color::black());
    auto label = ui::make<ui::Label>(ui::Rect{20, 22, width - 80, 28});
    label->setFont(ui::Font::system(14, ui::FontWeight::semibold));
    label->setTextColor(ui::Color::systemYellow());
    label->setAutoresizingMask(ui::Autoresizing::flexibleWidth);
    auto button = ui::make<ui::Button>(header->bounds());
    button->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
    header->addSubview(label);
    header->addSubview(button);
    header->cellLabel = label.get();
    header->expandButton = button.get();
    return {{header}};
}

}  // namespace

void registerSettingsViewNibs() {
    static std::once_flag once;
    std::call_once(once, [] {
        auto& nibs = ui::NibRegistry::shared();
        nibs.registerNib("SettingsView", buildSettingsView);
        nibs.registerNib(GenericSettingsCell::nibName, buildGenericSettingsCell);
        nibs.registerNib(GenericSettingsHeaderCell::nibName, buildGenericSettingsHeaderCell);
    });
}

}  // namespace quorin
