// WelcomeViewCell: one page of the first-run pager, from the nib
// "WelcomeViewCell". The cell holds both pages' views, the welcome page and
// the permission page with its four rows; the pager shows one of them and
// sets the buttons' titles, states and actions each time it fills the cell.
#pragma once

#include "platform/ui/button.h"
#include "platform/ui/collection_view_cell.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

namespace quorin {

class WelcomeViewCell : public ui::CollectionViewCell {
public:
    static constexpr const char* nibName = "WelcomeViewCell";

    using ui::CollectionViewCell::CollectionViewCell;

    ui::Weak<ui::Label> welcomeMessage;
    ui::Weak<ui::Label> privacy;
    ui::Weak<ui::Label> welcome;
    ui::Weak<ui::Label> privacyMessage;
    ui::Weak<ui::Label> permissions;
    ui::Weak<ui::Label> cameraRollRequest;
    ui::Weak<ui::Label> galleryAccess;
    ui::Weak<ui::Label> microphoneAccess;
    ui::Weak<ui::Label> microphoneAccessRequared;
    ui::Weak<ui::Label> locationAccess;
    ui::Weak<ui::Label> locationAccessRequared;
    ui::Weak<ui::Label> permisionsRequestMessage;
    ui::Weak<ui::Label> cameraAccess;
    ui::Weak<ui::Label> cameraAccessRequared;
    ui::Weak<ui::Button> locationAccessButton;
    ui::Weak<ui::ImageView> locationAccessImage;
    ui::Weak<ui::Button> microphoneAccessButton;
    ui::Weak<ui::ImageView> microphoneAccessImage;
    ui::Weak<ui::Button> galleryAccessButton;
    ui::Weak<ui::ImageView> galleryAccessImage;
    ui::Weak<ui::Button> cameraAllowButton;
    ui::Weak<ui::ImageView> cameraAccessImage;
    ui::Weak<ui::View> permissionView;
    ui::Weak<ui::View> welcomeView;
    ui::Weak<ui::Button> cellButton;

    // Sets the fourteen label texts from the string table.
    void awakeFromNib() override;
};

// Registers the nib "WelcomeViewCell" (once).
void registerWelcomeViewCellNib();

}  // namespace quorin
