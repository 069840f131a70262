#include "app/language_view.h"

#include "app/core/localization_tool.h"
#include "platform/ui/navigation_controller.h"

namespace quorin {

void registerLanguageViewNib();  // language_view_nib.cpp

LanguageView::LanguageView() : ui::ViewController("LanguageView") {
    registerLanguageViewNib();
    defineAction("backButtonAction:", [this](ui::Object*) { backButtonAction(); });
}

void LanguageView::viewDidLoad() {
    if (auto* list = languageList.get()) {
        list->selectDelegate = this;
        list->setUpList();
    }
    localizeTexts();
}

void LanguageView::backButtonAction() {
    if (auto* nav = navigationController()) nav->popViewController(true);
    if (presentingViewController()) dismiss(true);
}

void LanguageView::localizeTexts() {
    auto& texts = LocalizationTool::shared();
    if (auto* label = descriptionLabel.get()) label->setText(texts.lookupLocalizedString("selectLanguageDesc"));
    if (auto* label = titleLabel.get()) label->setText(texts.lookupLocalizedString("languagesTitle"));
}

}  // namespace quorin
