// The nib's parked outlets (submenus, cards and panels that wait hidden
// until their concern shows them) and the look of the cards: the ND
// shutter-type menu, the message cards, the program add view, the panorama panel.
#include "camera_screen/main_view_nib_builder.h"

#include <cstring>
#include <map>

#include "app/core/localization_tool.h"
#include "platform/ui/accessibility.h"

namespace quorin::main_view_nib {

namespace {

// Outlets that wait hidden until their concern shows them, each in its
// parent: {name, parent ("" for the screen), x, y, width, height}.
struct Parked {
    const char* name;
    const char* parent;
    double x, y, w, h;
};
const Parked parkedViews[] = {
    {"settingsSubmenuView", "settingsMenuView", 0, 0, 0, 90},
    {"settingsInfoView", "settingsMenuView", 8, 320, -16, 36},
    {"settingsInfoLabel", "settingsInfoView", 0, 0, -16, 36},
    {"fileFormatView", "settingsSubmenuView", 0, 0, 0, 56},
    {"jpgButton", "fileFormatView", 8, 6, 60, 44},
    {"heicButton", "fileFormatView", 72, 6, 60, 44},
    {"tifButton", "fileFormatView", 136, 6, 60, 44},
    {"rawButton", "fileFormatView", 200, 6, 60, 44},
    {"rawPlusJpgButton", "fileFormatView", 264, 6, 60, 44},
    {"proRawButton", "fileFormatView", 328, 6, 60, 44},
    {"gridSubmenuView", "settingsSubmenuView", 0, 0, 0, 56},
    {"grid1Cont", "gridSubmenuView", 8, 6, 60, 44},
    {"grid2Cont", "gridSubmenuView", 72, 6, 60, 44},
    {"gridTargetCont", "gridSubmenuView", 136, 6, 60, 44},
    {"gridGoldenCont", "gridSubmenuView", 200, 6, 60, 44},
    {"gridOffCont", "gridSubmenuView", 264, 6, 60, 44},
    {"settingsMicSlectionView", "settingsSubmenuView", 0, 0, 0, 56},
    {"frontMicView", "settingsMicSlectionView", 8, 6, 90, 44},
    {"frontMicButton", "frontMicView", 0, 0, 90, 44},
    {"backMicView", "settingsMicSlectionView", 104, 6, 90, 44},
    {"backMicButton", "backMicView", 0, 0, 90, 44},
    {"monoMicView", "settingsMicSlectionView", 200, 6, 90, 44},
    {"monoMicButton", "monoMicView", 0, 0, 90, 44},
    {"settingsSelfTimerView", "settingsSubmenuView", 0, 0, 0, 56},
    {"seetingsSelfTimerButton", "settingsSelfTimerView", 8, 6, 44, 44},
    {"settingsContinuousTimerButton", "settingsSelfTimerView", 60, 6, 44, 44},
    {"settingsBrightnessControl", "settingsSubmenuView", 0, 0, 0, 56},
    {"settingsBrightnessControlList", "settingsBrightnessControl", 0, 0, 0, 56},
    {"settingsVideoQualitySelector", "settingsSubmenuView", 0, 0, 0, 56},
    {"settingsVideoQualitySelectorList", "settingsVideoQualitySelector", 0, 0, 0, 56},
    {"settingsShutterTimer", "settingsSubmenuView", 0, 0, 0, 56},
    {"torchLevelControl", "settingsSubmenuView", 0, 0, 0, 56},
    {"NDSelectionMenu", "", 20, -296, -40, 60},  // just above the exposure tools (140 + 90)
    {"sec5Cont", "NDSelectionMenu", 0, 0, 80, 60},
    {"second5Label", "sec5Cont", 0, 0, 80, 60},
    {"sec15Cont", "NDSelectionMenu", 85, 0, 80, 60},
    {"second15Label", "sec15Cont", 0, 0, 80, 60},
    {"sec30Cont", "NDSelectionMenu", 170, 0, 80, 60},
    {"second30Label", "sec30Cont", 0, 0, 80, 60},
    {"BulbButtonCont", "NDSelectionMenu", 255, 0, 80, 60},
    {"bulbLabel", "BulbButtonCont", 0, 0, 80, 60},
    // The panorama panel lies under the message cards, which cover it.
    {"panoramaView", "", 20, 140, 188, 104},
    {"panoramamImage1", "panoramaView", 4, 4, 56, 56},
    {"panoramaImage2", "panoramaView", 66, 4, 56, 56},
    {"panoramaImage3", "panoramaView", 128, 4, 56, 56},
    {"panoramaResetButton", "panoramaView", 4, 66, 88, 34},
    {"panoramaCheckButton", "panoramaView", 96, 66, 88, 34},
    {"infoView", "", 20, 130, -40, 44},
    {"infoLabel", "infoView", 8, 0, -56, 44},
    {"helperInfoView", "", 20, 130, -40, 220},
    {"messageBackgrounView", "helperInfoView", 0, 0, 0, 220},
    {"helperLabel", "helperInfoView", 16, 12, -52, 160},
    {"doNotShowThisMessageAgain", "helperInfoView", 16, 176, 180, 36},
    {"dontShowThisMessageAgainIcon", "helperInfoView", 16, 182, 24, 24},
    {"userManualImage", "helperInfoView", -214, 182, 24, 24},
    {"readUserManualButton", "helperInfoView", -186, 176, 170, 36},
    {"progressLoaderView", "", -150, -300, 130, 40},
    {"bulbShutterLoader", "progressLoaderView", 4, 4, 32, 32},
    {"progressLoaderLabel", "progressLoaderView", 40, 0, 86, 40},
    {"depthFilmView", "", 0, -380, 0, 60},  // above the open depth tools (145 + 172)
    {"selectedDepthImage", "depthFilmView", 12, 8, 44, 44},
    {"selectedDepthLabel", "depthFilmView", 64, 8, 200, 44},
    {"openDepthRulerButton", "depthFilmView", -56, 8, 44, 44},
    {"torchLevelCont", "", 0, -290, 0, 60},
    {"presetAddView", "", 20, 200, -40, 120},
    {"programAddLabel", "presetAddView", 12, 8, -64, 30},
    {"saveProgramTtitleLabel", "presetAddView", 12, 44, -64, 30},
    {"micRecordingView", "", 20, 140, -40, 80},
    {"micRecordingIcon", "micRecordingView", 8, 20, 40, 40},
    {"levelMeterView", "micRecordingView", 56, 10, -72, 60},
    {"hiddenVolumeControl", "", 0, 0, 1, 1},
};

// The panorama panel: empty thumbnail slots on a dark card, reset and
// check as icons; its buttons fade with it.
void lookOfPanoramaPanel(MainView& owner) {
    owner.panoramaView->setBackgroundColor(ui::Color::gray(0, 0.55));
    owner.panoramaView->layer().setCornerRadius(8);
    for (ui::ImageView* slot : {owner.panoramamImage1.get(), owner.panoramaImage2.get(), owner.panoramaImage3.get()}) {
        slot->setBackgroundColor(ui::Color::gray(0.2, 1));
        slot->setContentMode(ui::ContentMode::scaleAspectFill);
        slot->setClipsToBounds(true);
    }
    for (auto [button, image] : {std::pair{owner.panoramaResetButton.get(), "closeIcon"},
                                 std::pair{owner.panoramaCheckButton.get(), "checkDoneIcon"}}) {
        button->setImage(ui::Image::named(image), ui::ControlStates::normal);
        button->imageView().setContentMode(ui::ContentMode::scaleAspectFit);
    }
}

}  // namespace

// Places the parked outlets: a negative x, y or width counts from the
// parent's far edge (a zero width spans the parent).
void buildParked(Builder& b, MainView& owner, ui::View& root) {
    std::map<std::string_view, ui::View*> made;
    auto parentOf = [&](std::string_view name) -> ui::View& {
        if (name.empty()) return root;
        if (auto it = made.find(name); it != made.end()) return *it->second;
        if (name == "settingsMenuView") return *owner.settingsMenuView;
        return root;
    };
    for (const auto& p : parkedViews) {
        ui::View& parent = parentOf(p.parent);
        Rect bounds = parent.bounds();
        double w = p.w > 0 ? p.w : bounds.width() + p.w;
        double x = p.x >= 0 ? p.x : bounds.width() + p.x;
        double y = p.y >= 0 ? p.y : bounds.height() + p.y;
        auto* v = b.view(p.name, parent, {x, y, w, p.h});
        if (auto* label = dynamic_cast<ui::Label*>(v)) {
            label->setTextColor(ui::Color::white());
            label->setFont(ui::Font::system(12));
            label->setTextAlignment(ui::TextAlignment::center);
        }
        made[p.name] = v;
        // Top-level panels and sub-menus wait hidden; their contents show with them.
        if (std::string_view(p.parent).empty() || std::string_view(p.parent) == "settingsSubmenuView") v->setAlpha(0);
    }
    made["settingsSubmenuView"]->setClipsToBounds(true);
    lookOfPanoramaPanel(owner);
}

// The ND shutter-type menu: a button over each choice's card, tagged 0
// bulb, 1 five, 2 fifteen and 3 thirty seconds; the progress card shows the
// spinner and the countdown's digits.
void buildNDSelectionMenu(MainView& owner) {
    const std::pair<ui::View*, int> choices[] = {
        {owner.BulbButtonCont.get(), 0}, {owner.sec5Cont.get(), 1}, {owner.sec15Cont.get(), 2}, {owner.sec30Cont.get(), 3}};
    for (auto [card, tag] : choices) {
        card->setBackgroundColor(chip);
        card->layer().setCornerRadius(10);
        auto button = ui::make<ui::Button>(card->bounds());
        button->setTag(tag);
        button->addTarget(&owner, "ndShutterTypeSelectAction:", ui::ControlEvent::touchUpInside);
        card->addSubview(button);
    }
    owner.bulbLabel->setText(std::string("Bulb"));
    // Opened again during a countdown, the menu shows over the progress card
    // beside it.
    if (auto* menu = owner.NDSelectionMenu.get(); menu && menu->superview()) menu->superview()->bringSubviewToFront(menu);
    auto* progress = owner.progressLoaderView.get();
    progress->setBackgroundColor(chip);
    progress->layer().setCornerRadius(10);
    auto* loader = owner.bulbShutterLoader.get();
    auto spinner = ui::make<ui::ImageView>(loader->bounds());
    spinner->setImage(ui::Image::named("ndLoaderIcon"));
    spinner->setContentMode(ui::ContentMode::scaleAspectFit);
    loader->addSubview(spinner);
    owner.progressLoaderLabel->setFont(ui::Font::boldSystem(24));
}

// The message cards: the helper card (its background takes the message's
// colour), the settings-info card and the info line, with their close and
// manual-link buttons.
void buildMessageCards(MainView& owner) {
    // Named after their actions, for scripts that close the cards.
    auto closeButton = [&](ui::View& card, const char* action, const char* name) {
        auto close = ui::make<ui::Button>(Rect{card.bounds().width() - 34, 6, 28, 28});
        close->setImage(ui::Image::named("closeIcon"), ui::ControlStates::normal);
        close->addTarget(&owner, action, ui::ControlEvent::touchUpInside);
        ui::setAccessibilityIdentifier(*close, name);
        card.addSubview(close);
    };
    auto* card = owner.helperInfoView.get();
    owner.messageBackgrounView->layer().setCornerRadius(14);
    owner.messageBackgrounView->setBackgroundColor(ui::Color::white());
    for (ui::Label* label : {owner.helperLabel.get(), owner.settingsInfoLabel.get()}) {
        label->setNumberOfLines(0);
        label->setTextAlignment(ui::TextAlignment::left);
        label->setFont(ui::Font::system(14));
    }
    closeButton(*card, "closeInfoViewAction:", "closeInfoViewButton");
    auto* manual = owner.readUserManualButton.get();
    manual->setTitle(localizedText("userManualTitle"), ui::ControlStates::normal);
    manual->setTitleColor(ui::Color::systemBlue(), ui::ControlStates::normal);
    manual->titleLabel().setFont(ui::Font::boldSystem(14));
    manual->setTag(0);
    manual->addTarget(&owner, "readUserManualButtonAction:", ui::ControlEvent::touchUpInside);
    owner.userManualImage->setImage(ui::Image::named("userManualSettingsIcon"));
    owner.dontShowThisMessageAgainIcon->setImage(ui::Image::named("checkBoxIcon"));
    auto* never = owner.doNotShowThisMessageAgain.get();
    never->setTitle(localizedText("dontShowAgain"), ui::ControlStates::normal);
    never->setTitleColor(ui::Color::gray(0.3), ui::ControlStates::normal);
    never->addTarget(&owner, "quorinHelperOffButtonAction:", ui::ControlEvent::touchUpInside);

    auto* info = owner.settingsInfoView.get();
    info->setBackgroundColor(ui::Color::gray(0.16, 0.95));
    info->layer().setCornerRadius(10);
    closeButton(*info, "settingsInfoCloseButtonAction:", "settingsInfoCloseButton");
    owner.infoView->setBackgroundColor(ui::Color::gray(0, 0.6));
    owner.infoView->layer().setCornerRadius(10);
    // Wrapped: a sentence wider than the line shows whole (showInfoText grows it).
    owner.infoLabel->setNumberOfLines(0);
    owner.infoLabel->setLineBreakMode(ui::LineBreakMode::byWordWrapping);
}

// The program add view: a dark rounded card over the preview with the white
// summary, its title and the Save and Cancel buttons.
void buildProgramAddView(MainView& owner) {
    auto* card = owner.presetAddView.get();
    card->setBackgroundColor(ui::Color::gray(0.08, 0.92));
    card->layer().setCornerRadius(12);
    owner.programAddLabel->setFont(ui::Font::boldSystem(14));
    owner.programAddLabel->setTextAlignment(ui::TextAlignment::left);
    owner.saveProgramTtitleLabel->setTextAlignment(ui::TextAlignment::left);
    const double width = card->bounds().width();
    const std::pair<const char*, const char*> buttons[] = {{"saveCloseTitle", "saveProgram:"},
                                                          {"cancelButton", "cancelProgram:"}};
    for (int i = 0; i < 2; ++i) {
        auto button = ui::make<ui::Button>(Rect{12 + i * (width - 12) / 2, 80, (width - 36) / 2, 32});
        button->setTitle(localizedText(buttons[i].first), ui::ControlStates::normal);
        button->setTitleColor(i == 0 ? ui::Color::systemYellow() : ui::Color::white(), ui::ControlStates::normal);
        button->setBackgroundColor(ui::Color::gray(0.25, 1));
        button->layer().setCornerRadius(8);
        button->addTarget(&owner, buttons[i].second, ui::ControlEvent::touchUpInside);
        // Named after the action: "saveProgram", "cancelProgram".
        ui::setAccessibilityIdentifier(*button, std::string(buttons[i].second, std::strlen(buttons[i].second) - 1));
        card->addSubview(button);
    }
}

}  // namespace quorin::main_view_nib
