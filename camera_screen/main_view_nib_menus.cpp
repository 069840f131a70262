// The nib's two menus parked below the screen: the modes menu and the
// settings menu with its submenus' choices.
#include "camera_screen/main_view_nib_builder.h"

#include "app/core/localization_tool.h"
#include "camera_screen/theme_images.h"

namespace quorin::main_view_nib {

// The entries below carry no tag of their own, so a button's place in the list decides which mode
// it selects. An entry inserted or moved shifts the tags of those after it, so the order has to
// change together with the mode ids.
void buildModesMenu(Builder& b, ui::View& root, double width, double height) {
    auto* menu = parkedMenu(b, root, "modesMenuView", "modesMenuBottom", width, height, 340);
    // The height repeats the 340 given to parkedMenu, so the two change together. The mask lets
    // only the width follow the menu; the height stays as set.
    auto* container = b.view("modesMenuContainer", *menu, {0, 0, width, 340});
    container->setAutoresizingMask(ui::Autoresizing::flexibleWidth);
    // In tag order: the button's tag is the camera mode it selects.
    menuGrid(b, *container,
             {{"photoModeCont", "photoModeButton", "photoButtonLabel", "photoModeOff"},
              {"photoNDCont", "photoNDButton", "ndButtonlabel", "ndFilterModeOff"},
              {"panaromaButtonContainer", "panaromaButton", "panoramaButtonLabel", "panaromaModeOff"},
              {"photoDepthCont", "photoDepthButton", "portraitButtonLabel", "depthPhotoModeOff"},
              {"hdrCont", "hdrButton", "hdriButtonLabel", "hdrModeOff"},
              {"videoModeCont", "videoModeButton", "videoButtonlabel", "videoModeOff"},
              {"videoNDCont", "videoNDButton", "ndVideoButtonLabel", "ndFilterModeOff"},
              {"dualVideoCont", "dualVideoButton", "multicamButtonLabel", "dualVideoModeOff"},
              {"slowMotionCont", "slowMotionButton", "slowMotionButtonLabel", "slowMotionModeOff"},
              {"timelapseCont", "timeLapseButton", "timeLapseButtonLabel", "timelapseModeOff"},
              {"depthVideoCont", "videoDepthButton", "depthVideoLabel", "depthVideoModeOFF"},
              {"liveCont", "liveBUtton", "liveButtonLabel", "livePhotoOff"},
              {"audioCont", "audioButton", "audioButtonLabel", "audioRecordingModeOff"}},
             width, 16, "modeSelectButtonsActions:");
}

// Unlike the modes menu, each entry ends with an explicit tag, so the list order sets the place in
// the grid and not the action. The settingsCont entry has a container but no button or label:
// wireSettingsMenu fills it later and needs this to have run first. The ratio title is set through
// the owner, so it must come after the grid that makes ratioMainButton.
void buildSettingsMenu(Builder& b, MainView& owner, ui::View& root, double width, double height) {
    auto* menu = parkedMenu(b, root, "settingsMenuView", "settingsMenuBottom", width, height, 420);
    // Tag 7 is shared with the settingsCont entry, so the header's button and the one in the grid
    // reach settingsButtonsAction: as the same choice.
    b.button("settingsButton", *menu, {12, 8, 30, 30}, "settingsIcon", "settingsButtonsAction:", 7);
    b.label("settingsButtonLabel", *menu, {48, 8, 200, 30}, 15, ui::TextAlignment::left);
    // The button tags are the menu's entries (settingsButtonsAction:).
    menuGrid(b, *menu,
             {{"supportCont", "supportButton", "supportLabel", "supportIcon", 8},
              {"settingsCont", nullptr, nullptr, nullptr, 7},
              {"timerCont", "timerSettingsButton", "selfTimerButtonLabel", "timerOff", 4},
              {"brightnessCont", "brightnessButton", "brightnessLabel", "brightnessIcon", 6},
              {"infoCont", "infoButton", nullptr, "infoOn", 10},
              {"helpCont", "helpButton", nullptr, "help_iconOn", 9},
              {"ManualCont", "manualButton", "settingsManualLabel", "manualIcon", 3},
              {"videoQulity", "videoQualityButton", "videoQualityLabel", "hd1080Icon", 12},
              {"FileFormatCont", "fileformatButton", "fileFormatLabel", "jpegIcon", 2},
              {"camCaseCon", "camCaseButton", "hoodLabel", "camCaseIcon", 1},
              {"gridCont", "gridButton", "gridButtonLabel", "gridOff", 0},
              {"hdriCont", "hdriSettingButton", "hdriLabel", "autoIcon", 11},
              {"micTypeCont", "micTypeButton", "settingsMicTypeLabel", "monoMicOn", 5},
              {nullptr, "ratioMainButton", "ratioLabel", nullptr, 13}},
             width, 44, "settingsButtonsAction:");
    // The ratio entry shows the chosen ratio as its title.
    owner.ratioMainButton->setTitle("4:3", ui::ControlStates::normal);
    // The same font as the ratio buttons in wireSettingsMenu, so the chosen ratio looks alike in
    // both places.
    owner.ratioMainButton->titleLabel().setFont(ui::Font::boldSystem(13));
}

// The settings menu's wiring: the menu button, the settings entry's button,
// the submenus' choices (tags are the stored ids) and the adapter button;
// the submenu row and the explanation card above it sit over the preview
// above the menu.
void wireSettingsMenu(MainView& owner) {
    // For buttons that already exist. Several buttons share one action, which tells them apart by
    // the tag set here.
    auto target = [&](ui::Button* button, const char* action, int tag) {
        button->setTag(tag);
        button->addTarget(&owner, action, ui::ControlEvent::touchUpInside);
    };
    // For containers that have no button yet: makes one, wires it through target and hands it to
    // the parent. The returned pointer doesn't own the button; the parent's subview list keeps it
    // alive.
    auto choice = [&](ui::View& parent, const Rect& frame, const char* image, const char* action, int tag) {
        auto button = ui::make<ui::Button>(frame);
        button->setImage(ui::Image::named(image), ui::ControlStates::normal);
        target(button.get(), action, tag);
        parent.addSubview(button);
        return button.get();
    };
    // The menu and depth-of-field buttons were built without an action, so they do nothing until
    // this runs. The outlets are used without a null check and must be set by then.
    target(owner.menuButton.get(), "menuButtonAction:", 0);
    target(owner.dofButton.get(), "dofButtonAction:", 0);
    auto* settingsEntry = owner.settingsCont.get();
    double cell = settingsEntry->bounds().width();
    // Centres a 44-point button in the cell: a cell 80 wide puts it at x = 18, ending at 62. The
    // cell's width is read once, so the grid must have sized it before.
    choice(*settingsEntry, {cell / 2 - 22, 4, 44, 44}, "settingsIcon", "settingsButtonsAction:", 7);
    auto caption = ui::make<ui::Label>(Rect{0, 52, cell, 18});
    caption->setText(localizedText("settings"));
    caption->setFont(ui::Font::system(10));
    caption->setTextColor(ui::Color::white());
    caption->setTextAlignment(ui::TextAlignment::center);
    settingsEntry->addSubview(caption);

    // The index is the stored grid id, so the order matters. Image names don't follow the
    // container names: grid2Cont shows gridTick, while gridTargetCont shows grid2.
    const std::pair<ui::View*, const char*> grids[] = {{owner.grid1Cont.get(), "grid1"},
                                                       {owner.grid2Cont.get(), "gridTick"},
                                                       {owner.gridTargetCont.get(), "grid2"},
                                                       {owner.gridGoldenCont.get(), "gridGolden"},
                                                       {owner.gridOffCont.get(), "gridOff"}};
    for (int id = 0; id < 5; ++id)
        choice(*grids[id].first, {8, 0, 44, 44}, grids[id].second, "gridSubmenuButtonsAction:", id);
    // This array and formatIcons run in parallel, and their shared index becomes the tag:
    // rawPlusJpgButton and jpgPlusRAWIcon are both 4. A new format needs an entry in each and a
    // higher loop bound.
    ui::Button* formats[] = {owner.jpgButton.get(), owner.heicButton.get(), owner.tifButton.get(),
                             owner.rawButton.get(), owner.rawPlusJpgButton.get(), owner.proRawButton.get()};
    const char* formatIcons[] = {"jpegIcon", "heifIcon", "tiffIcon", "rawIcon", "jpgPlusRAWIcon", "proRawIcon"};
    for (int id = 0; id < 6; ++id) {
        formats[id]->setImage(ui::Image::named(formatIcons[id]), ui::ControlStates::normal);
        target(formats[id], "fileFormatSelectionButtonsAction:", id);
    }
    // Tags follow this order: 0 mono, 1 back, 2 front.
    const std::pair<ui::Button*, const char*> mics[] = {
        {owner.monoMicButton.get(), "monoMicOn"}, {owner.backMicButton.get(), "backMicOn"}, {owner.frontMicButton.get(), "frontMicOn"}};
    for (int id = 0; id < 3; ++id) {
        mics[id].first->setImage(ui::Image::named(mics[id].second), ui::ControlStates::normal);
        target(mics[id].first, "micSwitchButtonAction:", id);
    }
    // The aspect ratios, tagged by id.
    auto* ratioRow = owner.torchLevelControl.get();
    // Seven equal slots between margins of 8. Each button is inset by 2 on both sides, which
    // leaves 4 between neighbours. A row 359 wide gives a step of 49: buttons 45 wide at x = 10,
    // 59 and so on, the last from 304 to 349.
    const double ratioStep = (ratioRow->bounds().width() - 16) / 7;
    for (int id = 0; id < 7; ++id) {
        auto button = ui::make<ui::Button>(Rect{8 + ratioStep * id + 2, 6, ratioStep - 4, 44});
        // Title and tag come from the same id, so a button can't show one ratio and select
        // another.
        button->setTitle(aspectRatioFor(id).title, ui::ControlStates::normal);
        button->setTitleColor(ui::Color::white(), ui::ControlStates::normal);
        button->titleLabel().setFont(ui::Font::boldSystem(13));
        button->setBackgroundImage(ui::Image::named("selectionButtonBlack"), ui::ControlStates::normal);
        target(button.get(), "ratioSwitchAction:", id);
        ratioRow->addSubview(button);
    }
    owner.seetingsSelfTimerButton->setImage(ui::Image::named("timerIcon"), ui::ControlStates::normal);
    // Both timer buttons call one action; tag 0 is the self-timer and 1 the continuous timer.
    target(owner.seetingsSelfTimerButton.get(), "changeTimerTypeButtonAction:", 0);
    owner.settingsContinuousTimerButton->setImage(ui::Image::named("timerContinious"), ui::ControlStates::normal);
    target(owner.settingsContinuousTimerButton.get(), "changeTimerTypeButtonAction:", 1);

    owner.settingsSubmenuView->setBackgroundColor(panel);
    owner.settingsSubmenuView->layer().setCornerRadius(14);
    owner.settingsInfoView->setAlpha(0);
    // The negative y lifts the card above its parent's top edge. It ends at -246 + 140 = -106,
    // which leaves room under it for the submenu row.
    owner.settingsInfoView->setFrame({8, -246, owner.settingsMenuView->bounds().width() - 16, 140});
    // Measured from the card's own bounds, so the card's frame must be set first. With a menu 375
    // wide the card is 359 and the label 303, which leaves 44 free at its right; 8 stays free
    // above and below the text.
    owner.settingsInfoLabel->setFrame({12, 8, owner.settingsInfoView->bounds().width() - 56, 124});
}

}  // namespace quorin::main_view_nib
