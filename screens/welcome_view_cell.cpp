// The cell and its nib "WelcomeViewCell": both pages of the first-run pager
// on a black ground. The welcome page is a large greeting and a privacy note;
// the permission page lists four rows (icon, name, why it is needed, a
// button on the right). The page's main button sits at the bottom, across
// the page.
#include "screens/welcome_view_cell.h"

#include <mutex>

#include "app/core/localization_tool.h"
#include "platform/ui/accessibility.h"
#include "platform/ui/device.h"
#include "platform/ui/nib.h"
#include "screens/page_layout.h"

namespace quorin {

// Each entry pairs the address of an outlet with its text key, so the loop reads the outlets as
// they are when it runs. Empty outlets are skipped, which means the builder has to fill them
// before this is called. The keys are looked up exactly as spelt here, so changing a spelling
// means changing the string table too.
void WelcomeViewCell::awakeFromNib() {
    auto& texts = LocalizationTool::shared();
    const std::pair<ui::Weak<ui::Label>*, const char*> labels[] = {
        {&welcomeMessage, "welcomeMessage"},
        {&privacy, "privacy"},
        {&welcome, "welcome"},
        {&privacyMessage, "privacyMessage"},
        {&permissions, "permissions"},
        {&cameraRollRequest, "cameraRollRequest"},
        {&galleryAccess, "galleryAccess"},
        {&microphoneAccess, "microphoneAccess"},
        {&microphoneAccessRequared, "microphoneAccessRequared"},
        {&locationAccess, "locationAccess"},
        {&locationAccessRequared, "locationAccessRequared"},
        {&permisionsRequestMessage, "permisionsRequestMessage"},
        {&cameraAccess, "cameraAccess"},
        {&cameraAccessRequared, "cameraAccessRequared"},
    };
    for (const auto& [outlet, key] : labels)
        if (auto* label = outlet->get()) label->setText(texts.lookupLocalizedString(key));
}

namespace {

constexpr unsigned fillBoth = ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight;

// The default of 0 lines is used for the running texts; headings and names pass 1.
std::shared_ptr<ui::Label> textLabel(const ui::Rect& frame, ui::Font font, ui::Color colour, int lines = 0) {
    return makeTextLabel(frame, std::move(font), colour, lines);
}

// One permission row: icon, name, reason, and the button on the right.
struct Row {
    std::shared_ptr<ui::ImageView> icon;
    std::shared_ptr<ui::Label> name;
    std::shared_ptr<ui::Label> reason;
    std::shared_ptr<ui::Button> button;
};

// Lays out one row from its top edge and adds it to the page; the returned pointers let the
// builder connect the outlets afterwards. On a page 390 wide the texts run from 80 to 262 (390 -
// 80 - 96 - 32 = 182 wide) and the button from 270 to 366, which leaves 8 points between them and
// 24 at the right. Changing buttonWidth moves both edges together.
Row addRow(ui::View& page, double top, double width) {
    constexpr double buttonWidth = 96;
    Row row;
    row.icon = ui::make<ui::ImageView>(ui::Rect{24, top + 6, 40, 40});
    row.icon->setContentMode(ui::ContentMode::scaleAspectFit);
    row.name = textLabel({80, top, width - 80 - buttonWidth - 32, 24}, ui::Font::system(17, ui::FontWeight::semibold),
                         ui::Color::white(), 1);
    row.reason = textLabel({80, top + 26, width - 80 - buttonWidth - 32, 48}, ui::Font::system(13),
                           ui::Color::secondaryLabel());
    row.button = ui::make<ui::Button>(ui::Rect{width - buttonWidth - 24, top + 8, buttonWidth, 36});
    // The left margin gives way when the page's width changes, so the button keeps its distance
    // from the right edge.
    row.button->setAutoresizingMask(ui::Autoresizing::flexibleLeftMargin);
    row.button->setBackgroundColor(ui::Color::rgb255(44, 44, 46));
    // Half the button's height of 36, which makes its ends round; the two numbers belong together.
    row.button->layer().setCornerRadius(18);
    row.button->setTitleColor(ui::Color::white(), ui::ControlStates::normal);
    row.button->titleLabel().setFont(ui::Font::system(15, ui::FontWeight::semibold));
    // The list's type is spelt out because the four pointers have different types, from which a
    // bare braced list could not deduce one.
    for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{row.icon, row.name, row.reason, row.button})
        page.addSubview(view);
    return row;
}

// The owner is not used: the builder makes a new cell and returns it as the only top-level object.
// Sizes come from the main screen, and the autoresizing masks adapt the pages and the main button
// if the cell is given another size.
ui::NibContents buildWelcomeViewCell(ui::Object&) {
    ui::Rect screen = ui::Screen::main().bounds();
    const double width = screen.width(), height = screen.height() - 10;
    auto cell = ui::make<WelcomeViewCell>(ui::Rect{0, 0, width, height});
    auto& content = cell->contentView();
    content.setBackgroundColor(ui::Color::black());

    // Both pages take the cell's whole content area and lie on top of each other, so only one
    // should be visible at a time.
    auto welcomePage = ui::make<ui::View>(content.bounds());
    welcomePage->setAutoresizingMask(fillBoth);
    auto welcome = textLabel({24, 150, width - 48, 44}, ui::Font::boldSystem(34), ui::Color::white(), 1);
    auto welcomeMessage = textLabel({24, 204, width - 48, 120}, ui::Font::system(17), ui::Color::secondaryLabel());
    auto privacy = textLabel({24, 360, width - 48, 30}, ui::Font::system(22, ui::FontWeight::semibold),
                             ui::Color::systemYellow(), 1);
    auto privacyMessage = textLabel({24, 396, width - 48, 160}, ui::Font::system(15), ui::Color::secondaryLabel());
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{welcome, welcomeMessage, privacy, privacyMessage})
        welcomePage->addSubview(v);

    auto permissionPage = ui::make<ui::View>(content.bounds());
    permissionPage->setAutoresizingMask(fillBoth);
    // A new cell shows the welcome page until the pager chooses.
    permissionPage->setHidden(true);
    auto permissions = textLabel({24, 90, width - 48, 40}, ui::Font::boldSystem(30), ui::Color::white(), 1);
    auto request = textLabel({24, 136, width - 48, 70}, ui::Font::system(15), ui::Color::secondaryLabel());
    permissionPage->addSubview(permissions);
    permissionPage->addSubview(request);
    // The rows start 100 points apart. A row's reason ends 74 below its top (26 + 48), so 26
    // points stay free before the next row.
    Row camera = addRow(*permissionPage, 230, width);
    Row gallery = addRow(*permissionPage, 330, width);
    Row microphone = addRow(*permissionPage, 430, width);
    Row location = addRow(*permissionPage, 530, width);

    // The main button: 20 points in from the screen's sides and 100 above its
    // bottom once the cell stands in the pager (the pager insets it by 2).
    auto button = ui::make<ui::Button>(ui::Rect{18, height - 92, width - 40, 50}, ui::ButtonType::system);
    // The flexible top margin holds the button at its distance from the cell's bottom while its
    // width follows the cell.
    button->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleTopMargin);
    button->setBackgroundColor(ui::Color::rgb255(28, 28, 30));
    button->layer().setCornerRadius(12);
    button->titleLabel().setFont(ui::Font::system(18, ui::FontWeight::semibold));

    content.addSubview(welcomePage);
    content.addSubview(permissionPage);
    // The button belongs to neither page, so it stays visible when they are switched, and it is
    // added last so that it lies above them.
    content.addSubview(button);

    // The outlets are set from here on by hand, and a view without its line would leave its outlet
    // empty: awakeFromNib would then skip its text.
    cell->welcomeMessage = welcomeMessage.get();
    cell->privacy = privacy.get();
    cell->welcome = welcome.get();
    cell->privacyMessage = privacyMessage.get();
    cell->permissions = permissions.get();
    // The gallery row's reason goes to cameraRollRequest, whereas the other rows' reasons go to
    // outlets ending in AccessRequared.
    cell->cameraRollRequest = gallery.reason.get();
    cell->galleryAccess = gallery.name.get();
    cell->microphoneAccess = microphone.name.get();
    cell->microphoneAccessRequared = microphone.reason.get();
    cell->locationAccess = location.name.get();
    cell->locationAccessRequared = location.reason.get();
    cell->permisionsRequestMessage = request.get();
    cell->cameraAccess = camera.name.get();
    cell->cameraAccessRequared = camera.reason.get();
    cell->locationAccessButton = location.button.get();
    cell->locationAccessImage = location.icon.get();
    cell->microphoneAccessButton = microphone.button.get();
    cell->microphoneAccessImage = microphone.icon.get();
    cell->galleryAccessButton = gallery.button.get();
    cell->galleryAccessImage = gallery.icon.get();
    cell->cameraAllowButton = camera.button.get();
    cell->cameraAccessImage = camera.icon.get();
    cell->permissionView = permissionPage.get();
    cell->welcomeView = welcomePage.get();
    cell->cellButton = button.get();
    // The names a script taps them by.
    ui::setAccessibilityIdentifier(*button, "cellButton");
    // The identifiers repeat the outlets' names, so the camera's button is cameraAllowButton while
    // the other rows' end in AccessButton.
    ui::setAccessibilityIdentifier(*camera.button, "cameraAllowButton");
    ui::setAccessibilityIdentifier(*gallery.button, "galleryAccessButton");
    ui::setAccessibilityIdentifier(*microphone.button, "microphoneAccessButton");
    ui::setAccessibilityIdentifier(*location.button, "locationAccessButton");
    return {{cell}};
}

}  // namespace

void registerWelcomeViewCellNib() {
    static std::once_flag once;
    // Repeated calls register nothing more, and simultaneous first calls wait until the one
    // registration is done. The name comes from the class constant, so it is spelt in one place.
    std::call_once(once, [] { ui::NibRegistry::shared().registerNib(WelcomeViewCell::nibName, buildWelcomeViewCell); });
}

}  // namespace quorin
