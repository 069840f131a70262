/*
 * Builds the self-timer page in code and keeps it in step with the settings record. The builder is
 * registered as a nib; it lays out the two type cards, the delay bar and the blink switch and
 * connects them to the page's weak fields. viewDidLoad fills in the texts, the type and the
 * switch, while the delay bar waits for viewDidAppear, where it also gets its delegate. From then
 * on a tap, a switch change or a chosen delay writes its field and saves the record.
 */
#include "screens/self_timer_view.h"

#include <mutex>

#include "app/core/default_settings.h"
#include "app/core/main_settings.h"
#include "platform/ui/nib.h"
#include "screens/page_layout.h"
#include "screens/switch_fields.h"

namespace quorin {

namespace {

auto& settings() { return MainSettings::defaultSettings; }

constexpr double kDimmedCard = 0.3;
constexpr double kCardHeight = 120;

// One type card: an icon, the type's name, and a button over the whole card
// that sends the type as its tag.
struct TypeCard {
    std::shared_ptr<ui::View> card;
    std::shared_ptr<ui::Label> caption;
    std::shared_ptr<ui::Button> button;
};

// The button is added last and covers the whole card, so it lies over the icon and the caption. On
// a card 169 points wide the icon starts at (169 - 44) / 2 = 62.5.
TypeCard makeTypeCard(ui::ViewController& owner, const ui::Rect& frame, const char* icon, int tag) {
    TypeCard made;
    made.card = ui::make<ui::View>(frame);
    made.card->setBackgroundColor(ui::Color::rgb255(28, 28, 30));
    made.card->layer().setCornerRadius(14);
    auto image = ui::make<ui::ImageView>(ui::Rect{(frame.width() - 44) / 2, 16, 44, 44});
    image->setImage(ui::Image::named(icon));
    image->setContentMode(ui::ContentMode::scaleAspectFit);
    made.caption = makeTextLabel({8, 70, frame.width() - 16, 36}, ui::Font::system(15, ui::FontWeight::medium),
                                 ui::Color::white(), 2);
    made.caption->setTextAlignment(ui::TextAlignment::center);
    made.caption->setAdjustsFontSizeToFitWidth(true);
    made.caption->setMinimumScaleFactor(0.6);
    made.button = ui::make<ui::Button>(ui::Rect{0, 0, frame.width(), frame.height()});
    made.button->setTag(tag);
    // Actions are found by name, so this string has to equal the one given to defineAction in the
    // constructor.
    made.button->addTarget(&owner, "timerSwitchButtonAction:", ui::ControlEvent::touchUpInside);
    made.card->addSubview(image);
    made.card->addSubview(made.caption);
    made.card->addSubview(made.button);
    return made;
}

ui::NibContents buildSelfTimerView(ui::Object& ownerObject) {
    auto* owner = dynamic_cast<SelfTimerView*>(&ownerObject);
    if (!owner) return {};
    PageLayout page(*owner);
    auto typeText = page.description(3);
    // The side margins of 20 and the gap come off before halving: at a page width of 390 each card
    // is (390 - 40 - 12) / 2 = 169 wide, and the second runs from 201 to 370.
    const double gap = 12, cardWidth = (page.width() - 40 - gap) / 2;
    auto timer = makeTypeCard(*owner, {20, page.cursor(), cardWidth, kCardHeight}, "timerOn", 0);
    auto continuous = makeTypeCard(*owner, {20 + cardWidth + gap, page.cursor(), cardWidth, kCardHeight},
                                   "continiousModeIconOn", 1);
    page.root().addSubview(timer.card);
    page.root().addSubview(continuous.card);
    // The cards go straight into the root view at the same cursor, so their space is skipped by
    // hand, once for the pair.
    page.skip(kCardHeight + 16);
    auto delayText = page.description(1);
    // A red mark over the bar's centre, where a chosen delay comes to rest.
    auto mark = ui::make<ui::View>(ui::Rect{page.width() / 2 - 1.5, page.cursor(), 3, 8});
    mark->setBackgroundColor(ui::Color::systemRed());
    // Both side margins flex, so the mark stays centred when the page changes width.
    mark->setAutoresizingMask(ui::Autoresizing::flexibleLeftMargin | ui::Autoresizing::flexibleRightMargin);
    page.root().addSubview(mark);
    page.skip(10);
    auto bar = ui::make<ShutterTimerSelector>(ui::Rect{0, 0, page.width(), 60});
    page.place(bar, 60);
    page.skip(16);
    auto led = page.switchRow("ledSwitchValueChanged:");

    owner->titleLabel = &page.title();
    owner->descriptionLabel2 = typeText.get();
    owner->timerCont = timer.card.get();
    owner->timerButton = timer.button.get();
    owner->buttonLabel = timer.caption.get();
    owner->timerContinuousCont = continuous.card.get();
    owner->continuousButton = continuous.button.get();
    owner->buttonLabel2 = continuous.caption.get();
    owner->descriptionLabel = delayText.get();
    owner->shutterTimerSelector = bar.get();
    owner->buttonLabel3 = led.caption.get();
    owner->ledSwitch = led.control.get();
    owner->descriptionLabel3 = led.description.get();
    return page.contents();
}

}  // namespace

SelfTimerView::SelfTimerView() : SettingsPage("SelfTimerView") {
    static std::once_flag once;
    // The nib must be known before the view is loaded; one registration serves later instances
    // too.
    std::call_once(once, [] { ui::NibRegistry::shared().registerNib("SelfTimerView", buildSelfTimerView); });
    defineAction("timerSwitchButtonAction:", [this](ui::Object* sender) { timerSwitchButtonAction(sender); });
    defineAction("ledSwitchValueChanged:", [this](ui::Object* sender) { ledSwitchValueChanged(sender); });
}

void SelfTimerView::viewDidLoad() {
    showTimerType(settings().selectedSelfTimerId.get());
    setSwitch(ledSwitch.get(), settings().isLedBlinkIsOn.get());
    setLocalizedText(buttonLabel.get(), "timerTitle");
    setLocalizedText(buttonLabel2.get(), "continuousButton");
    setLocalizedText(buttonLabel3.get(), "isLedBlinkTitle");
    setLocalizedText(descriptionLabel.get(), "timerTitle");
    setLocalizedText(descriptionLabel2.get(), "selfTimerType");
    setLocalizedText(descriptionLabel3.get(), "blinkMode");
    setLocalizedText(titleLabel.get(), "selfTimerButton");
}

void SelfTimerView::viewDidAppear(bool) {
    auto* selector = shutterTimerSelector.get();
    if (!selector) return;
    selector->delegate = this;
    auto* bar = selector->selectionList.get();
    if (!bar) return;
    const float stored = settings().selectedSelfTimerValue.get();
    // Clears the mark left from an earlier appearance, so that a stored delay the bar lacks does
    // not leave an old choice showing.
    bar->filterListSelected = -1;
    bar->reloadData();
    // Positions the bar without reporting; a delay the bar lacks marks nothing.
    bar->selectValue(false, stored);
}

void SelfTimerView::timerSwitchButtonAction(ui::Object* sender) {
    auto* button = dynamic_cast<ui::View*>(sender);
    if (!button) return;
    // The tag goes into the record unchanged; buildSelfTimerView gave the cards 0 and 1.
    settings().selectedSelfTimerId = button->tag();
    showTimerType(button->tag());
    saveSettings();
}

void SelfTimerView::ledSwitchValueChanged(ui::Object* sender) { storeSwitch(sender, settings().isLedBlinkIsOn); }

// Reached through the delegate set in viewDidAppear. The positioning done there does not report,
// so merely opening the page does not save.
void SelfTimerView::didSelectTimerValue(float seconds) {
    settings().selectedSelfTimerValue = seconds;
    saveSettings();
}

// Any type other than 0 counts as continuous: 0 gives the cards opacities 1 and 0.3, while 1 gives
// 0.3 and 1.
void SelfTimerView::showTimerType(long long type) {
    if (auto* card = timerCont.get()) card->setAlpha(type == 0 ? 1 : kDimmedCard);
    if (auto* card = timerContinuousCont.get()) card->setAlpha(type == 0 ? kDimmedCard : 1);
}

}  // namespace quorin
