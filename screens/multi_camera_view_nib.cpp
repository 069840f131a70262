// The nib "MultiCameraView": the four recording rows, then the camera-choice
// area (the third camera's front / telephoto choice and its note), whose
// height is the outlet camera3ViewHeight.
#include <mutex>

#include "platform/ui/nib.h"
#include "screens/multi_camera_view.h"
#include "screens/page_layout.h"

namespace quorin {

namespace {

// Full height of the area: the choice ends at 44 and the note at 90, leaving 20 points below.
constexpr double cameraChoiceHeight = 110;

// Outlets are filled before the contents are returned, so viewDidLoad can read them. An owner of
// another type gets empty contents.
ui::NibContents buildMultiCameraView(ui::Object& ownerObject) {
    auto* owner = dynamic_cast<MultiCameraView*>(&ownerObject);
    if (!owner) return {};
    PageLayout page(*owner);
    // Each row advances the cursor by 58 for the switch and 65 for its three-line description, 123
    // in all. From the start at 112, four rows bring it to 604, where the area below begins.
    auto camera1 = page.switchRow("camera1SwitchValue:");
    auto camera2 = page.switchRow("camera2SwitchValue:");
    auto camera3 = page.switchRow("camera3SwitchValue:");
    auto mixed = page.switchRow("mixedSwitchValue:");

    auto area = ui::make<ui::View>(ui::Rect{0, page.cursor(), page.width(), cameraChoiceHeight});
    // Without clipping, subviews lying below a reduced height would still be drawn outside the
    // area.
    area->setClipsToBounds(true);
    page.root().addSubview(area);
    // The frame must not be turned into constraints, as these would conflict with the height
    // constraint once its constant changes.
    area->setTranslatesAutoresizingMaskIntoConstraints(false);
    using A = ui::LayoutAttribute;
    using ui::LayoutConstraint;
    ui::View* root = &page.root();
    // Has no second item, so the constant is the height itself; the page lowers it through
    // camera3ViewHeight.
    auto height = LayoutConstraint::make({area.get(), A::height}, ui::LayoutRelation::equal, {}, 1, cameraChoiceHeight);
    LayoutConstraint::activate({
        LayoutConstraint::make({area.get(), A::top}, ui::LayoutRelation::equal, {root, A::top}, 1, page.cursor()),
        LayoutConstraint::make({area.get(), A::leading}, ui::LayoutRelation::equal, {root, A::leading}),
        LayoutConstraint::make({area.get(), A::trailing}, ui::LayoutRelation::equal, {root, A::trailing}),
        height,
    });
    // These titles are placeholders until viewDidAppear replaces them by index, so the order must
    // stay front, then telephoto.
    auto choice = ui::make<ui::SegmentedControl>(std::vector<std::string>{"Front", "Telephoto"});
    choice->setFrame({20, 12, page.width() - 40, 32});
    choice->setAutoresizingMask(ui::Autoresizing::flexibleWidth);
    choice->addTarget(owner, "switchValChanged:", ui::ControlEvent::valueChanged);
    area->addSubview(choice);
    auto note = makeTextLabel({20, 52, page.width() - 40, 38}, ui::Font::system(13), ui::Color::systemGray(), 2);
    area->addSubview(note);

    owner->titleLabel = &page.title();
    owner->buttonLabel = camera1.caption.get();
    owner->buttonLabel2 = camera2.caption.get();
    owner->buttonLabel3 = camera3.caption.get();
    owner->buttonLabel6 = mixed.caption.get();
    owner->descriptionLabel = camera1.description.get();
    owner->descriptionLabel2 = camera2.description.get();
    owner->descriptionLabel3 = camera3.description.get();
    owner->descriptionLabel4 = mixed.description.get();
    owner->camera1Switch = camera1.control.get();
    owner->camera2Switch = camera2.control.get();
    owner->camera3Switch = camera3.control.get();
    owner->mixedSwitch = mixed.control.get();
    owner->cameraSwitch = choice.get();
    owner->cmeraChangeLabel = note.get();
    // The page changes this very constraint, so the outlet must point to the activated one.
    owner->camera3ViewHeight = height.get();
    return page.contents();
}

}  // namespace

// The page's constructor calls this for each instance; the once flag keeps it to a single
// registration.
void registerMultiCameraViewNib() {
    static std::once_flag once;
    std::call_once(once, [] { ui::NibRegistry::shared().registerNib("MultiCameraView", buildMultiCameraView); });
}

}  // namespace quorin
