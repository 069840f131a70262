// LanguageView: the language screen, pushed by the settings menu. A title,
// a short explanation and the language list; the language that comes to
// rest in the middle of the list is applied at once (LanguageList). The back
// button leaves the screen.
#pragma once

#include "app/language_list.h"
#include "platform/ui/label.h"
#include "platform/ui/view_controller.h"

namespace quorin {

class LanguageView : public ui::ViewController, public LanguageListDelegate {
public:
    // Its view comes from the nib "LanguageView".
    LanguageView();

    ui::Weak<ui::Label> descriptionLabel;
    ui::Weak<ui::Label> titleLabel;
    ui::Weak<LanguageList> languageList;

    void viewDidLoad() override;
    // "backButtonAction:": pops the screen when it is on a navigation stack,
    // and dismisses it when it was presented.
    void backButtonAction();
    void localizeTexts();
};

}  // namespace quorin
