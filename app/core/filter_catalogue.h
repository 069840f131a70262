// The filter code catalogue: every selectable filter's code, display name
// and image name, and the lists the camera's filter strip and the editor's
// film list are built from. A picker hands its delegate one entry and the
// kind of list it came from; the consumer reads the code by its key and
// indexes its renderer list with code - 2.
//
// Data only: the camera's panels read it as well as the editor, so it sits
// below both; filters/factory turns codes into renderers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorin {

inline constexpr int firstFilterCode = 2;
// The camera screen's lists (live frames and photos) end at this code,
// the photo editor's one before.
inline constexpr int cameraLastFilterCode = 112;
inline constexpr int editorLastFilterCode = 111;

// The kinds of filter list, in this order.
enum class FilterType { dovizaza, fxfilter, analog, filters };

// One entry, read by its key texts: "FilterCode" (an integer), "name" and
// "imageName" (texts). A key the entry does not hold, or one read as the
// other type, gives none.
class FilterEntry {
public:
    FilterEntry(std::int64_t code, std::string name, std::string imageName)
        : code_(code), name_(std::move(name)), imageName_(std::move(imageName)) {}

    // An entry without keys (the RAW panel reports one after a depth entry).
    static FilterEntry empty() {
        FilterEntry entry(0, {}, {});
        entry.hasKeys_ = false;
        return entry;
    }
    bool hasKeys() const { return hasKeys_; }

    std::optional<std::int64_t> integer(std::string_view key) const;
    std::optional<std::string> text(std::string_view key) const;

    std::int64_t code() const { return code_; }
    const std::string& name() const { return name_; }
    // Empty for the named looks, the effects and the chroma key.
    const std::string& imageName() const { return imageName_; }

    friend bool operator==(const FilterEntry&, const FilterEntry&) = default;

private:
    std::int64_t code_;
    std::string name_;
    std::string imageName_;
    bool hasKeys_ = true;
};

// The catalogue's entry for `code`, 2 to 112; none for any other.
std::optional<FilterEntry> filterEntry(std::int64_t code);

// The camera strip's lists: looks, effects and the chroma key (55 to 112),
// film stocks (2 to 18), film titles (19 to 54).
struct CameraFilterLists {
    std::vector<FilterEntry> filterListArray;
    std::vector<FilterEntry> analogfilterListArray;
    std::vector<FilterEntry> dovizazafilterListArray;

    // The list shown under `kind`; `filters` has none (empty).
    const std::vector<FilterEntry>& list(FilterType kind) const;
};
CameraFilterLists makeCameraFilterLists();

// The editor's lists: named looks (55 to 94), effects (95 to 111), film
// stocks, film titles.
struct EditorFilterLists {
    std::vector<FilterEntry> filterListArray;
    std::vector<FilterEntry> fxListArray;
    std::vector<FilterEntry> analogfilterListArray;
    std::vector<FilterEntry> dovizazafilterListArray;

    const std::vector<FilterEntry>& list(FilterType kind) const;
};
EditorFilterLists makeEditorFilterLists();

}  // namespace quorin
