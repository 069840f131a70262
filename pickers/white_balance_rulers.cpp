#include "pickers/white_balance_rulers.h"

#include <numbers>

#include "platform/ui/animation.h"
#include "platform/ui/image.h"

namespace quorin {

namespace {

// A fixed list above the minimum whose range operation only selects.
RulerList::Traits fixedList(ui::Size cellSize) {
    return {.cellSize = cellSize,
            .setUpRule = ValueRule::aboveMinimum,
            .rangeKeepsList = true,
            .fixedFormat = "%.2f",
            .labelShowsShortest = false};
}

}  // namespace

WhiteBalanceList::WhiteBalanceList(PickerNibKey key, const ui::Rect& frame)
    : RulerList(key, frame, std::make_shared<ISOFlowLayout>(), fixedList({65, 35}), 2000, 18000, 200) {}

bool WhiteBalanceList::report(float value) {
    if (!selectDelegate) return false;
    selectDelegate->didselectWBValue(value);
    return true;
}

TiltRulerList::TiltRulerList(PickerNibKey key, const ui::Rect& frame)
    : RulerList(key, frame, std::make_shared<ShutterSpeedFlowLayout>(), fixedList({45, 35}), -150, 150, 1) {}

bool TiltRulerList::report(float value) {
    if (!selectDelegate) return false;
    selectDelegate->didselectTiltValue(value);
    return true;
}

WbRulerList::WbRulerList(const ui::Rect& frame, std::shared_ptr<ui::CollectionViewLayout> layout)
    : ui::CollectionView(frame, std::move(layout)) {
    stopProgram("Fatal error: init(frame:collectionViewLayout:) has not been implemented");
}

WbRulerList::WbRulerList(PickerNibKey key, const ui::Rect& frame)
    : WbRulerList(key, frame, std::make_shared<PaggedFlowLayout>()) {}

WbRulerList::WbRulerList(PickerNibKey, const ui::Rect& frame, std::shared_ptr<PaggedFlowLayout> layout)
    : ui::CollectionView(frame, layout), flowLayout(std::move(layout)) {}

void WbRulerList::setUpList() {
    setDataSource(this);
    setDelegate(this);
    setCollectionViewLayout(flowLayout);
    setBackgroundColor(ui::Color::clear());
    showsVerticalScrollIndicator = false;
    decelerationRate = ui::DecelerationRate::fast;
    contentInsetAdjustmentBehavior = ui::ContentInsetAdjustmentBehavior::never;
    setTranslatesAutoresizingMaskIntoConstraints(false);
    registerNib(WbRulerCell::nibName, WbRulerCell::nibName);
    reloadData();
}

int WbRulerList::numberOfItemsIn(ui::CollectionView&, int) { return 7; }

std::shared_ptr<ui::CollectionViewCell> WbRulerList::cellForItemAt(ui::CollectionView&, ui::IndexPath indexPath) {
    auto cell = dequeueReusableCell<WbRulerCell>(WbRulerCell::nibName, indexPath);
    if (!cell) stopProgram("Fatal error: the nib \"WbRulerCell\" does not make a preset cell");
    if (auto icon = cell->wbType.get()) {
        bool turned = isLandscape;
        ui::Weak<ui::ImageView> weakIcon(icon);
        ui::animate(0.5, [weakIcon, turned] {
            if (auto i = weakIcon.get())
                i->setTransform(turned ? ui::AffineTransform::rotation(std::numbers::pi / 2) : ui::AffineTransform::identity());
        });
        WbType type = wbTypeFromRaw(indexPath.item).value_or(WbType::automatic);
        icon->setImage(ui::Image::named(wbTypeImageName(type)));
    }
    return cell;
}

std::optional<ui::Size> WbRulerList::sizeForItemAt(ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) {
    return ui::Size{35, 35};
}

std::optional<double> WbRulerList::minimumLineSpacingForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&, int) {
    return 5.0;
}

std::optional<double> WbRulerList::minimumInteritemSpacingForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&, int) {
    return 5.0;
}

std::optional<ui::Size> WbRulerList::referenceSizeForHeaderInSection(ui::CollectionView&, ui::CollectionViewLayout&, int) {
    return ui::Size{0, 0};
}

void WbRulerList::scrollViewDidEndDecelerating(ui::ScrollView&) {
    ui::Rect visible = bounds();
    auto path = indexPathForItemAt({visible.midX(), visible.midY()});
    if (!path) return;
    filterListSelected = path->item;
    reloadData();
    WbType type = wbTypeFromRaw(path->item).value_or(WbType::automatic);
    if (selectDelegate) selectDelegate->didSelectWbType(type);
}

}  // namespace quorin
