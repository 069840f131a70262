/*
 * Connects the language list to its screen: becoming the list's host lets choices take effect, and
 * the labels get their texts once the view has loaded.
 */
#include "app/language_view.h"

#include "app/core/localization_tool.h"
#include "screens/settings_page.h"

namespace quorin {

void registerLanguageViewNib();  // language_view_nib.cpp

LanguageView::LanguageView() : ui::ViewController("LanguageView") {
    registerLanguageViewNib();
    // The name must match the one the nib gives its back button, or the tap finds no action.
    defineAction("backButtonAction:", [this](ui::Object*) { backButtonAction(); });
}

void LanguageView::viewDidLoad() {
    if (auto* list = languageList.get()) {
        list->selectDelegate = this;
        list->setUpList();
    }
    localizeTexts();
}

void LanguageView::backButtonAction() { popThenDismiss(*this); }

void LanguageView::localizeTexts() {
    auto& texts = LocalizationTool::shared();
    if (auto* label = descriptionLabel.get()) label->setText(texts.lookupLocalizedString("selectLanguageDesc"));
    if (auto* label = titleLabel.get()) label->setText(texts.lookupLocalizedString("languagesTitle"));
}

}  // namespace quorin
