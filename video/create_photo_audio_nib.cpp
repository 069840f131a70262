// The nib "CreatePhotoAudio": the photo aspect-fit on black; at the top the
// close button on the left and, beside it, the info pill with the red
// recording dot at its start; the play button in the middle (shown once the
// movie is ready); the hidden re-record button and level meter below.
#include "app/core/localization_tool.h"
#include "platform/ui/accessibility.h"
#include "platform/ui/nib.h"
#include "video/create_photo_audio.h"

namespace quorin {

namespace {

constexpr double topRow = 64;
constexpr double pillX = 92, pillHeight = 36, dotSize = 12;

ui::NibContents buildCreatePhotoAudio(ui::Object& ownerObject) {
    auto* owner = dynamic_cast<CreatePhotoAudio*>(&ownerObject);
    if (!owner) return {};
    namespace A = ui::Autoresizing;
    const ui::Rect bounds{0, 0, 430, 932};
    const double w = bounds.width(), h = bounds.height();
    auto root = ui::make<ui::View>(bounds);
    root->setBackgroundColor(ui::Color::black());
    root->setAutoresizingMask(A::flexibleWidth | A::flexibleHeight);

    auto photo = ui::make<ui::ImageView>(bounds);
    photo->setContentMode(ui::ContentMode::scaleAspectFit);
    photo->setAutoresizingMask(A::flexibleWidth | A::flexibleHeight);
    root->addSubview(photo);

    auto info = ui::make<PaddingLabel>(ui::Rect{pillX, topRow, w - pillX - 12, pillHeight});
    info->leftInset = 2 * dotSize + 8;
    info->rightInset = 12;
    info->setFont(ui::Font::system(14, ui::FontWeight::medium));
    info->setTextColor(ui::Color::white());
    info->setTextAlignment(ui::TextAlignment::center);
    // A message longer than the pill wraps; the screen grows the pill to it.
    info->setNumberOfLines(0);
    info->setLineBreakMode(ui::LineBreakMode::byWordWrapping);
    info->setBackgroundColor(ui::Color::gray(0.22, 0.85));  // seen on the black bands and on the photo
    info->layer().setCornerRadius(pillHeight / 2);
    info->setClipsToBounds(true);
    info->setAutoresizingMask(A::flexibleWidth | A::flexibleBottomMargin);
    root->addSubview(info);

    auto dot = ui::make<ui::ImageView>(
        ui::Rect{pillX + dotSize, topRow + (pillHeight - dotSize) / 2, dotSize, dotSize});
    dot->setBackgroundColor(ui::Color::rgb(1, 0.15, 0.15));
    dot->layer().setCornerRadius(dotSize / 2);
    dot->setAutoresizingMask(A::flexibleRightMargin | A::flexibleBottomMargin);
    root->addSubview(dot);

    auto cancel = ui::make<ui::Button>(ui::Rect{8, topRow, 76, pillHeight});
    cancel->setTitle(localizedText("cancelButton"), ui::ControlStates::normal);
    cancel->setTitleColor(ui::Color::white(), ui::ControlStates::normal);
    cancel->addTarget(owner, "cancelAction:", ui::ControlEvent::touchUpInside);
    cancel->setAutoresizingMask(A::flexibleRightMargin | A::flexibleBottomMargin);
    root->addSubview(cancel);

    auto play = ui::make<ui::Button>(ui::Rect{(w - 80) / 2, (h - 80) / 2, 80, 80});
    play->setImage(ui::Image::named("play.fill"), ui::ControlStates::normal);
    play->setBackgroundColor(ui::Color::rgb(0, 0, 0, 0.5));
    play->layer().setCornerRadius(40);
    play->addTarget(owner, "playAction:", ui::ControlEvent::touchUpInside);
    play->setAutoresizingMask(A::flexibleLeftMargin | A::flexibleRightMargin | A::flexibleTopMargin |
                              A::flexibleBottomMargin);
    root->addSubview(play);

    auto reRecord = ui::make<ui::Button>(ui::Rect{(w - 160) / 2, h - 140, 160, 44});
    reRecord->setTitleColor(ui::Color::white(), ui::ControlStates::normal);
    reRecord->addTarget(owner, "reRecordAction:", ui::ControlEvent::touchUpInside);
    reRecord->setAutoresizingMask(A::flexibleLeftMargin | A::flexibleRightMargin | A::flexibleTopMargin);
    root->addSubview(reRecord);

    auto meter = ui::make<StereoLevelMeterView>();
    meter->setFrame({(w - 200) / 2, h - 80, 200, 20});
    meter->setAutoresizingMask(A::flexibleLeftMargin | A::flexibleRightMargin | A::flexibleTopMargin);
    root->addSubview(meter);

    owner->selectedImageView = photo.get();
    owner->infoLabel = info.get();
    owner->rcordingIcon = dot.get();
    owner->cancelButton = cancel.get();
    owner->playButton = play.get();
    owner->rereccordButton = reRecord.get();
    owner->levelMeter = meter.get();
    // Scripts and assistive tools find the buttons by their outlet names.
    for (auto [view, name] : {std::pair<ui::View*, const char*>{cancel.get(), "cancelButton"},
                              {play.get(), "playButton"},
                              {reRecord.get(), "rereccordButton"}})
        ui::setAccessibilityIdentifier(*view, name);
    return {{root}};
}

}  // namespace

void registerCreatePhotoAudioNib() { ui::NibRegistry::shared().registerNib("CreatePhotoAudio", buildCreatePhotoAudio); }

}  // namespace quorin
