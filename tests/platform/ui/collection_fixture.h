// A collection view in the test window over a small data source that can
// answer the flow layout's questions, count the cells it fills and log the
// selection reports.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/collection_view.h"
#include "platform/ui/flow_layout.h"
#include "tests/platform/ui/ui_fixture.h"

namespace uitest {

// Carries the item's name, so a test can tell which item a cell shows after cells have been reused
// or moved.
class NamedCell : public ui::CollectionViewCell {
public:
    std::string name;
};

// Serves as data source and delegate at once, so one object holds the data and records what the
// list reports. Changing the sections tells the list nothing: a test must follow with reloadData
// or a matching batch update.
class Items : public ui::Object, public ui::CollectionViewDataSource, public ui::CollectionViewDelegateFlowLayout {
public:
    // Section by section, the names of the items.
    std::vector<std::vector<std::string>> sections{{}};
    // Counts the times a cell is filled, reused cells included; the fixture's cellsMade counts the
    // ones created. Comparing the two shows reuse.
    int configured = 0;
    std::vector<std::string> log;
    bool vetoSelection = false;
    // These optionals are handed to the layout as they are. Left empty, they leave the layout's
    // own settings in force, which is how tests that call setItemSize get their sizes; a value
    // here answers for every item or section alike.
    std::optional<ui::Size> size;
    std::optional<ui::EdgeInsets> inset;
    std::optional<double> lineSpacing;
    std::optional<double> itemSpacing;
    std::optional<ui::Size> header;

    // `count` items named "0", "1", ... in one section.
    void fill(int count) {
        // Drops all earlier sections and leaves a single empty one, so fill(0) gives one section
        // without items, not zero sections.
        sections.assign(1, {});
        for (int i = 0; i < count; ++i) sections[0].push_back(std::to_string(i));
    }

    int numberOfSectionsIn(ui::CollectionView&) override { return static_cast<int>(sections.size()); }
    int numberOfItemsIn(ui::CollectionView&, int section) override {
        return static_cast<int>(sections[static_cast<std::size_t>(section)].size());
    }
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView& cv, ui::IndexPath p) override {
        ++configured;
        auto cell = cv.dequeueReusableCell<NamedCell>("Cell", p);
        cell->name = sections[static_cast<std::size_t>(p.section)][static_cast<std::size_t>(p.item)];
        return cell;
    }
    std::optional<ui::Size> sizeForItemAt(ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) override {
        return size;
    }
    std::optional<ui::EdgeInsets> insetForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&, int) override {
        return inset;
    }
    std::optional<double> minimumLineSpacingForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&, int) override {
        return lineSpacing;
    }
    std::optional<double> minimumInteritemSpacingForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&, int) override {
        return itemSpacing;
    }
    std::optional<ui::Size> referenceSizeForHeaderInSection(ui::CollectionView&, ui::CollectionViewLayout&, int) override {
        return header;
    }
    bool shouldSelectItemAt(ui::CollectionView&, ui::IndexPath) override { return !vetoSelection; }
    void didSelectItemAt(ui::CollectionView&, ui::IndexPath p) override { log.push_back("select " + text(p)); }
    void didDeselectItemAt(ui::CollectionView&, ui::IndexPath p) override { log.push_back("deselect " + text(p)); }
    void scrollViewDidScroll(ui::ScrollView&) override { ++scrolls; }
    void scrollViewDidEndDecelerating(ui::ScrollView&) override { ++glidesEnded; }
    int scrolls = 0;
    int glidesEnded = 0;

    // Short form used in the log: section 0, item 2 becomes "0.2".
    static std::string text(ui::IndexPath p) { return std::to_string(p.section) + "." + std::to_string(p.item); }
};

// A 400 x 600 collection view with a flow layout, its cells made by a
// counted factory.
class CollectionTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        layout = std::make_shared<ui::FlowLayout>();
        list = ui::make<ui::CollectionView>(ui::Rect{0, 0, 400, 600}, layout);
        // Runs only when a new cell has to be made, so cellsMade stays behind items.configured
        // once cells are reused. The identifier must match the one cellForItemAt asks for.
        list->registerClass(
            [this] {
                ++cellsMade;
                return std::make_shared<NamedCell>();
            },
            "Cell");
        list->setDataSource(&items);
        list->setDelegate(&items);
        window->addSubview(list);
    }

    // The cast relies on NamedCell being the class registered for the list; a test that registers
    // another cell class can't use this helper.
    std::vector<std::string> visibleNames() const {
        std::vector<std::string> names;
        for (const auto& cell : list->visibleCells()) names.push_back(static_cast<NamedCell&>(*cell).name);
        return names;
    }

    Items items;
    std::shared_ptr<ui::FlowLayout> layout;
    std::shared_ptr<ui::CollectionView> list;
    int cellsMade = 0;
};

}  // namespace uitest
