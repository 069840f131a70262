// What the grid says about the library itself rather than its items: that
// it cannot be opened (in place of its counts), and, once, that it was
// repaired and how many items it holds again. Captures kept while it could
// not open join it here, once it opens.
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

// Tells the user of a repair (an alert over `host`, once per repair) and
// adds the captures kept meanwhile to an open library.
void presentLibraryNotices(ui::ViewController& host, const std::shared_ptr<photos::PhotoLibrary>& library);

}  // namespace quorin
