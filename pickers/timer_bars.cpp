/*
 * Supplies the number bars with their values, tile texts and reports; scrolling, marking and
 * tapping stay in SelectionBarList. A tile's row is its index in timeArray, so text and reported
 * value come from the same element. ShutterTimerSelector loads its nib while being constructed,
 * makes itself the bar's delegate and relays each choice to its own delegate.
 */
#include "pickers/timer_bars.h"


namespace quorin {

namespace {

template <class T>
std::vector<T> oneTo(int last) {
    std::vector<T> values;
    for (int v = 1; v <= last; ++v) values.push_back(static_cast<T>(v));
    return values;
}

// Gives 4 + 31 = 35 values: 2, 3, 5, 8, then 10 ... 160 in fives. Value 10 is row 4.
std::vector<int> intervals() {
    std::vector<int> values{2, 3, 5, 8};
    for (int v = 10; v <= 160; v += 5) values.push_back(v);
    return values;
}

// The cast drops the decimals that std::to_string would print for a float: 12 gives "12", not
// "12.000000".
std::string wholeNumber(float v) { return std::to_string(static_cast<long long>(v)); }

}  // namespace

ShutterTimerSelectorList::ShutterTimerSelectorList(PickerNibKey key, const ui::Rect& frame)
    : SelectionBarList(key, frame, std::make_shared<PaggedFlowLayoutTimer>(), {45, 45}), timeArray(oneTo<float>(60)) {}

void ShutterTimerSelectorList::selectValue(bool notify, float value) {
    for (std::size_t r = 0; r < timeArray.size(); ++r)
        if (timeArray[r] == value) return selectRow(static_cast<int>(r), notify);
}

std::string ShutterTimerSelectorList::tileText(int row) const { return wholeNumber(timeArray.at(row)) + "S"; }

void ShutterTimerSelectorList::reportRow(int row) {
    if (selectDelegate) selectDelegate->didSelectTimerValue(timeArray.at(row));
}

TimeLapseInterval::TimeLapseInterval(PickerNibKey key, const ui::Rect& frame)
    : SelectionBarList(key, frame, std::make_shared<PaggedFlowLayoutTimer>(), {45, 35}), timeArray(intervals()) {}

void TimeLapseInterval::setUpList() {
    // The base set-up comes first: it connects the data source and registers the cell nib that the
    // scroll and reload need. Selecting 5 (row 2) then replaces whatever row was marked under the
    // centre.
    SelectionBarList::setUpList();
    selectValue(5, true);
}

void TimeLapseInterval::selectValue(int value, bool notify) {
    for (std::size_t r = 0; r < timeArray.size(); ++r)
        if (timeArray[r] == value) return selectRow(static_cast<int>(r), notify);
}

std::string TimeLapseInterval::tileText(int row) const { return std::to_string(timeArray.at(row)) + "S"; }

void TimeLapseInterval::reportRow(int row) {
    if (selectDelegate) selectDelegate->didSelectTimeLapseInterval(timeArray.at(row));
}

NDsecondsList::NDsecondsList(PickerNibKey key, const ui::Rect& frame)
    : SelectionBarList(key, frame, std::make_shared<PaggedFlowLayoutTimer>(), {35, 35}), timeArray(oneTo<float>(100)) {}

std::string NDsecondsList::tileText(int row) const { return wholeNumber(timeArray.at(row)); }

void NDsecondsList::reportRow(int row) {
    if (selectDelegate) selectDelegate->didSelectNDSecondsValue(timeArray.at(row));
}

ShutterTimerSelector::ShutterTimerSelector(const ui::Rect& frame) : ui::View(frame) { loadContentView(); }

void ShutterTimerSelector::loadContentView() {
    view = loadHostedContent(*this, "ShutterTimerSelector");
    // Filled while the nib loads; when it is empty, the host is left without a working bar and the
    // set-up is skipped.
    if (auto bar = selectionList.get()) {
        // Not owning: the host holds the bar, so the bar must not hold the host.
        bar->selectDelegate = this;
        bar->parent = this;
        bar->setUpList();
    }
}

void ShutterTimerSelector::didSelectTimerValue(float seconds) {
    // A choice made before the owner has set `delegate` is dropped, not kept for later.
    if (delegate) delegate->didSelectTimerValue(seconds);
}

}  // namespace quorin
