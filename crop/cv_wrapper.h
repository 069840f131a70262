// The panorama bridge to OpenCV's stitching module: photos in, one panorama
// out. Each call stands alone and blocks its caller for the whole stitch, so
// callers run it on a background queue; calls are serialised inside, one
// stitch at a time.
//
// Empty images in a list are skipped. A failed stitch prints
// "Can't stitch images, error code = <status>" (1: more images needed, 2: no
// homography found, 3: camera parameters could not be adjusted) and gives no
// image.
#pragma once

#include <optional>
#include <vector>

#include "platform/imageio/image.h"

namespace quorin {

class CVWrapper {
public:
    static std::optional<imageio::Image> processImageWithOpenCV(const imageio::Image& image);
    static std::optional<imageio::Image> processWithOpenCVImage1(const imageio::Image& image1,
                                                                 const imageio::Image& image2);
    // The panorama of the images (made upright first), or none.
    static std::optional<imageio::Image> processWithArray(const std::vector<imageio::Image>& images);

    CVWrapper() = delete;
};

}  // namespace quorin
