// The photo library's movie frames for thumbnails, taken by the media
// area's image generator: installed by the application at start-up, so
// that movie cells in the library show a picture.
#pragma once

namespace quorin {

void installMovieFrameProvider();

}  // namespace quorin
