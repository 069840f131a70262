// The ruler pickers: horizontal collection views, each its own data source
// and delegate, with one labelled tick per value of an ascending list. A
// ruler comes to rest with one tick under its centre line, streams the value
// under the line while it scrolls, chooses it (drawn red) when a deceleration
// ends, and tells its host through a small delegate protocol of its own.
//
// RulerList holds what the whole family shares; each ruler class sets its
// constants (range, formats, value-list rules, cell, layout) and publishes
// the operations it offers. Rulers are made only by their nibs.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pickers/centre_snapping_flow_layout.h"
#include "pickers/ruler_cells.h"
#include "pickers/ruler_values.h"
#include "platform/ui/collection_view.h"
#include "platform/ui/flow_layout.h"

namespace quorin {

// Only the nib builders make one: the one way of making a picker.
struct PickerNibKey {
    explicit PickerNibKey() = default;
};

class RulerList : public ui::CollectionView,
                  public ui::CollectionViewDataSource,
                  public ui::CollectionViewDelegateFlowLayout {
public:
    // What a ruler class fixes about itself.
    struct Traits {
        ui::Size cellSize{45, 35};
        const char* cellNib = "RulerCell";
        ValueRule setUpRule = ValueRule::aboveMinimum;
        bool setUpRoundsEntries = true;  // false: the set-up keeps the computed values
        ValueRule rangeRule = ValueRule::fromMinimum;
        bool rangeKeepsList = false;  // setRange only stores the range and the count
        bool rangeLogs = false;       // setRange writes min, max and value to the console
        bool hasDeferredStep = true;
        float gridStep = 0.05f;
        float startValue = 0;
        const char* fixedFormat = "%.2f";  // used when the ruler has no floarFormat
        bool labelShowsShortest = true;    // else the entry printed with the fixed format
        bool setUpPicksCentre = true;      // the set-up marks the row under the centre
        bool rangeExactOnly = false;       // setRange selects only an exact entry
        double spacing = 0;                // line and inter-item spacing
        bool streams = true;               // reports while scrolling
        bool restReloadsWithoutChoice = false;
    };

    // Making a ruler in code is a programming error and stops the program.
    RulerList(const ui::Rect& frame, std::shared_ptr<ui::CollectionViewLayout> layout);
    ~RulerList() override;

    // ---- fields shared by the family
    float pcMinValue;
    float pcMaxValue;
    float step;
    int pcInterpolationNum = 1;
    int stepNum = 0;
    std::vector<float> valuesArray;
    const std::shared_ptr<CentreSnappingFlowLayout> flowLayout;
    ui::Weak<ui::View> parent;
    int filterListSelected = -1;
    bool isLandscape = false;
    bool isFirstOpen = true;

    // Once, after the nib is loaded and the host has set the range fields.
    virtual void setUpRuler();

    // The item under the middle of the visible rectangle, if any.
    std::optional<int> rowUnderCentre();
    // Scrolls `row` to the horizontal centre (the host's direct selection).
    void centreRow(int row, bool animated);
    // The host's direct selection: the first entry equal to `value` (else,
    // when `orGreater`, the first greater one) is marked, centred without
    // animation, laid out and reloaded; no entry, no change. It reports
    // nothing itself.
    void selectDirectly(float value, bool orGreater);

    // ---- collection-view answers
    int numberOfItemsIn(ui::CollectionView&, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView&, ui::IndexPath indexPath) override;
    std::optional<ui::Size> sizeForItemAt(ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) override;
    std::optional<double> minimumLineSpacingForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&, int) override;
    std::optional<double> minimumInteritemSpacingForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&, int) override;
    std::optional<ui::Size> referenceSizeForHeaderInSection(ui::CollectionView&, ui::CollectionViewLayout&, int) override;
    void didSelectItemAt(ui::CollectionView&, ui::IndexPath) override {}
    void scrollViewDidScroll(ui::ScrollView&) override;
    void scrollViewDidEndDecelerating(ui::ScrollView&) override;

protected:
    RulerList(PickerNibKey, const ui::Rect& frame, std::shared_ptr<CentreSnappingFlowLayout> layout, Traits traits,
              float min, float max, float step);

    // The format the entries are rounded through.
    virtual std::string entryFormat() const { return traits_.fixedFormat; }
    // Sends a value to the delegate, when one is set; true when it did.
    virtual bool report(float value) = 0;
    // A value under the centre line while scrolling, or the resting one.
    virtual void streamValue(float value) { report(value); }
    // After the resting value has been reported.
    virtual void didComeToRest() {}
    // The text of an entry's tick.
    virtual std::string labelText(float value) const;
    // Extra configuration of a cell for a row (backgrounds).
    virtual void decorateCell(RulerCell&, int /*row*/) {}
    // The deferred step's range operation.
    virtual void applyDeferredRange(float min, float max, float grid, float start) { setRange(min, max, grid, start); }

    // The set-up's first step: append the entries of the set-up rule.
    virtual void appendSetUpValues();

    // The family's operations; each ruler publishes the ones it offers.
    virtual void setRange(float min, float max, float step, float value);
    void selectValue(bool notify, float value);
    void selectExactValue(bool notify, float value);
    void rebuildValues();

    void fill(ValueRule rule, const std::optional<std::string>& format);
    // Stores a new range and its entry count (whole steps + 1), keeping the
    // entries, and reloads.
    void storeRangeKeepingEntries(float min, float max, float step);
    std::optional<int> firstRowEqual(float value) const;
    std::optional<int> firstRowAtLeast(float value) const;
    // Marks and centres `row`, lays out and reloads.
    void markAndCentre(int row, bool animated);

    const Traits traits_;
};

}  // namespace quorin
