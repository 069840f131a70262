// The application icon strip: ThemeList, a horizontal list of the twelve
// icons (ThemeCell tiles on a ThemeFlowLayoutHorizontal) that comes to rest
// with one icon centred. The icon that rests in the middle after a swipe is
// chosen and reported to `selectDelegate`; a tap chooses nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pickers/centre_snapping_flow_layout.h"
#include "platform/ui/collection_view.h"
#include "platform/ui/image_view.h"

namespace quorin {

// The icon names by theme id (0 ... 11); also the tiles' image names.
const std::vector<std::string>& themeIconNames();

class ThemeSelectorListDelegate {
public:
    virtual ~ThemeSelectorListDelegate() = default;
    virtual void didSelectTheme(int theme) = 0;
};

// 55-point tiles 5 apart, insets that let the first and last tile reach the
// middle, and a rest on the tile nearest the centre line.
class ThemeFlowLayoutHorizontal : public CentreSnappingFlowLayout {
public:
    ThemeFlowLayoutHorizontal() : CentreSnappingFlowLayout({55, 55}, 5, ui::EdgeInsets::all(5)) {}
};

class ThemeCell : public ui::CollectionViewCell {
public:
    static constexpr const char* nibName = "ThemeCell";
    using ui::CollectionViewCell::CollectionViewCell;
    ui::Weak<ui::ImageView> cellImage;
};

class ThemeList : public ui::CollectionView,
                  public ui::CollectionViewDataSource,
                  public ui::CollectionViewDelegateFlowLayout {
public:
    struct NibKey {
        explicit NibKey() = default;
    };
    // Only the page's nib makes one.
    ThemeList(NibKey, const ui::Rect& frame);

    const std::shared_ptr<ThemeFlowLayoutHorizontal> flowLayout;
    int filterListSelected = -1;
    ui::Weak<ThemeSelectorListDelegate> selectDelegate;

    void setUpList();

    int numberOfItemsIn(ui::CollectionView&, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView&, ui::IndexPath indexPath) override;
    std::optional<ui::Size> sizeForItemAt(ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) override;
    std::optional<double> minimumInteritemSpacingForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&, int) override;
    std::optional<double> minimumLineSpacingForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&, int) override;
    std::optional<ui::Size> referenceSizeForHeaderInSection(ui::CollectionView&, ui::CollectionViewLayout&, int) override;
    void didSelectItemAt(ui::CollectionView&, ui::IndexPath) override {}
    void scrollViewDidEndDecelerating(ui::ScrollView&) override;

    // The row under the middle of the visible area, if any.
    std::optional<int> rowUnderCentre();

private:
    ThemeList(const ui::Rect& frame, std::shared_ptr<ThemeFlowLayoutHorizontal> layout);
};

}  // namespace quorin
