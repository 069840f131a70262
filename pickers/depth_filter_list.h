// The depth-effect strip: fifteen icon-over-label cells, one per effect the
// strip offers. A tap chooses the row's effect (reported as a
// DepthFilterSelectorType) or, on the chosen row, clears the choice. The
// hosts (the editor's depth panel, the camera's tool panel) turn the case
// into a depth filter code, which for every row equals the row.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "pickers/hdr_flow_layout.h"
#include "pickers/ruler_list.h"
#include "platform/ui/collection_view.h"
#include "platform/ui/collection_view_cell.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

namespace quorin {

enum class DepthFilterSelectorType {
    Blur, Color, Comic, spotlight, Background, Pixellate, Posterize, ZoomBlur, MotionBlur, ColorInversion, Swirl,
    SobelEdge, GaussianBlur, BoxBlur, PolarPixellate, PolkaDot, Halftone, BilateralBlur
};
inline constexpr int depthFilterSelectorTypeCount = 18;

// The raw value: the case's name as spelled ("spotlight").
std::string_view rawValue(DepthFilterSelectorType type);
// None for a text that names no case.
std::optional<DepthFilterSelectorType> depthFilterSelectorType(std::string_view raw);
// The case the strip's row reports; none outside rows 0 to 14.
std::optional<DepthFilterSelectorType> depthFilterTypeForRow(int row);

class DepthFilterListDelegate {
public:
    virtual ~DepthFilterListDelegate() = default;
    virtual void didSelectDepthFilter(DepthFilterSelectorType type) = 0;
    virtual void didClearDepthFilter() = 0;
};

class DepthFilterCell : public ui::CollectionViewCell {
public:
    static constexpr const char* nibName = "DepthFilterCell";
    using ui::CollectionViewCell::CollectionViewCell;

    ui::Weak<ui::ImageView> cellImage;
    ui::Weak<ui::Label> cellLabel;
};

class DepthFilterList : public ui::CollectionView,
                        public ui::CollectionViewDataSource,
                        public ui::CollectionViewDelegateFlowLayout {
public:
    static constexpr int rowCount = 15;

    // Making one in code is a programming error and stops the program.
    DepthFilterList(const ui::Rect& frame, std::shared_ptr<ui::CollectionViewLayout> layout);
    DepthFilterList(PickerNibKey, const ui::Rect& frame);

    const std::shared_ptr<HdrFlowLayoutHoeizontal> flowLayout;
    ui::Weak<ui::View> parent;
    int filterListSelected = -1;
    ui::Weak<DepthFilterListDelegate> selectDelegate;
    // The localised texts of rows 0 to 2; empty for a missing key.
    std::function<std::string(std::string_view)> lookupLocalizedString;

    // Once, by the host, after it set the parent and the delegate.
    void setUpList();
    // Nothing chosen, the first cell centred, and one clear reported.
    void resetSelection();

    int numberOfItemsIn(ui::CollectionView&, int) override { return rowCount; }
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView&, ui::IndexPath path) override;
    void didSelectItemAt(ui::CollectionView&, ui::IndexPath path) override;
    std::optional<ui::Size> sizeForItemAt(ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) override {
        return ui::Size{50, 50};
    }
    std::optional<double> minimumLineSpacingForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&, int) override {
        return 5;
    }
    std::optional<double> minimumInteritemSpacingForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&,
                                                              int) override {
        return 5;
    }
    std::optional<ui::Size> referenceSizeForHeaderInSection(ui::CollectionView&, ui::CollectionViewLayout&,
                                                            int) override {
        return ui::Size{0, 0};
    }
};

// The label of a row: the localised "blur", "color", "comic", then fixed names.
std::string depthFilterRowLabel(int row, const std::function<std::string(std::string_view)>& lookup);

}  // namespace quorin
