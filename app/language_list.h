// LanguageList: the horizontal list of the eleven interface languages on the
// language screen. The row that comes to rest in the centre after a scroll
// is the chosen language: its string table is loaded at once and its code
// stored in the settings record (start-up then uses it from the next
// launch). A tap chooses nothing.
//
// The list applies a choice only while a host is set as `selectDelegate`;
// without one it only marks the row.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pickers/centre_snapping_flow_layout.h"
#include "platform/ui/collection_view.h"
#include "platform/ui/flow_layout.h"

namespace quorin {

// A host of the list. The list calls nothing on it: a host being set is
// what lets the list apply a choice.
class LanguageListDelegate {
public:
    virtual ~LanguageListDelegate() = default;
};

struct LanguageEntry {
    std::string language;  // the name shown, in English
    std::string code;      // the interface language code
    std::string asistant;  // the locale identifier of that language
};

// The rows, in list order: English, Turkish, German, Spanish, French,
// Italian, Japanese, Korean, Portuguese, Arabic, Polish.
const std::vector<LanguageEntry>& languageEntries();

class LanguageList : public ui::CollectionView,
                     public ui::CollectionViewDataSource,
                     public ui::CollectionViewDelegateFlowLayout {
public:
    static constexpr ui::Size itemSize{150, 50};
    static constexpr double spacing = 5;

    explicit LanguageList(const ui::Rect& frame = {});

    std::shared_ptr<CodecTypeListFlowLayoutHoeizontal> flowLayout;
    ui::Weak<ui::View> parent;
    int filterListSelected = -1;
    ui::Weak<LanguageListDelegate> selectDelegate;
    bool isLandscape = false;
    std::vector<LanguageEntry> languagesList;

    // Prepares the list and centres the language in force, without loading
    // or storing anything.
    void setUpList();
    // Selects and centres the row of `code` (the last row with exactly that
    // code; English when none has it) and, with a host set, applies it.
    void selectLanguage(const std::string& code);
    // The end of a deceleration: marks the row under the centre and, with a
    // host set, applies it. Nothing under the centre: nothing happens.
    void applyCentredRow();
    // The language in force: the code stored in the settings record when a
    // row has it, else the language start-up chose (the keychain item), else
    // English.
    std::string currentLanguageCode() const;

    int numberOfItemsIn(ui::CollectionView&, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView&, ui::IndexPath indexPath) override;
    std::optional<ui::Size> sizeForItemAt(ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) override;
    std::optional<double> minimumInteritemSpacingForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&, int) override;
    std::optional<double> minimumLineSpacingForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&, int) override;
    std::optional<ui::Size> referenceSizeForHeaderInSection(ui::CollectionView&, ui::CollectionViewLayout&, int) override;
    void scrollViewDidEndDecelerating(ui::ScrollView&) override;

private:
    LanguageList(const ui::Rect& frame, std::shared_ptr<CodecTypeListFlowLayoutHoeizontal> layout);
    int rowFor(const std::string& code) const;
    // Marks and centres a row (animated) and reloads.
    void centreRow(int row);
    // Loads the row's string table, stores its code in the settings and saves them.
    void applyRow(int row);
};

}  // namespace quorin
