// Views that a collection view places from its layout and reuses: cells,
// and supplementary views such as section headers.
//
// A reusable view is made once per reuse identifier from a registered nib
// or factory and handed out again for other items once it scrolls away;
// `prepareForReuse` runs before it is handed out again. A cell holds its
// content in `contentView` (which a nib fills) and shows whether it is
// selected or highlighted; its users set everything else on it each time
// they hand it out.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/collection_view_layout.h"
#include "platform/ui/view.h"

namespace ui {

class CollectionReusableView : public View {
public:
    CollectionReusableView();
    explicit CollectionReusableView(const Rect& frame);

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    // Runs before the view is handed out for another item.
    virtual void prepareForReuse() {}
    // Places the view as the layout says.
    virtual void applyLayoutAttributes(const LayoutAttributes& attributes);

private:
    friend class CollectionView;
    std::string reuseIdentifier_;
};

class CollectionViewCell : public CollectionReusableView {
public:
    CollectionViewCell();
    explicit CollectionViewCell(const Rect& frame);

    // Fills the cell; a nib puts the cell's content here.
    View& contentView() const { return *contentView_; }
    // Shown behind the content, and instead of it while selected.
    const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& selectedBackgroundView() const { return selectedBackgroundView_; }
    void setSelectedBackgroundView(std::shared_ptr<View> view);

    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);

    void prepareForReuse() override;

private:
    void placeBackground(const std::shared_ptr<View>& view, std::size_t index);
    void showSelectedBackground();

    std::shared_ptr<View> contentView_;
    std::shared_ptr<View> backgroundView_;
    std::shared_ptr<View> selectedBackgroundView_;
    bool selected_ = false;
    bool highlighted_ = false;
};

}  // namespace ui
