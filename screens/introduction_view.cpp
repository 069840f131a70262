/*
 * Runs the first-start pager: a welcome page, then a page where camera, gallery, microphone and
 * location access are asked for. The row buttons start a request, its answer is stored as a state,
 * and reloadPages rebuilds the cells so that showRow can draw the new state. Answers may arrive
 * after the page is gone, so callbacks hold it weakly and touch the views only on the main queue.
 * The pages move under program control, and reloadPages ends on the permission page whoever calls
 * it.
 */
#include "screens/introduction_view.h"

#include "app/core/localization_tool.h"
#include "platform/capture/device_discovery.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/console.h"
#include "platform/foundation/user_defaults.h"
#include "platform/media/audio_session.h"
#include "platform/photos/photo_library.h"
#include "platform/ui/controller_registry.h"
#include "platform/ui/navigation_controller.h"
#include "screens/first_run.h"
#include "screens/welcome_view_cell.h"

namespace quorin {

namespace {

// How a permission row looks in each state.
struct RowLook {
    // The lists in configurePermissionPage fill these by position, so the order granted, denied,
    // not asked must be kept.
    const char* grantedIcon;
    const char* deniedIcon;
    const char* notAskedIcon;
};

// Draws one permission row from its state alone. Once access is granted or denied the button is
// locked, so the request cannot be started again from here; only the state not yet asked leaves it
// open to a tap.
void showRow(ui::Button* button, ui::ImageView* icon, authStatus state, const RowLook& look) {
    if (!button || !icon) return;
    auto& texts = LocalizationTool::shared();
    switch (state) {
    case authStatus::granted:
        icon->setImage(ui::Image::named(look.grantedIcon));
        button->setTitle(texts.lookupLocalizedString("okButton"), ui::ControlStates::normal);
        button->setUserInteractionEnabled(false);
        break;
    case authStatus::denaied:
        icon->setImage(ui::Image::named(look.deniedIcon));
        button->setTitle(texts.lookupLocalizedString("deniedButton"), ui::ControlStates::normal);
        button->setBackgroundColor(ui::Color::systemRed());
        button->setUserInteractionEnabled(false);
        break;
    case authStatus::notAsked:
        icon->setImage(ui::Image::named(look.notAskedIcon));
        button->setTitle(texts.lookupLocalizedString("allowButton"), ui::ControlStates::normal);
        // Set explicitly because cells are reused: the button may have been locked when it last
        // showed another state.
        button->setUserInteractionEnabled(true);
        break;
    }
}

// Asks a pager, if it still lives, to reload from the main queue. Safe from
// any thread: only the weak reference is copied there.
void reloadLater(ui::Weak<IntroductionView> pager, bool animated) {
    dispatch::Queue::main().async([pager, animated] {
        if (auto* p = pager.get()) p->reloadPages(animated);
    });
}

}  // namespace

// Both nibs are registered before the view or a cell can ask for them. The action names are the
// link to the cells' buttons: configureWelcomePage and configurePermissionPage wire the buttons
// with the same strings.
IntroductionView::IntroductionView()
    : ui::ViewController("IntroductionView"), locationManager(std::make_unique<location::LocationManager>()) {
    registerIntroductionViewNib();
    registerWelcomeViewCellNib();
    defineAction("continueButtonWithSender:", [this](ui::Object*) { continueButton(); });
    defineAction("finishButtonWithSender:", [this](ui::Object*) { finishButton(); });
    defineAction("askCameraAccessWithSender:", [this](ui::Object*) { askCameraAccess(); });
    defineAction("askGalleryAccessWithSender:", [this](ui::Object*) { askGalleryAccess(); });
    defineAction("askMicrophoneAccessWithSender:", [this](ui::Object*) { askMicrophoneAccess(); });
    defineAction("askLocationAccessWithSender:", [this](ui::Object*) { askLocationAccess(); });
}

// Detaches the page from the location manager first, so that no authorization change is reported
// to a page being destroyed.
IntroductionView::~IntroductionView() { locationManager->setDelegate(nullptr); }

void IntroductionView::viewDidLoad() {
    // The collection is set up before the location delegate, because an authorization change
    // reloads the collection and needs its data source in place.
    setUpWelcomeCollection();
    locationManager->setDelegate(this);
    locationManager->setDesiredAccuracy(0);  // the best accuracy
    setNeedsStatusBarAppearanceUpdate();
}

void IntroductionView::setUpWelcomeCollection() {
    auto* collection = welcomeCollection.get();
    if (!collection) return;
    // The cast gives null for any other kind of layout; the spacing, inset and direction settings
    // are then skipped and the rest of the set-up still runs.
    layout = dynamic_cast<ui::FlowLayout*>(&collection->collectionViewLayout());
    if (auto* flow = layout.get()) {
        flow->sectionHeadersPinToVisibleBounds = true;
        flow->setMinimumInteritemSpacing(0);
        flow->setMinimumLineSpacing(0);
        flow->setSectionInset({2, 2, 2, 2});
        flow->setScrollDirection(ui::ScrollDirection::horizontal);
    }
    collection->isPagingEnabled = false;
    collection->setScrollEnabled(false);  // the pages change only under program control
    // Data source, delegate and cell nib must all be in place before reloadData, which asks for
    // the cells through them.
    collection->setDataSource(this);
    collection->setDelegate(this);
    collection->registerNib(WelcomeViewCell::nibName, WelcomeViewCell::nibName);
    collection->reloadData();
}

// Always queues its work, even when called on the main queue, so a caller must not expect the new
// cells on return. The page is looked up again inside the block, as it may be gone by then.
void IntroductionView::reloadPages(bool animated) {
    ui::Weak<IntroductionView> self(this);
    dispatch::Queue::main().async([self, animated] {
        auto* pager = self.get();
        auto* collection = pager ? pager->welcomeCollection.get() : nullptr;
        if (!collection) return;
        collection->reloadData();
        // Lays the reloaded cells out at once, so that the scroll below aims at their current
        // positions.
        collection->layoutIfNeeded();
        collection->scrollToItem({0, 1}, ui::ScrollPosition::right, animated);
        // A program scroll ends no deceleration: the indicator follows here.
        if (auto* indicator = pager->mainPager.get()) indicator->setCurrentPage(1);
    });
}

// Leaving the welcome page is just a reload, since reloadPages itself scrolls to the second page.
void IntroductionView::continueButton() { reloadPages(true); }

// Finishing does not depend on the permissions: the flag is stored and the main view pushed
// whatever the four rows show.
void IntroductionView::finishButton() {
    foundation::UserDefaults::standard().setBool(isFirstTimeKey, true);
    if (auto* nav = navigationController()) nav->pushViewController(ui::ViewControllerRegistry::shared().make("MainView"), true);
}

void IntroductionView::askCameraAccess() {
    // The callback captures the states object as well as the weak page, and writes its answer
    // there. The answer is therefore stored without going through the page, and only the redraw
    // needs it to be alive.
    auto states = this->states;
    ui::Weak<IntroductionView> self(this);
    capture::requestAccess(capture::MediaType::video, [states, self](bool granted) {
        states->camera = granted ? authStatus::granted : authStatus::denaied;
        reloadLater(self, false);
    });
}

void IntroductionView::askGalleryAccess() {
    auto library = photos::PhotoLibrary::shared();
    auto states = this->states;
    ui::Weak<IntroductionView> self(this);
    // The system's question is shown only while the status is undetermined. A decision made
    // earlier is read from the library and drawn straight away, without animation.
    switch (library->authorizationStatus()) {
    case photos::AuthorizationStatus::authorized:
    case photos::AuthorizationStatus::limited:
        states->gallery = authStatus::granted;
        reloadPages(false);
        break;
    case photos::AuthorizationStatus::notDetermined:
        library->requestAuthorization([states, self](photos::AuthorizationStatus answer) {
            states->gallery = answer == photos::AuthorizationStatus::authorized ? authStatus::granted : authStatus::denaied;
            reloadLater(self, false);
        });
        break;
    case photos::AuthorizationStatus::restricted:
    case photos::AuthorizationStatus::denied:
        states->gallery = authStatus::denaied;
        reloadPages(false);
        break;
    }
}

void IntroductionView::askMicrophoneAccess() {
    auto states = this->states;
    ui::Weak<IntroductionView> self(this);
    media::AudioSession::shared().requestRecordPermission([states, self](bool granted) {
        if (!granted) foundation::warning("not granted");
        states->microphone = granted ? authStatus::granted : authStatus::denaied;
        reloadLater(self, false);
    });
}

// Only starts the request; the answer comes through didChangeAuthorization, not through a callback
// as with the other three.
void IntroductionView::askLocationAccess() { locationManager->requestWhenInUseAuthorization(); }

// Turns the location status into the row's state and redraws. It is driven by the location
// manager, so it also runs for changes that did not start with the row's button.
void IntroductionView::didChangeAuthorization(location::LocationManager& manager, location::AuthorizationStatus status) {
    foundation::debug("didChangeAuthorization");
    switch (status) {
    case location::AuthorizationStatus::notDetermined:
        // While the user has not decided, the request is made from here too, so no state is stored
        // and nothing is redrawn.
        manager.requestWhenInUseAuthorization();
        break;
    case location::AuthorizationStatus::restricted:
    case location::AuthorizationStatus::denied:
        foundation::debug("restricted ");
        LocationAccessGranted = authStatus::denaied;
        reloadPages(false);
        break;
    case location::AuthorizationStatus::authorizedAlways:
    case location::AuthorizationStatus::authorizedWhenInUse:
        LocationAccessGranted = authStatus::granted;
        reloadPages(false);
        break;
    // An unknown status leaves the row's state as it was.
    default:
        foundation::error("unknown error");
        break;
    }
}

// ---- collection view

int IntroductionView::numberOfItemsIn(ui::CollectionView&, int) { return 2; }

std::shared_ptr<ui::CollectionViewCell> IntroductionView::cellForItemAt(ui::CollectionView& collection, ui::IndexPath indexPath) {
    auto cell = collection.dequeueReusableCell<WelcomeViewCell>(WelcomeViewCell::nibName, indexPath);
    // When no WelcomeViewCell comes back, the cell is fetched again without the type, so the
    // collection view is still given one, though it is not configured.
    if (!cell) return collection.dequeueReusableCell(WelcomeViewCell::nibName, indexPath);
    // Item 0 is the welcome page and item 1 the permission page, matching the two items reported
    // above and the item that reloadPages scrolls to.
    if (indexPath.item == 0) configureWelcomePage(*cell);
    else configurePermissionPage(*cell);
    return cell;
}

void IntroductionView::configureWelcomePage(WelcomeViewCell& cell) {
    if (auto* button = cell.cellButton.get()) {
        // A reused cell may still carry this page's target from an earlier use. Without the
        // removal one tap could run an action twice, or both the continue and the finish action.
        button->removeTarget(this);
        button->addTarget(this, "continueButtonWithSender:", ui::ControlEvent::touchUpInside);
        button->setTitle(LocalizationTool::shared().lookupLocalizedString("startButton"), ui::ControlStates::normal);
    }
    // Both page types share one cell class that holds both views, so each configuration has to set
    // both flags; a reused cell may come from the other page.
    if (auto* view = cell.permissionView.get()) view->setHidden(true);
    if (auto* view = cell.welcomeView.get()) view->setHidden(false);
}

// Wires and draws the permission page anew at each reload, which is how a state changed by an
// answer reaches the screen.
void IntroductionView::configurePermissionPage(WelcomeViewCell& cell) {
    auto wire = [this](ui::Button* button, const char* action) {
        // A button that the cell lacks is skipped and the other rows are still wired.
        if (!button) return;
        button->removeTarget(this);
        button->addTarget(this, action, ui::ControlEvent::touchUpInside);
    };
    wire(cell.cellButton.get(), "finishButtonWithSender:");
    wire(cell.cameraAllowButton.get(), "askCameraAccessWithSender:");
    wire(cell.galleryAccessButton.get(), "askGalleryAccessWithSender:");
    wire(cell.microphoneAccessButton.get(), "askMicrophoneAccessWithSender:");
    wire(cell.locationAccessButton.get(), "askLocationAccessWithSender:");
    if (auto* view = cell.permissionView.get()) view->setHidden(false);
    if (auto* view = cell.welcomeView.get()) view->setHidden(true);
    if (auto* button = cell.cellButton.get())
        button->setTitle(LocalizationTool::shared().lookupLocalizedString("finishButton"), ui::ControlStates::normal);

    // The camera row has the same icon for denied and not asked; there the button's title, its red
    // background and its lock tell the two apart.
    showRow(cell.cameraAllowButton.get(), cell.cameraAccessImage.get(), cameraAccessGrandted,
            {"videoModeOnGreen", "videoModeOff", "videoModeOff"});
    showRow(cell.galleryAccessButton.get(), cell.galleryAccessImage.get(), galleryAccessGranted,
            {"micPhotoModeOn", "micPhotoModeOn", "micPhotoModeOff"});
    // Here granted and denied share an icon, as in the gallery and location rows, so the button
    // alone shows a refusal.
    showRow(cell.microphoneAccessButton.get(), cell.microphoneAccessImage.get(), MicrophoneAccessGranted,
            {"micModeOn", "micModeOn", "micModeOff"});
    showRow(cell.locationAccessButton.get(), cell.locationAccessImage.get(), LocationAccessGranted,
            {"locationIconOn", "locationIconOn", "locationIconOFF"});
}

// A page is as wide as the collection and 10 points lower. With insets of 2 above and below, a
// collection 800 high gets cells of 790, and 794 still fits; a cell as high as the collection
// would not.
std::optional<ui::Size> IntroductionView::sizeForItemAt(ui::CollectionView& collection, ui::CollectionViewLayout&, ui::IndexPath) {
    ui::Rect frame = collection.frame();
    return ui::Size{frame.width(), frame.height() - 10};
}

// Answers zero like the value set on the layout in setUpWelcomeCollection; the line spacing below
// does the same. Change both places together.
std::optional<double> IntroductionView::minimumInteritemSpacingForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&, int) {
    return 0.0;
}

std::optional<double> IntroductionView::minimumLineSpacingForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&, int) {
    return 0.0;
}

// A zero size leaves no room for a header, so the pages start right at the section's inset.
std::optional<ui::Size> IntroductionView::referenceSizeForHeaderInSection(ui::CollectionView&, ui::CollectionViewLayout&, int) {
    return ui::Size{0, 0};
}

void IntroductionView::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
    auto* collection = welcomeCollection.get();
    auto* pager = mainPager.get();
    // Other scroll views may report here as well; only the pager's own collection moves the
    // indicator.
    if (!collection || !pager || &scrollView != collection) return;
    ui::Point offset = collection->contentOffset();
    ui::Size size = collection->bounds().size;
    // Takes the cell under the middle of the visible area. At a width of 390 the second cell spans
    // 392 to 782; an offset of 392 puts the middle at 587, inside it, so the indicator shows page
    // 1. If no cell lies there, the indicator stays.
    if (auto row = collection->indexPathForItemAt({offset.x + size.width / 2, offset.y + size.height / 2}))
        pager->setCurrentPage(row->item);
}

}  // namespace quorin
