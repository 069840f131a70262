// What the grid says about the library itself rather than its items: that
// it cannot be opened (in place of its counts); once, that it was repaired
// (how many items it holds again, what it could not keep) or took items
// back from their files; once per opening, how many items it cannot reach;
// once, the captures a killed process cut short (RAW photos back alone,
// recordings waiting in Recovery).
// Captures kept while it could not take them join it here, once it opens,
// its access asked for first; what cannot join is told, and stays kept.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace photos {
class PhotoLibrary;
}

namespace ui {
class ViewController;
}

namespace quorin {

// The line the grid shows in place of its counts; none when the library is open.
std::optional<std::string> libraryUnavailableText(const photos::PhotoLibrary& library);

// Tells the user of a repair and of items out of reach (one alert over
// `host`) and adds the captures kept meanwhile to an open library, telling
// over what shows when they cannot join (no access, refused).
void presentLibraryNotices(ui::ViewController& host, const std::shared_ptr<photos::PhotoLibrary>& library);

}  // namespace quorin
