// The slowed copy of a movie: a composition of the movie's picture and sound
// (the tracks it has) whose whole range is stretched by the slow-motion factor
// of its first video track's frame rate. Played by the pager's slow-motion
// buttons and exported by its save.
#pragma once

#include <memory>
#include <optional>

#include "platform/media/composition.h"

namespace quorin {

struct SlowedMovie {
    std::shared_ptr<media::MutableComposition> composition;
    double factor = 1;
    // The first failed track insertion (the other track is still composed).
    std::optional<media::Error> insertionError;
};

// None when the movie has no video track (nothing to slow); a silent movie
// gives a composition without sound.
std::optional<SlowedMovie> makeSlowedMovie(const media::Asset& movie);

}  // namespace quorin
