// Depth data: a depth or disparity map of a frame, its type, whether it was
// filtered (holes filled), and conversions between types and orientations.
#pragma once

#include <memory>
#include <optional>

#include "platform/pix/pixel_buffer.h"

namespace capture {

enum class DepthDataAccuracy { relative, absolute };
enum class DepthDataQuality { low, high };

class DepthData {
public:
    DepthData(pix::PixelBufferRef map, bool filtered, DepthDataAccuracy accuracy);

    const pix::PixelBufferRef& depthDataMap() const { return map_; }
    pix::PixelFormat depthDataType() const { return map_->format(); }
    bool isDepthDataFiltered() const { return filtered_; }
    DepthDataAccuracy depthDataAccuracy() const { return accuracy_; }
    DepthDataQuality depthDataQuality() const { return DepthDataQuality::high; }

    // The same map as another of the four depth and disparity types; none
    // for a type that is not one of them.
    std::optional<DepthData> byConvertingToDepthDataType(pix::PixelFormat type) const;
    // The map turned by an EXIF orientation (1 to 8).
    std::optional<DepthData> byApplyingExifOrientation(int orientation) const;

private:
    pix::PixelBufferRef map_;
    bool filtered_;
    DepthDataAccuracy accuracy_;
};

}  // namespace capture
