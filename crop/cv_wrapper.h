// The panorama bridge to OpenCV's stitching module: photos in, one panorama
// out. Each call stands alone and blocks its caller for the whole stitch, so
// callers run it on a background queue; calls are serialised inside, one
// stitch at a time.
//
// Null entries of a list are skipped. A failed stitch prints
// "Can't stitch images, error code = <status>" (1: more images needed, 2: no
// homography found, 3: camera parameters could not be adjusted) and gives no
// image.
#pragma once

#include <vector>

#include "hdr/bridge_image.h"

namespace quorin {

class CVWrapper {
public:
    static BridgeImageRef processImageWithOpenCV(const BridgeImageRef& image);
    static BridgeImageRef processWithOpenCVImage1(const BridgeImageRef& image1, const BridgeImageRef& image2);
    // The panorama of the images (made upright first), or none.
    static BridgeImageRef processWithArray(const std::vector<BridgeImageRef>& images);

    CVWrapper() = delete;
};

}  // namespace quorin
