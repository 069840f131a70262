// IntroductionView: the first screen of a first launch. Two pages side by
// side in a collection view that only the program scrolls: a welcome page,
// and a permission page on which the user asks, row by row, for the camera,
// the photo library, the microphone and the location. "Finish" remembers
// that the first run is over ("isFirstTime") and pushes the camera screen;
// nothing has to be granted first.
//
// The four row states live in memory only. Permission answers arrive on the
// platform's threads: they only store a state and ask for `reloadPages`,
// which draws on the main queue. A restricted or denied location or
// photo-library status is stored as `denaied` (a row that kept "allow"
// would ask again for nothing); the denied camera row shows "videoModeOff".
#pragma once

#include <memory>

#include "platform/foundation/field.h"
#include "platform/location/location_manager.h"
#include "platform/ui/collection_view.h"
#include "platform/ui/controls.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/view_controller.h"

namespace quorin {

class WelcomeViewCell;

enum class authStatus { granted, denaied, notAsked };

class IntroductionView : public ui::ViewController,
                         public ui::CollectionViewDataSource,
                         public ui::CollectionViewDelegateFlowLayout,
                         public location::LocationManagerDelegate {
public:
    // Its view comes from the nib "IntroductionView".
    IntroductionView();
    ~IntroductionView() override;

    ui::Weak<ui::CollectionView> welcomeCollection;
    ui::Weak<ui::FlowLayout> layout;  // the collection view's, kept after set-up
    ui::Weak<ui::PageControl> mainPager;

    // The four rows' states, shared with the permission answers so that a
    // late answer outlives nothing it writes to.
    struct States {
        foundation::Field<authStatus> camera{authStatus::notAsked};
        foundation::Field<authStatus> gallery{authStatus::notAsked};
        foundation::Field<authStatus> microphone{authStatus::notAsked};
        foundation::Field<authStatus> location{authStatus::notAsked};
    };
    const std::shared_ptr<States> states = std::make_shared<States>();
    foundation::Field<authStatus>& cameraAccessGrandted = states->camera;
    foundation::Field<authStatus>& galleryAccessGranted = states->gallery;
    foundation::Field<authStatus>& MicrophoneAccessGranted = states->microphone;
    foundation::Field<authStatus>& LocationAccessGranted = states->location;

    const std::unique_ptr<location::LocationManager> locationManager;

    bool prefersStatusBarHidden() const override { return true; }
    void viewDidLoad() override;

    // Reloads the pages and brings the permission page into view, always
    // later on the main queue (safe to ask from any thread).
    void reloadPages(bool animated);

    void continueButton();
    // Ends the first run: stores "isFirstTime" and pushes the camera screen.
    void finishButton();
    void askCameraAccess();
    void askGalleryAccess();
    void askMicrophoneAccess();
    void askLocationAccess();

    // ---- collection view
    int numberOfItemsIn(ui::CollectionView&, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView&, ui::IndexPath indexPath) override;
    std::optional<ui::Size> sizeForItemAt(ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) override;
    std::optional<double> minimumInteritemSpacingForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&, int) override;
    std::optional<double> minimumLineSpacingForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&, int) override;
    std::optional<ui::Size> referenceSizeForHeaderInSection(ui::CollectionView&, ui::CollectionViewLayout&, int) override;
    void scrollViewDidEndDecelerating(ui::ScrollView&) override;

    // ---- location
    void didChangeAuthorization(location::LocationManager&, location::AuthorizationStatus status) override;

private:
    void setUpWelcomeCollection();
    void configureWelcomePage(WelcomeViewCell& cell);
    void configurePermissionPage(WelcomeViewCell& cell);
};

// The nib "IntroductionView" (once).
void registerIntroductionViewNib();

}  // namespace quorin
