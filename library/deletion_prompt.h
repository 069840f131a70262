// The prompt the photo library waits for before it deletes items: an alert
// over the screen on top ("attentionTitle", "permenentDeleteWarning") with
// "cancelButton" (refuses) and "deleteButton" (allows). Installed by the
// application at start-up.
#pragma once

namespace quorin {

void installDeletionPrompt();

}  // namespace quorin
