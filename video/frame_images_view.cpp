/*
 * Lays out a zoomable row of video thumbnails and fetches their images in the background.
 * rebuildFrames makes the slots, refreshLevels sorts them into level sets for the current width,
 * and placeVisibleFrames attaches those near the visible part. requestThumbnails collects the
 * times of slots with missing or outdated images and marks them in `requesting`; each answer
 * returns to the main queue, finds its slot again by time and clears the mark. The sets and the
 * slot array share the same indices. During an animated scroll the strip moves to a holder view,
 * and stopAnimation brings it back.
 */
#include "video/frame_images_view.h"

#include <algorithm>
#include <cmath>

#include "platform/dispatch/queue.h"
#include "platform/dispatch/timer.h"
#include "platform/media/image_generator.h"
#include "platform/ui/animation.h"
#include "platform/imageio/pixel_conversion.h"
#include "platform/ui/image.h"
#include "video/presentation_reads.h"
#include "video/timeline_scroller.h"
#include "video/timeline_view.h"
#include "video/video_timeline_view.h"

namespace quorin {

namespace {

// Integer part toward zero of a single-precision product, as the request
// windows are computed.
int truncated(float value) { return static_cast<int>(value); }

}  // namespace

// A slot starts transparent and stays so until setThumbnail fades it in with an image.
FrameImage::FrameImage() { setAlpha(0); }

FrameImagesView::FrameImagesView() {
    setScrollEnabled(false);
    setUserInteractionEnabled(false);
    setBackgroundColor(ui::Color::black().withAlpha(0.02));
    showsHorizontalScrollIndicator = false;
    showsVerticalScrollIndicator = false;
    contentInsetAdjustmentBehavior = ui::ContentInsetAdjustmentBehavior::never;
}

FrameImagesView::~FrameImagesView() {
    if (animationTimer) animationTimer->invalidate();
}

bool FrameImagesView::hasAsset() const {
    VideoTimelineView* owner = mainView.get();
    return owner && owner->asset;
}

double FrameImagesView::assetDuration() const { return hasAsset() ? mainView->duration : 0; }

double FrameImagesView::slotsPerStrip() const {
    return thumbnailFrameSize.width > 0 ? maxWidth / thumbnailFrameSize.width : 0;
}

void FrameImagesView::updateThumbnailSize() {
    if (!hasAsset()) return;
    media::Size natural{640, 480};
    if (auto track = mainView->asset->firstTrack(media::MediaType::video)) {
        // A quarter turn can make a side negative, hence the absolute values below: 1920x1080
        // turned becomes 1080x1920, and at a strip height of 48 the slot is 27 wide. Without a
        // usable track 640x480 stands in.
        media::Size turned = track->preferredTransform.applyToSize(track->naturalSize);
        turned = {std::fabs(turned.width), std::fabs(turned.height)};
        if (turned.width > 0 && turned.height > 0 && std::isfinite(turned.width) && std::isfinite(turned.height))
            natural = turned;
    }
    double h = frame().height();
    thumbnailFrameSize = {natural.width / natural.height * h, h};
}

void FrameImagesView::makeFrames() {
    frameImagesArray.clear();
    double n = slotsPerStrip();
    // An empty or absurd strip has no slots.
    if (!(n >= 0) || n > 1e6 || !(assetDuration() > 0)) return;
    // The extra slot stands for the end of the video: n = 8 gives slots 0 to 8. maxWidth and
    // thumbnailFrameSize have to be set before this runs.
    int k = static_cast<int>(n);
    for (int i = 0; i <= k; ++i) frameImagesArray.push_back(ui::make<FrameImage>());
}

void FrameImagesView::rebuildFrames() {
    for (auto& slot : frameImagesArray) {
        // The completion holds the old slot by value, so the slot outlives the clear() below until
        // its fade has ended.
        ui::animate(
            0.5, 0, ui::AnimationOptions::curveEaseOut, [&] { slot->setAlpha(0); },
            [slot](bool) {
                slot->setImage(std::nullopt);
                slot->removeFromSuperview();
                slot->tolerance.reset();
            });
    }
    frameImagesArray.clear();
    makeFrames();
    refreshLevels();
    requestThumbnails(0, 2.0f, 0);
}

// The sets follow the strip's width and slot count at this moment, so a later change of either
// needs another call.
void FrameImagesView::refreshLevels() {
    updateThumbnailSize();
    LevelSets sets = levelSets();
    uponFrames = std::move(sets.upon);
    belowFrames = std::move(sets.below);
    hiddenFrames = std::move(sets.hidden);
    deepFrames = std::move(sets.deep);
    placeVisibleFrames();
}

FrameImagesView::LevelSets FrameImagesView::levelSets() const {
    return levelSets(static_cast<int>(frameImagesArray.size()), frame().width(), maxWidth);
}

FrameImagesView::LevelSets FrameImagesView::levelSets(int slots, double width, double maxWidth) {
    LevelSets sets;
    // The step between upon slots is the largest power of two not above this ratio. The + 1 keeps
    // the ratio under 2 at full width, so that all slots show: 2 * 800 / 801 is 1.998, which gives
    // exponent 0 and step 1.
    double ratio = 2 * maxWidth / (width + 1);
    if (slots <= 0 || !(ratio > 0) || !std::isfinite(ratio)) return sets;
    // Truncation goes toward zero, so a ratio between 0.5 and 1 still gives step 1; at 0.5 or less
    // the sets stay empty.
    double exponent = std::trunc(std::log2(ratio));
    if (exponent < 0) return sets;
    // Past this the upon set holds slot 0 alone.
    long long step = exponent >= 31 ? (1LL << 31) : (1LL << static_cast<int>(exponent));
    // With 9 slots, width 399 and maxWidth 800, ratio and step are 4 and count is 2: upon is {0,
    // 4, 8}, and below is {2, 6}, halfway between upon neighbours.
    long long count = (slots - 1) / step;
    for (long long j = 0; j <= count; ++j) sets.upon.insert(static_cast<int>(j * step));
    if (step >= 2)
        for (long long j = 0; j < count; ++j) sets.below.insert(static_cast<int>(step / 2 + step * j));
    if (step >= 4) {
        // Deep slots lie a quarter step after each shown slot but the last, {1, 3, 5, 7} in the
        // example above. When the step halves to 2 they become the below set. They are in hidden
        // too, so they can be loaded ahead without being placed.
        std::set<int> shown = sets.upon;
        shown.insert(sets.below.begin(), sets.below.end());
        int largest = *shown.rbegin();
        for (int t : shown)
            if (t < largest) sets.deep.insert(static_cast<int>(t + step / 4));
    }
    for (int i = 0; i < slots; ++i)
        if (!sets.upon.count(i) && !sets.below.count(i)) sets.hidden.insert(i);
    return sets;
}

FrameImagesView::SlotRange FrameImagesView::visibleRange() const {
    TimelineScroller* scroller = parentScroller.get();
    double W = scroller ? scroller->frame().width() : 0;
    double c = scroller ? scroller->contentOffset().x : 0;
    double tw = thumbnailFrameSize.width;
    // The strip starts W / 2 into the scroller's content, so the visible part spans c - W / 2 to c
    // + W / 2 on it, widened by one slot width each side. With W 400, c 1000, slot width 100,
    // strip width 1600 and 32 slots per strip, 700 gives 14 and 1300 gives 26, so the range is 13
    // to 26.
    int a = indexForOffset(c - W / 2 - tw);
    int b = indexForOffset(c + W / 2 + tw);
    int n = static_cast<int>(frameImagesArray.size());
    // With an empty array last is at most -1, so no index falls in the range.
    return {std::max(a - 1, 0), std::min(b, n - 1)};
}

void FrameImagesView::placeVisibleFrames() {
    TimelineScroller* scroller = parentScroller.get();
    // In the holder view the scroller's offset does not move the strip, so the offset is
    // subtracted by hand, on each call.
    if (animating && scroller) {
        // Follows the scroller's animated offset from the animation holder.
        double p = presentationBounds(*scroller).x();
        double W = scroller->frame().width();
        setFrame({{W / 2 - p, scroller->frame().y() + scroller->measureHeight}, frame().size});
        if (TimelineView* timeline = scroller->parentView.get(); timeline && superview() != timeline->viewForAnimate.get())
            timeline->viewForAnimate->addSubview(shared());
    }
    SlotRange range = visibleRange();
    int n = static_cast<int>(frameImagesArray.size());
    double w = frame().width(), slots = slotsPerStrip();
    auto place = [&](const std::set<int>& indices) {
        for (int i : indices) {
            // The sets can be older than the array if makeFrames has run without refreshLevels.
            if (i < 0 || i >= n) continue;
            FrameImage& slot = *frameImagesArray[i];
            if (i >= range.first && i <= range.last) {
                slot.setFrame({slots > 0 ? w * i / slots : 0, 0, thumbnailFrameSize.width, thumbnailFrameSize.height});
                addSubview(frameImagesArray[i]);
            } else {
                slot.removeFromSuperview();
            }
        }
    };
    // Below slots are added first so that the upon slots, added after them, lie on top where the
    // two overlap.
    place(belowFrames);
    place(uponFrames);
    for (int i : hiddenFrames)
        if (i >= 0 && i < n) frameImagesArray[i]->removeFromSuperview();
}

void FrameImagesView::requestThumbnails(int levels, float extension, float bias) {
    SlotRange range = visibleRange();
    int d = range.last - range.first;
    float df = static_cast<float>(d);
    int X = truncated(df * extension);
    int lo = X, hi = X;
    // A positive bias makes lo negative and moves the window's start inward; a negative bias does
    // the same to its end. For visible slots 10 to 20 and extension 2, bias 0 asks from -10 to 40
    // and bias 0.5 from 15 to 40. Indices outside the array are dropped in enqueueThumbnail.
    if (bias > 0) lo = truncated(-df * bias);
    if (bias < 0) hi = truncated(df * bias);
    std::vector<pix::MediaTime> list;
    auto enqueueWindow = [&](const std::set<int>& level, int from, int to) {
        for (int i : level)
            if (i >= from && i <= to) enqueueThumbnail(i, list);
    };
    enqueueWindow(uponFrames, range.first - lo, range.last + hi);
    // Finer levels get narrower windows: in the same example without bias, below slots are asked
    // from 7 to 23 and deep slots from 10 to 20.
    if (levels >= 1) {
        int inset = truncated(df * 0.7f);
        enqueueWindow(belowFrames, range.first - (truncated(lo * 0.5f) - inset),
                      range.last + (truncated(hi * 0.5f) - inset));
    }
    if (levels >= 2) {
        int inset = truncated(df * 0.4f);
        enqueueWindow(deepFrames, range.first - (truncated(lo * 0.2f) - inset),
                      range.last + (truncated(hi * 0.2f) - inset));
    }
    if (!list.empty()) generateThumbnails(std::move(list));
}

void FrameImagesView::enqueueThumbnail(int slot, std::vector<pix::MediaTime>& list) {
    // A marked slot is still waiting for its answer, so repeated calls do not ask for it twice.
    if (requesting.count(slot) || slot < 0 || slot >= static_cast<int>(frameImagesArray.size())) return;
    const FrameImage& image = *frameImagesArray[slot];
    // An image made with a tolerance much coarser than today's is asked again.
    bool stale = image.tolerance && 1.2 * timeTolerance.seconds() < *image.tolerance;
    // An image made at 12 s is kept while today's tolerance is 11 s, as 13.2 is not under 12, and
    // asked again at 6 s, as 7.2 is.
    if (image.image() && !stale) return;
    list.push_back(pix::MediaTime::makeWithSeconds(timeForIndex(slot), preferredTimescale));
    requesting.insert(slot);
}

void FrameImagesView::generateThumbnails(std::vector<pix::MediaTime> times) {
    if (!hasAsset()) return;
    auto generator = media::AssetImageGenerator::make(mainView->asset);
    generator->appliesPreferredTrackTransform = true;
    generator->maximumSize = {1.5 * thumbnailFrameSize.width, 1.5 * thumbnailFrameSize.height};
    generator->requestedTimeToleranceBefore = timeTolerance;
    generator->requestedTimeToleranceAfter = timeTolerance;
    std::weak_ptr<FrameImagesView> weak = std::static_pointer_cast<FrameImagesView>(shared());
    generator->generateImagesAsynchronously(
        std::move(times), [weak](const pix::MediaTime& requested, pix::PixelBufferRef picture, const pix::MediaTime&,
                                 media::ImageGenerationResult, const std::optional<media::Error>&) {
            // The generator's thread only converts; the strip is touched on the main queue.
            std::optional<ui::Image> image;
            if (auto pixels = picture ? imageio::imageFromPixelBuffer(*picture) : std::nullopt) image = ui::Image(*pixels);
            dispatch::Queue::main().async([weak, requested, image = std::move(image)] {
                if (auto strip = weak.lock()) strip->thumbnailGenerated(requested, image);
            });
        });
}

void FrameImagesView::thumbnailGenerated(const pix::MediaTime& requested, std::optional<ui::Image> image) {
    double t = requested.seconds();
    if (image) setThumbnail(*image, t);
    // The mark is cleared even when no image came, so that the slot can be asked for again.
    if (auto slot = indexForTime(t)) requesting.erase(*slot);
}

void FrameImagesView::setThumbnail(const ui::Image& image, double time) {
    std::optional<int> index = indexForTime(time);
    if (!index || *index < 0 || *index >= static_cast<int>(frameImagesArray.size())) return;
    std::shared_ptr<FrameImage> slot = frameImagesArray[*index];
    slot->setImage(image);
    slot->tolerance = timeTolerance.seconds();
    ui::animate(0.2, 0, ui::AnimationOptions::curveEaseOut, [&] { slot->setAlpha(1); });
}

void FrameImagesView::updateTimeTolerance() {
    double w = frame().width();
    if (!hasAsset() || !(w > 0)) return;
    // The tolerance is the time that two slot widths cover at the current zoom: slot width 100 on
    // a strip of 1000 over 60 s gives 12 s, and widening the strip to 2000 halves it to 6 s.
    timeTolerance = pix::MediaTime::makeWithSeconds(2 * thumbnailFrameSize.width / w * mainView->duration, 100);
}

void FrameImagesView::stopAnimation() {
    if (animationTimer) animationTimer->invalidate();
    // This has to be cleared before placeVisibleFrames runs below, which would otherwise move the
    // strip back into the holder view.
    animating = false;
    if (TimelineScroller* scroller = parentScroller.get()) {
        setFrame({{scroller->frame().width() / 2, scroller->measureHeight}, frame().size});
        if (superview() != scroller) scroller->insertSubview(shared(), 0);
    }
    placeVisibleFrames();
}

void FrameImagesView::animate() {
    // A call that arrives after stopAnimation changes nothing.
    if (animating) placeVisibleFrames();
}

std::optional<int> FrameImagesView::indexForTime(double time) const {
    double D = assetDuration();
    if (!(D > 0)) return std::nullopt;
    double x = time * slotsPerStrip() / D;
    if (!std::isfinite(x) || std::fabs(x) > 1e9) return std::nullopt;
    // Rounding to the nearest slot undoes the rounding of the requested time to
    // preferredTimescale: with 30 slots over 10 s, slot 7 is asked at 2.33 s, which comes back as
    // 6.99 and so as 7.
    return static_cast<int>(std::floor(x + 0.5));
}

double FrameImagesView::timeForIndex(int index) const {
    double n = slotsPerStrip();
    if (!hasAsset() || !(n > 0)) return 0;
    return assetDuration() * index / n;
}

int FrameImagesView::indexForOffset(double x) const {
    double w = frame().width();
    if (!(w > 0)) return 0;
    double v = x * slotsPerStrip() / w;
    // The bound keeps the cast below inside int. Unlike indexForTime, an exact half stays down:
    // 2.5 gives 2, 2.6 gives 3 and -0.7 gives 0.
    if (!std::isfinite(v) || std::fabs(v) > 1e9) return 0;
    int index = static_cast<int>(v);
    if (v - index > 0.5) ++index;
    return index;
}

}  // namespace quorin
