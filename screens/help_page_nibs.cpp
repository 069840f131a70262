// The help screens' nibs. The manual and the support page: a title bar and
// the web view below it (the support page's title bar also holds the
// switch to the tutorials page and its exit button). The pop-up: a dark
// card in the middle of a dimmed screen with the video, the store button
// and the close button stacked under it.
#include <mutex>

#include "app/core/localization_tool.h"
#include "platform/ui/accessibility.h"
#include "platform/ui/device.h"
#include "platform/ui/nib.h"
#include "screens/help_pages.h"
#include "screens/page_layout.h"

namespace quorin {

namespace {

std::string text(const char* key) { return LocalizationTool::shared().lookupLocalizedString(key); }

// Gives the web view all the height left under the cursor: a root 844 high with the cursor at 100
// leaves 744. Call it after the title bar is finished, as the cursor then marks where the page's
// content begins.
std::shared_ptr<ui::WebView> placeWebView(PageLayout& page) {
    auto web = ui::make<ui::WebView>(ui::Rect{0, 0, page.width(), 10});
    double height = page.root().bounds().height() - page.cursor();
    page.place(web, height);
    // The height was worked out for the present bounds only; the flexible width and height let the
    // view follow later size changes.
    web->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
    return web;
}

// Refuses an owner of another class with empty contents, as the other two builders do. The loading
// text and the spinner are made after the web view and lie over its upper part; viewDidLoad hides
// both through the outlets set here.
ui::NibContents buildUserManualView(ui::Object& ownerObject) {
    auto* owner = dynamic_cast<UserManualView*>(&ownerObject);
    if (!owner) return {};
    PageLayout page(*owner);
    page.title().setText(text("userManualTitle"));
    // Moves the cursor back up by 8 points, so the web view starts closer to the title bar and
    // gains the same 8 points in height.
    page.skip(-8);
    auto web = placeWebView(page);
    auto loader = page.footnote(page.top() + 40);
    loader->setText(text("loadingText"));
    auto activity = ui::make<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::large);
    activity->setCenter({page.width() / 2, page.top() + 100});
    activity->startAnimating();
    page.root().addSubview(activity);
    owner->webView = web.get();
    // The page itself is the navigation delegate, which is why UserManualView also derives from
    // WebNavigationDelegate.
    web->navigationDelegate = owner;
    owner->loaderLabel = loader.get();
    owner->loaderActivity = activity.get();
    return page.contents();
}

ui::NibContents buildTutorialView(ui::Object& ownerObject) {
    auto* owner = dynamic_cast<TutorialView*>(&ownerObject);
    if (!owner) return {};
    PageLayout page(*owner);
    page.back().setHidden(true);  // this page leaves through its exit button
    // The button gets no title here; TutorialView::viewDidLoad sets the localized one through the
    // exitButton outlet.
    auto exit = ui::make<ui::Button>(ui::Rect{12, 50, 80, 44}, ui::ButtonType::system);
    exit->addTarget(owner, "exitAction:", ui::ControlEvent::touchUpInside);
    // The 56 is the button's width of 44 plus a margin of 12 at the right edge; the flexible left
    // margin keeps that distance when the width changes.
    auto toggle = ui::make<ui::Button>(ui::Rect{page.width() - 56, 50, 44, 44});
    toggle->setImage(ui::Image::named("supportIcon"), ui::ControlStates::normal);
    toggle->setAutoresizingMask(ui::Autoresizing::flexibleLeftMargin);
    toggle->addTarget(owner, "supportButtonAction:", ui::ControlEvent::touchUpInside);
    page.root().addSubview(exit);
    page.root().addSubview(toggle);
    page.skip(-8);
    auto web = placeWebView(page);
    ui::setAccessibilityIdentifier(*exit, "exitButton");
    ui::setAccessibilityIdentifier(*toggle, "supportButton");
    owner->exitButton = exit.get();
    owner->webView = web.get();
    return page.contents();
}

// Builds its own root over the whole screen instead of using PageLayout, as the pop-up has no
// title bar.
ui::NibContents buildPopUPView(ui::Object& ownerObject) {
    auto* owner = dynamic_cast<PopUPView*>(&ownerObject);
    if (!owner) return {};
    ui::Rect screen = ui::Screen::main().bounds();
    auto root = ui::make<ui::View>(screen);
    root->setBackgroundColor(ui::Color::rgb(0, 0, 0, 0.85));
    // The video area is 16 to 9 over the full card width. On a screen 390 wide the card is 350
    // wide, the video 196.875 high and the card 60 + 196.875 + 150 = 406.875 high.
    const double cardWidth = screen.width() - 40, videoHeight = cardWidth * 9 / 16;
    const double cardHeight = 60 + videoHeight + 150;
    auto card = ui::make<ui::View>(ui::Rect{20, (screen.height() - cardHeight) / 2, cardWidth, cardHeight});
    card->setBackgroundColor(ui::Color::rgb255(28, 28, 30));
    card->layer().setCornerRadius(18);
    card->setClipsToBounds(true);
    // Flexible margins above and below share a change of height between them, so the card stays in
    // the middle.
    card->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleTopMargin |
                              ui::Autoresizing::flexibleBottomMargin);
    auto title = ui::make<ui::Label>(ui::Rect{16, 16, cardWidth - 32, 30});
    title->setText(text("whatsNewTitle"));
    title->setFont(ui::Font::boldSystem(20));
    title->setTextColor(ui::Color::white());
    title->setTextAlignment(ui::TextAlignment::center);
    auto player = ui::make<ui::VideoPlayerView>(ui::Rect{0, 60, cardWidth, videoHeight});
    // Only the size matters in this frame and the close button's: the stack view positions both.
    auto share = ui::make<ui::Button>(ui::Rect{0, 0, cardWidth - 32, 48});
    share->setTitle(text("rateButton"), ui::ControlStates::normal);
    share->setTitleColor(ui::Color::black(), ui::ControlStates::normal);
    share->setBackgroundColor(ui::Color::systemYellow());
    share->layer().setCornerRadius(12);
    share->addTarget(owner, "shareButtonAction:", ui::ControlEvent::touchUpInside);
    auto close = ui::make<ui::Button>(ui::Rect{0, 0, cardWidth - 32, 48});
    close->setTitle(text("closeButton"), ui::ControlStates::normal);
    close->setTitleColor(ui::Color::white(), ui::ControlStates::normal);
    close->setBackgroundColor(ui::Color::rgb255(58, 58, 60));
    close->layer().setCornerRadius(12);
    close->addTarget(owner, "closeButtonAction:", ui::ControlEvent::touchUpInside);
    ui::setAccessibilityIdentifier(*share, "shareButton");
    ui::setAccessibilityIdentifier(*close, "closeButton");
    auto stack = ui::make<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{share, close});
    stack->setAxis(ui::StackAxis::vertical);
    stack->setSpacing(12);
    stack->setDistribution(ui::StackDistribution::fillEqually);
    // The height of 108 is two buttons of 48 and the spacing of 12. The stack starts 24 below the
    // video, so 18 of the card's last 150 points stay free under it.
    stack->setFrame({16, 60 + videoHeight + 24, cardWidth - 32, 108});
    card->addSubview(title);
    card->addSubview(player);
    card->addSubview(stack);
    root->addSubview(card);
    owner->yPlayerView = player.get();
    owner->buttons = stack.get();
    // Only the root is handed over; the card and its contents hang below it as subviews, which is
    // what keeps the weak outlets valid.
    return {{root}};
}

}  // namespace

// Each of the three page constructors calls this, so the nibs are known before any of the pages
// loads its view; the once flag makes the repeated calls harmless.
void registerHelpPageNibs() {
    static std::once_flag once;
    std::call_once(once, [] {
        auto& nibs = ui::NibRegistry::shared();
        nibs.registerNib("UserManualView", buildUserManualView);
        nibs.registerNib("TutorialView", buildTutorialView);
        nibs.registerNib("PopUPView", buildPopUPView);
    });
}

}  // namespace quorin
