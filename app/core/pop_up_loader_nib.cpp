// The nib "PopUpLoader": a dimmed background with a card holding the
// what's-new icon and texts, a loader, a progress bar and the buttons.
// Button tags: cancel 1, close 2.
#include <mutex>

#include "app/core/pop_up_loader.h"
#include "app/core/view_decorations.h"
#include "platform/ui/nib.h"
#include "platform/ui/stack_view.h"

namespace quorin {

namespace {

// Builds the views, joins them into one tree, activates the constraints, and only then connects
// actions and outlets. A subclass of `PopUpLoader` passes the cast as well.
ui::NibContents buildPopUpLoader(ui::Object& ownerObject) {
    auto* loader = dynamic_cast<PopUpLoader*>(&ownerObject);
    if (!loader) return {};  // only a pop-up loader can own this nib
    PopUpLoader& owner = *loader;
    // The size is only a starting frame. The background is tied to the root's edges and the card
    // to its centre, so both follow when the root is resized.
    auto root = ui::make<ui::View>(ui::Rect{0, 0, 390, 844});
    root->setBackgroundColor(ui::Color::clear());
    // Without this, a view's frame would be turned into constraints of its own, which would clash
    // with those activated below.
    auto constrained = [](ui::View& v) { v.setTranslatesAutoresizingMaskIntoConstraints(false); };

    // Added before the card, so it lies beneath it.
    auto dim = ui::make<ui::View>();
    dim->setBackgroundColor(ui::Color::black().withAlpha(0.5));
    root->addSubview(dim);
    constrained(*dim);

    auto card = ui::make<ui::View>();
    card->setBackgroundColor(ui::Color::rgb255(28, 28, 30));
    setCornerRadius(*card, 16);
    root->addSubview(card);
    constrained(*card);

    auto close = ui::make<ui::Button>(ui::Rect{0, 0, 30, 30});
    close->setImage(ui::Image::named("closeIcon"), ui::ControlStates::normal);
    close->setTag(2);
    auto icon = ui::make<ui::ImageView>(ui::Image::named("whatsNewIcon"));
    icon->setContentMode(ui::ContentMode::scaleAspectFit);
    auto whatsNew = ui::make<ui::Label>();
    whatsNew->setFont(ui::Font::boldSystem(17));
    whatsNew->setTextAlignment(ui::TextAlignment::center);
    auto message = ui::make<ui::Label>();
    message->setFont(ui::Font::system(14));
    message->setNumberOfLines(0);
    message->setTextAlignment(ui::TextAlignment::center);
    message->setTextColor(ui::Color::secondaryLabel());
    auto activity = ui::make<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::medium);
    auto animation = ui::make<ui::ImageView>(ui::Rect{0, 0, 40, 40});
    // Starts hidden because it is placed over the same spot as the activity indicator: both are
    // centred under the message.
    animation->setHidden(true);
    auto bar = ui::make<CustomProgressView>(ui::Rect{0, 0, 268, 4});
    auto buttons = ui::make<ui::StackView>();
    buttons->setSpacing(8);
    // The stack is 300 - 16 - 16 = 268 wide, so with the spacing of 8 each of its two buttons gets
    // (268 - 8) / 2 = 130.
    buttons->setDistribution(ui::StackDistribution::fillEqually);
    auto share = ui::make<UILocalizedButton>(ui::Rect{}, ui::ButtonType::system);
    // This title and the cancel title are text keys; `UILocalizedButton` translates them when it
    // is woken.
    share->setTitle("shareButton", ui::ControlStates::normal);
    auto cancel = ui::make<UILocalizedButton>(ui::Rect{}, ui::ButtonType::system);
    cancel->setTitle("cancelButton", ui::ControlStates::normal);
    // `cancelButtonAction` hands this tag to the delegate. The tag of the close button is not
    // passed on, as its action ignores the sender.
    cancel->setTag(1);
    buttons->addArrangedSubview(share);
    buttons->addArrangedSubview(cancel);
    // The element type is spelled out because the pointers have different types and none could be
    // deduced. Share and cancel are left out, since the stack view arranges them.
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{close, icon, whatsNew, message, activity,
                                                                          animation, bar, buttons}) {
        card->addSubview(v);
        constrained(*v);
    }

    // These two constraints are kept in variables so that the owner can change their constants
    // later. The card stays centred, so going from 340 to 380 moves its top and bottom edges by 20
    // each.
    auto cardHeight = card->heightAnchor().constraintEqualToConstant(340);
    auto buttonsHeight = buttons->heightAnchor().constraintEqualToConstant(44);
    // Measured from the card's top, the icon covers 24 to 88 and the what's-new label starts at
    // 100. From the bottom up, the buttons cover 280 to 324 and the bar 260 to 264. The bar hangs
    // on the buttons' top edge, so with a button height of 0 it would move down by 44, to 304.
    ui::LayoutConstraint::activate({
        dim->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
        dim->trailingAnchor().constraintEqualTo(root->trailingAnchor()),
        dim->topAnchor().constraintEqualTo(root->topAnchor()),
        dim->bottomAnchor().constraintEqualTo(root->bottomAnchor()),
        card->centerXAnchor().constraintEqualTo(root->centerXAnchor()),
        card->centerYAnchor().constraintEqualTo(root->centerYAnchor()),
        card->widthAnchor().constraintEqualToConstant(300),
        cardHeight,
        close->topAnchor().constraintEqualTo(card->topAnchor(), 8),
        close->trailingAnchor().constraintEqualTo(card->trailingAnchor(), -8),
        close->widthAnchor().constraintEqualToConstant(30),
        close->heightAnchor().constraintEqualToConstant(30),
        icon->topAnchor().constraintEqualTo(card->topAnchor(), 24),
        icon->centerXAnchor().constraintEqualTo(card->centerXAnchor()),
        icon->widthAnchor().constraintEqualToConstant(64),
        icon->heightAnchor().constraintEqualToConstant(64),
        whatsNew->topAnchor().constraintEqualTo(icon->bottomAnchor(), 12),
        whatsNew->leadingAnchor().constraintEqualTo(card->leadingAnchor(), 16),
        whatsNew->trailingAnchor().constraintEqualTo(card->trailingAnchor(), -16),
        message->topAnchor().constraintEqualTo(whatsNew->bottomAnchor(), 8),
        message->leadingAnchor().constraintEqualTo(card->leadingAnchor(), 16),
        message->trailingAnchor().constraintEqualTo(card->trailingAnchor(), -16),
        activity->centerXAnchor().constraintEqualTo(card->centerXAnchor()),
        activity->topAnchor().constraintEqualTo(message->bottomAnchor(), 12),
        animation->centerXAnchor().constraintEqualTo(card->centerXAnchor()),
        animation->topAnchor().constraintEqualTo(message->bottomAnchor(), 8),
        animation->widthAnchor().constraintEqualToConstant(40),
        animation->heightAnchor().constraintEqualToConstant(40),
        buttons->leadingAnchor().constraintEqualTo(card->leadingAnchor(), 16),
        buttons->trailingAnchor().constraintEqualTo(card->trailingAnchor(), -16),
        buttons->bottomAnchor().constraintEqualTo(card->bottomAnchor(), -16),
        buttonsHeight,
        bar->leadingAnchor().constraintEqualTo(card->leadingAnchor(), 16),
        bar->trailingAnchor().constraintEqualTo(card->trailingAnchor(), -16),
        bar->bottomAnchor().constraintEqualTo(buttons->topAnchor(), -16),
        bar->heightAnchor().constraintEqualToConstant(4),
    });

    // These names must match the ones `PopUpLoader::setUp` defines, colon included. It defines
    // them before it loads this nib.
    share->addTarget(&owner, "shareButtonAction:", ui::ControlEvent::touchUpInside);
    cancel->addTarget(&owner, "cancelButtonAction:", ui::ControlEvent::touchUpInside);
    close->addTarget(&owner, "closeButtonAction:", ui::ControlEvent::touchUpInside);

    // The owner's outlets are weak and do not keep these views alive. The tree under `root` does:
    // it holds the background and the card, and the card holds the rest. Taking a view out of the
    // tree can therefore empty its outlet, which is why users of an outlet test it first.
    owner.progressView = bar;
    owner.whatsNewLabel = whatsNew;
    owner.transarentBG = dim;
    owner.closeButton = close;
    owner.cancelButton = cancel;
    owner.buttonContainerHeight = buttonsHeight;
    owner.popUpheight = cardHeight;
    owner.popUpLabel = message;
    owner.PopUpIcon = icon;
    owner.loaderActivity = activity;
    owner.shareButton = share;
    owner.loaderAnimate = animation;
    return {{root}};
}

}  // namespace

// Each `PopUpLoader` calls this while it is constructed; the flag lets the first call register the
// nib and makes later ones do nothing. Only the name "PopUpLoader" is covered, so a subclass that
// passes its own class name needs a nib registered under that name.
void registerPopUpLoaderNib() {
    static std::once_flag once;
    std::call_once(once, [] { ui::NibRegistry::shared().registerNib("PopUpLoader", buildPopUpLoader); });
}

}  // namespace quorin
