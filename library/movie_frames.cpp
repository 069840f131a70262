/*
 * Gives the photo library a function that turns a movie file into a still image of its first
 * frame, upright and within the size asked for.
 */
#include "library/movie_frames.h"

#include "platform/imageio/pixel_conversion.h"
#include "platform/media/asset.h"
#include "platform/media/image_generator.h"
#include "platform/photos/image_manager.h"

namespace quorin {

void installMovieFrameProvider() {
    photos::setVideoFrameProvider([](const std::filesystem::path& movie, int maxPixelSize) -> std::optional<imageio::Image> {
        auto generator = media::AssetImageGenerator::make(media::Asset::make(movie));
        generator->appliesPreferredTrackTransform = true;
        // Zero or less sets no limit; 200 bounds the frame to a 200 by 200 box.
        if (maxPixelSize > 0) generator->maximumSize = media::Size{double(maxPixelSize), double(maxPixelSize)};
        auto frame = generator->copyImage(media::MediaTime::zero());
        if (!frame || !*frame) return std::nullopt;
        return imageio::imageFromPixelBuffer(**frame);
    });
}

}  // namespace quorin
