// The strip of video thumbnails inside the timeline's scroller. The asset is
// divided into fixed slots (slot i stands for D x i / n, n = maxWidth / slot
// width); each zoom level shows only the slots that fit side by side. Images
// are asked of the media layer's image generator for the slots near the
// visible part, kept, and asked again when the zoom has become much finer
// than the tolerance an image was made with. Answers come back on the main
// queue holding the strip weakly: one that arrives after the strip is gone
// is dropped.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "platform/media/asset.h"
#include "platform/ui/image_view.h"
#include "platform/ui/scroll_view.h"

namespace dispatch {
class Timer;
}

namespace quorin {

class VideoTimelineView;
class TimelineScroller;

// One thumbnail slot; `tolerance` is the generator tolerance (seconds) its
// image was made with.
class FrameImage : public ui::ImageView {
public:
    FrameImage();
    std::optional<double> tolerance;
};

class FrameImagesView : public ui::ScrollView {
public:
    FrameImagesView();
    ~FrameImagesView() override;

    ui::Weak<VideoTimelineView> mainView;
    std::vector<std::shared_ptr<FrameImage>> frameImagesArray;
    ui::Size thumbnailFrameSize{640, 480};
    std::int32_t preferredTimescale = 100;
    pix::MediaTime timeTolerance = pix::MediaTime::make(1000, 100);
    double maxWidth = 0;
    double minWidth = 0;
    ui::Weak<TimelineScroller> parentScroller;
    std::shared_ptr<dispatch::Timer> animationTimer;
    bool animating = false;
    std::set<int> uponFrames;
    std::set<int> belowFrames;
    std::set<int> deepFrames;
    std::set<int> hiddenFrames;
    std::set<int> requesting;

    struct LevelSets {
        std::set<int> upon, below, hidden, deep;
    };
    // The sets for `slots` slots at strip width `width` and widest strip `maxWidth`.
    static LevelSets levelSets(int slots, double width, double maxWidth);

    void updateThumbnailSize();
    void makeFrames();
    void rebuildFrames();
    void refreshLevels();
    LevelSets levelSets() const;
    void placeVisibleFrames();
    struct SlotRange {
        int first = 0;
        int last = -1;
    };
    SlotRange visibleRange() const;
    void requestThumbnails(int levels, float extension, float bias);
    void enqueueThumbnail(int slot, std::vector<pix::MediaTime>& list);
    void generateThumbnails(std::vector<pix::MediaTime> times);
    void thumbnailGenerated(const pix::MediaTime& requested, std::optional<ui::Image> image);
    void setThumbnail(const ui::Image& image, double time);
    void updateTimeTolerance();
    void stopAnimation();
    void animate();
    std::optional<int> indexForTime(double time) const;
    double timeForIndex(int index) const;
    int indexForOffset(double x) const;

private:
    double slotsPerStrip() const;  // n = maxWidth / slot width
    double assetDuration() const;  // 0 without an asset
    bool hasAsset() const;
};

}  // namespace quorin
