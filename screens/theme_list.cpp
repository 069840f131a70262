/*
 * Shows the app icon choices as a list in which the item resting under the centre is the chosen
 * one. setUpList has to be called after construction, because it connects the data source, the
 * delegate and the cell nib. When a scroll comes to rest, the list works out the centre row,
 * stores it in filterListSelected, reloads and then tells selectDelegate. The row number is also
 * the index into themeIconNames, which ties the drawn icon to the reported choice.
 */
#include "screens/theme_list.h"

#include <mutex>

#include "platform/ui/nib.h"

namespace quorin {

namespace {

// The image fills the cell and resizes with it, and the cell's own field is set here so that
// cellForItemAt can reach the image.
ui::NibContents buildThemeCell(ui::Object&) {
    auto cell = ui::make<ThemeCell>(ui::Rect{0, 0, 55, 55});
    auto image = ui::make<ui::ImageView>(cell->contentView().bounds());
    image->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
    image->setContentMode(ui::ContentMode::scaleAspectFit);
    cell->contentView().addSubview(image);
    cell->cellImage = image.get();
    return {{cell}};
}

}  // namespace

// The position is what didSelectTheme reports, so reordering the names changes the meaning of a
// row number.
const std::vector<std::string>& themeIconNames() {
    static const std::vector<std::string> names = {
        "AppIconBlackColored", "AppIconBlack",     "AppIconBrown",     "AppIconPurple",    "AppIconGreen",     "AppIconLgbt",
        "AppIconGraffiti1",    "AppIconGraffiti2", "AppIconGraffiti3", "AppIconGraffiti4", "AppIconGraffiti5", "AppIconGraffiti6",
    };
    return names;
}

ThemeList::ThemeList(NibKey, const ui::Rect& frame) : ThemeList(frame, std::make_shared<ThemeFlowLayoutHorizontal>()) {}

// The base class is initialised first and receives a copy of the pointer; only then is the
// parameter moved into flowLayout, so both share one layout.
ThemeList::ThemeList(const ui::Rect& frame, std::shared_ptr<ThemeFlowLayoutHorizontal> layout)
    : ui::CollectionView(frame, layout), flowLayout(std::move(layout)) {}

void ThemeList::setUpList() {
    setDataSource(this);
    setDelegate(this);
    setCollectionViewLayout(flowLayout);
    setBackgroundColor(ui::Color::clear());
    showsVerticalScrollIndicator = false;
    showsHorizontalScrollIndicator = false;
    decelerationRate = ui::DecelerationRate::fast;
    contentInsetAdjustmentBehavior = ui::ContentInsetAdjustmentBehavior::never;
    setTranslatesAutoresizingMaskIntoConstraints(false);
    static std::once_flag once;
    // The builder enters the shared registry once, while the registration below is repeated for
    // each list.
    std::call_once(once, [] { ui::NibRegistry::shared().registerNib(ThemeCell::nibName, buildThemeCell); });
    registerNib(ThemeCell::nibName, ThemeCell::nibName);
    // Takes over the row already under the centre without telling the delegate, so setting up does
    // not count as a choice.
    if (auto row = rowUnderCentre()) filterListSelected = *row;
    reloadData();
}

// Item positions are in content coordinates, so half the visible size is added to the scroll
// offset: at offset 120 and width 300 the point tested is x = 270. There is no row when that point
// falls between items.
std::optional<int> ThemeList::rowUnderCentre() {
    ui::Point offset = contentOffset();
    ui::Size size = bounds().size;
    auto path = indexPathForItemAt({offset.x + size.width / 2, offset.y + size.height / 2});
    if (!path) return std::nullopt;
    return path->item;
}

int ThemeList::numberOfItemsIn(ui::CollectionView&, int) { return int(themeIconNames().size()); }

// An index outside the names leaves the image untouched, and a cell of another type is replaced by
// a plain dequeued one.
std::shared_ptr<ui::CollectionViewCell> ThemeList::cellForItemAt(ui::CollectionView&, ui::IndexPath indexPath) {
    auto cell = dequeueReusableCell<ThemeCell>(ThemeCell::nibName, indexPath);
    if (!cell) return dequeueReusableCell(ThemeCell::nibName, indexPath);
    if (auto* image = cell->cellImage.get(); image && indexPath.item >= 0 && std::size_t(indexPath.item) < themeIconNames().size())
        image->setImage(ui::Image::named(themeIconNames()[std::size_t(indexPath.item)]));
    return cell;
}

std::optional<ui::Size> ThemeList::sizeForItemAt(ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) {
    return ui::Size{55, 55};
}

std::optional<double> ThemeList::minimumInteritemSpacingForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&, int) {
    return 5.0;
}

std::optional<double> ThemeList::minimumLineSpacingForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&, int) {
    return 5.0;
}

std::optional<ui::Size> ThemeList::referenceSizeForHeaderInSection(ui::CollectionView&, ui::CollectionViewLayout&, int) {
    return ui::Size{0, 0};
}

// With no item under the centre, the previous choice stands and the delegate is not called.
// Otherwise the choice is stored and the list reloaded before the delegate hears of it, so the
// delegate finds the list already up to date.
void ThemeList::scrollViewDidEndDecelerating(ui::ScrollView&) {
    auto row = rowUnderCentre();
    if (!row) return;
    filterListSelected = *row;
    reloadData();
    if (auto* delegate = selectDelegate.get()) delegate->didSelectTheme(*row);
}

}  // namespace quorin
