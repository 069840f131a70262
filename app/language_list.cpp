/*
 * Shows the languages as a row of cells and turns the cell resting in the centre into the language
 * in use. Set-up finds the current code, turns it into a row and centres it; the end of a scroll
 * goes the other way, from the centre point to a row and, with a host set, on to the string table
 * and the saved settings. `filterListSelected` links the two: it is set before each reload because
 * the cells are filled from it.
 */
#include "app/language_list.h"

#include "app/core/default_settings.h"
#include "app/core/keychain_wrapper.h"
#include "app/core/list_cell_nibs.h"
#include "app/core/list_cell_palette.h"
#include "app/core/localization_tool.h"
#include "app/core/main_settings.h"
#include "app/core/photo_quality_cell.h"

namespace quorin {

const std::vector<LanguageEntry>& languageEntries() {
    static const std::vector<LanguageEntry> entries{
        {"English", "en", "en-US"},  {"Turkish", "tr", "tr-TR"},  {"German", "de", "de-DE"},
        {"Spanish", "es", "es-ES"},  {"French", "fr", "fr-FR"},   {"Italian", "it", "it-IT"},
        {"Japanese", "ja", "ja-JP"}, {"Korean", "ko", "ko-KR"},   {"Portuguese", "pt", "pt-PT"},
        {"Arabic", "ar", "ar-AR"},   {"Polish", "pl", "pl-PL"},
    };
    return entries;
}

LanguageList::LanguageList(const ui::Rect& frame)
    : LanguageList(frame, std::make_shared<CodecTypeListFlowLayoutHoeizontal>()) {}

// The layout is copied to the base, which is built first, and then moved into `flowLayout`, so
// both refer to the same object.
LanguageList::LanguageList(const ui::Rect& frame, std::shared_ptr<CodecTypeListFlowLayoutHoeizontal> layout)
    : ui::CollectionView(frame, layout), flowLayout(std::move(layout)), languagesList(languageEntries()) {}

void LanguageList::setUpList() {
    setDataSource(this);
    setDelegate(this);
    setCollectionViewLayout(flowLayout);
    setBackgroundColor(ui::Color::clear());
    showsVerticalScrollIndicator = false;
    decelerationRate = ui::DecelerationRate::fast;
    contentInsetAdjustmentBehavior = ui::ContentInsetAdjustmentBehavior::never;
    setTranslatesAutoresizingMaskIntoConstraints(false);
    // The nibs are registered before the reload, since filling a cell dequeues it by nib name.
    registerSharedListCellNibs();
    registerNib(PhotoQualityCell::nibName, PhotoQualityCell::nibName);
    reloadData();
    // Opening the screen shows the language in force and changes nothing:
    // choosing again here would put the launch language back over a choice
    // made earlier in this run.
    centreRow(rowFor(currentLanguageCode()));
}

std::string LanguageList::currentLanguageCode() const {
    const std::string stored = MainSettings::defaultSettings.languageCode;
    for (const auto& entry : languagesList) {
        if (entry.code == stored) return stored;
    }
    auto launched = KeychainWrapper::shared().stringValue("LanguageCode");
    // A keychain value of "0" counts as no choice. Another value is returned without checking that
    // a row has it; `rowFor` then falls back to the first row.
    if (!launched || *launched == "0") return "en";
    return *launched;
}

int LanguageList::rowFor(const std::string& code) const {
    // Starting at 0 makes English the answer for an unknown code. Only `code` is compared: "pt"
    // gives row 8, but "pt-PT" matches nothing and gives 0.
    int row = 0;
    for (std::size_t i = 0; i < languagesList.size(); ++i) {
        if (languagesList[i].code == code) row = static_cast<int>(i);
    }
    return row;
}

void LanguageList::centreRow(int row) {
    scrollToItem({0, row}, ui::ScrollPosition::centeredHorizontally, true);
    setNeedsLayout();
    filterListSelected = row;
    reloadData();
}

void LanguageList::applyRow(int row) {
    // The index is not checked, so `row` must come from `rowFor` or from an index path of this
    // list.
    const LanguageEntry& entry = languagesList[static_cast<std::size_t>(row)];
    LocalizationTool().loadLanguageTable(entry.code);
    MainSettings::defaultSettings.languageCode = entry.code;
    saveSettings();
}

void LanguageList::selectLanguage(const std::string& code) {
    int row = rowFor(code);
    centreRow(row);
    if (selectDelegate) applyRow(row);
}

void LanguageList::applyCentredRow() {
    // The centre is taken in content coordinates, so the scroll offset is added: an offset of 310
    // in a list 390 wide gives x = 310 + 195 = 505.
    ui::Point centre{contentOffset().x + bounds().width() / 2, contentOffset().y + bounds().height() / 2};
    auto indexPath = indexPathForItemAt(centre);
    // With no cell at that point, such as in the gap between two, the earlier mark and language
    // stay.
    if (!indexPath) return;
    filterListSelected = indexPath->item;
    reloadData();
    if (selectDelegate) applyRow(indexPath->item);
}

void LanguageList::scrollViewDidEndDecelerating(ui::ScrollView&) { applyCentredRow(); }

int LanguageList::numberOfItemsIn(ui::CollectionView&, int) { return static_cast<int>(languagesList.size()); }

std::shared_ptr<ui::CollectionViewCell> LanguageList::cellForItemAt(ui::CollectionView&, ui::IndexPath indexPath) {
    auto cell = dequeueReusableCell<PhotoQualityCell>(PhotoQualityCell::nibName, indexPath);
    // The dequeue may give no cell of this type; the null is then passed on unfilled.
    if (cell) {
        fillPhotoQualityCell(*cell, indexPath.item, filterListSelected,
                             languagesList[static_cast<std::size_t>(indexPath.item)].language, unselectedCellColor());
    }
    return cell;
}

std::optional<ui::Size> LanguageList::sizeForItemAt(ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) {
    return itemSize;
}

std::optional<double> LanguageList::minimumInteritemSpacingForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&, int) {
    return spacing;
}

std::optional<double> LanguageList::minimumLineSpacingForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&, int) {
    return spacing;
}

std::optional<ui::Size> LanguageList::referenceSizeForHeaderInSection(ui::CollectionView&, ui::CollectionViewLayout&, int) {
    return ui::Size{0, 0};
}

}  // namespace quorin
