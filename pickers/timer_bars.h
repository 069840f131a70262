// The number bars: self-timer seconds (1 ... 60), time-lapse interval (35
// steps from 2 to 160; the bar starts on 5) and ND exposure seconds
// (1 ... 100), with the host view that wraps a self-timer bar in its nib.
#pragma once

#include <memory>
#include <vector>

#include "pickers/ruler_layouts.h"
#include "pickers/selection_bar_list.h"
#include "platform/ui/view.h"

namespace quorin {

class ShutterTimerDelegate {
public:
    virtual ~ShutterTimerDelegate() = default;
    virtual void didSelectTimerValue(float seconds) = 0;
};

class TimeLapseIntervalDelegate {
public:
    virtual ~TimeLapseIntervalDelegate() = default;
    virtual void didSelectTimeLapseInterval(int interval) = 0;
};

class NDsecondsListDelegate {
public:
    virtual ~NDsecondsListDelegate() = default;
    virtual void didSelectNDSecondsValue(float seconds) = 0;
};

class ShutterTimerSelectorList : public SelectionBarList {
public:
    ShutterTimerSelectorList(const ui::Rect& frame, std::shared_ptr<ui::CollectionViewLayout> layout)
        : SelectionBarList(frame, layout) {}
    ShutterTimerSelectorList(PickerNibKey key, const ui::Rect& frame);

    ui::Weak<ShutterTimerDelegate> selectDelegate;
    const std::vector<float> timeArray;

    // Centres the tile of `value` (nothing when it is not one); reports it when asked.
    void selectValue(bool notify, float value);

protected:
    int rowCount() const override { return static_cast<int>(timeArray.size()); }
    std::string tileText(int row) const override;
    void reportRow(int row) override;
};

class TimeLapseInterval : public SelectionBarList {
public:
    TimeLapseInterval(const ui::Rect& frame, std::shared_ptr<ui::CollectionViewLayout> layout)
        : SelectionBarList(frame, layout) {}
    TimeLapseInterval(PickerNibKey key, const ui::Rect& frame);

    ui::Weak<TimeLapseIntervalDelegate> selectDelegate;
    const std::vector<int> timeArray;

    // Ends on the interval 5, reported to a delegate already set.
    void setUpList() override;
    void selectValue(int value, bool notify);

protected:
    int rowCount() const override { return static_cast<int>(timeArray.size()); }
    std::string tileText(int row) const override;
    void reportRow(int row) override;
};

class NDsecondsList : public SelectionBarList {
public:
    NDsecondsList(const ui::Rect& frame, std::shared_ptr<ui::CollectionViewLayout> layout) : SelectionBarList(frame, layout) {}
    NDsecondsList(PickerNibKey key, const ui::Rect& frame);

    ui::Weak<NDsecondsListDelegate> selectDelegate;
    const std::vector<float> timeArray;

protected:
    int rowCount() const override { return static_cast<int>(timeArray.size()); }
    std::string tileText(int row) const override;
    void reportRow(int row) override;
};

// A view that loads the nib "ShutterTimerSelector" around one self-timer bar
// and passes the bar's choices on to its own delegate.
class ShutterTimerSelector : public ui::View, public ShutterTimerDelegate {
public:
    // Loads its content and sets up the bar, whether made in code or by a
    // nib's builder.
    explicit ShutterTimerSelector(const ui::Rect& frame);

    ui::Weak<ShutterTimerSelectorList> selectionList;
    std::shared_ptr<ui::View> view;
    ui::Weak<ui::Object> superViewController;
    ui::Weak<ShutterTimerDelegate> delegate;

    void didSelectTimerValue(float seconds) override;

private:
    void loadContentView();
};

}  // namespace quorin
