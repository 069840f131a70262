// A QuickTime movie of one still picture under a sound recording: an
// image-only H.264 movie at the picture's size (the picture at 0 s and at
// half the sound's length), then the sound laid under it and exported at
// the highest quality. No state between calls; one completion per job, on
// the main queue, with the movie's path or what went wrong.
#pragma once

#include <filesystem>

#include "platform/imageio/image.h"
#include "platform/pix/pixel_buffer.h"
#include "video/video_generator.h"

namespace quorin {

class PhotoAudioToMovie {
public:
    void createMovieWithSingleImageAndMusic(const imageio::Image& image, const std::filesystem::path& audioURL,
                                            const std::filesystem::path& outputVideoFileURL,
                                            const std::filesystem::path& onlyVideoFileURL,
                                            MovieCompletion completion);
    // The image-only movie lasting `seconds` (its second sample at half of it).
    void writeSingleImageToMovie(const imageio::Image& image, const std::filesystem::path& outputFileURL,
                                 MovieCompletion completion, double seconds);
    void mergeMovieWithAudio(const std::filesystem::path& audioURL, const std::filesystem::path& videoURL,
                             const std::filesystem::path& outputURL, MovieCompletion completion);
    // A 32-bit ARGB buffer of w x h (truncated) holding the image; none for
    // a size that is not finite or not positive.
    static pix::PixelBufferRef makePixelBuffer(const imageio::Image& image, double width, double height);
};

}  // namespace quorin
