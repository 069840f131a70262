// The prompt the photo library waits for before it deletes items: an alert
// over the screen on top asking about the library itself
// ("deleteFromLibraryTitle", and how many items go) with "cancelButton"
// (refuses) and "deleteButton" (allows). It differs from the screens' own
// warnings, which come first. Installed by the application at start-up.
#pragma once

#include <cstddef>
#include <string>

namespace quorin {

void installDeletionPrompt();
// "deleteFromLibraryMessage" with the number of items.
std::string deletionCountText(std::size_t count);

}  // namespace quorin
