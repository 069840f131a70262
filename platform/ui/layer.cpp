/*
 * Holds the layer tree's state, its redraw marks and its keyed animations, and computes what a
 * scalar animation shows at a given time. Most look setters store the new value and report old and
 * new to didChange, which marks the layer and then hands the change to an open animation block,
 * starts an implicit animation, or does neither. Marks climb towards the root through
 * drawingParent and are cleared downwards over the same links. Finite animations are ended by a
 * timer on the main queue that finds its entry by id. Transactions form one shared stack that
 * implicit animations consult for their settings.
 */
#include "platform/ui/layer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/dispatch/clock.h"
#include "platform/dispatch/queue.h"
#include "platform/ui/animation.h"
#include "platform/ui/view.h"

namespace ui {

// ---- Animation

double Animation::activeDuration() const {
    // Counts from half of repeatForever upwards are taken as endless, so the value need not match
    // exactly. Below that, a duration of 2 with 3 repeats and autoreverse gives 2 * 3 * 2 = 12
    // seconds.
    if (repeatCount >= repeatForever / 2) return std::numeric_limits<double>::infinity();
    double cycles = std::max(1.0f, repeatCount);
    return std::max(0.0, duration) * cycles * (autoreverses ? 2 : 1);
}

// Splits the elapsed time into whole cycles and a fraction of the current one, then interpolates
// linearly; timing and spring are not applied. Before the begin time the start value is returned,
// after the end the final value.
std::optional<double> Animation::scalarValueAt(double time) const {
    const double* to = std::get_if<double>(&toValue);
    if (!to) return std::nullopt;
    const double* fromPtr = std::get_if<double>(&fromValue);
    double from = fromPtr ? *fromPtr : 0;
    double t = time - beginTime;
    if (t <= 0 || duration <= 0) return from;
    double active = activeDuration();
    if (t >= active) t = active;
    double progress = t / duration;
    double cycles = std::floor(progress);
    double fraction = progress - cycles;
    // An end that falls on a cycle boundary belongs to the cycle just finished, not to the start
    // of the next. With duration 2 and 3 repeats, t = 6 gives cycle 3, fraction 0, which becomes
    // cycle 2, fraction 1, so the animation rests on its target instead of jumping back.
    if (t >= active && fraction == 0 && cycles > 0) {
        cycles -= 1;
        fraction = 1;
    }
    // Odd cycles run backwards: from 0 to 10 with duration 1, t = 1.25 is cycle 1, fraction 0.25,
    // turned into 0.75, so the value is 7.5.
    if (autoreverses && (static_cast<long long>(cycles) % 2 == 1)) fraction = 1 - fraction;
    double step = *to - from;
    double base = from + step * fraction;
    // Each finished cycle adds a full step, so 0 to 10 run three times ends at 10 + 2 * 10 = 30.
    // With autoreverse a forward and backward pair counts as one.
    if (cumulative) base += step * (autoreverses ? std::floor(cycles / 2) : cycles);
    return base;
}

// ---- Layer

Layer::Layer() = default;

// Sublayers and the mask are shared and may outlive this layer, so their raw back pointers are
// cleared. The mask is checked first because it may since have been given to another layer.
Layer::~Layer() {
    for (auto& sub : sublayers_) sub->superlayer_ = nullptr;
    if (mask_ && mask_->masked_ == this) mask_->masked_ = nullptr;
}

// Runs after the property has been stored. An open animation block takes the change first, even
// for a layer that backs a view; such a layer gets no implicit animation.
void Layer::didChange(const char* key, AnimationValue from, AnimationValue to) {
    if (from == to) return;
    setNeedsDisplay();
    if (auto* scope = detail::currentAnimationScope()) {
        detail::recordChange(*scope, *this, key, from, to);
        return;
    }
    if (detail::animationsSuppressed() || view_ || !superlayer_ || Transaction::disableActions()) return;
    Animation implicit;
    implicit.keyPath = key;
    implicit.fromValue = std::move(from);
    implicit.toValue = std::move(to);
    implicit.duration = Transaction::animationDuration();
    // The property name doubles as the animation key, so a second change to the same property
    // replaces the implicit animation still running for the first.
    addAnimation(implicit, key);
}

void Layer::setBounds(const Rect& bounds) { change(bounds_, bounds, "bounds"); }
void Layer::setPosition(Point position) { change(position_, position, "position"); }
// Position stays fixed, so a new anchor shifts the frame; the change is not reported to didChange
// and thus never animates.
void Layer::setAnchorPoint(Point anchor) {
    anchorPoint_ = anchor;
    setNeedsDisplay();
}
void Layer::setTransform(const AffineTransform& transform) { change(transform_, transform, "transform"); }

// Moves the anchor to the origin, applies the transform there, then moves the result to the
// position, so rotation and scaling happen around the anchor. For bounds of 100 by 50 at the
// origin and anchor 0.5, 0.5, the anchor is the point 50, 25.
AffineTransform layerToParentTransform(const Rect& bounds, Point anchorPoint, const AffineTransform& transform,
                                       Point position) {
    double ax = bounds.origin.x + anchorPoint.x * bounds.size.width;
    double ay = bounds.origin.y + anchorPoint.y * bounds.size.height;
    return AffineTransform::translation(-ax, -ay)
        .concatenating(transform)
        .concatenating(AffineTransform::translation(position.x, position.y));
}

AffineTransform Layer::transformToParent() const {
    return layerToParentTransform(bounds_, anchorPoint_, transform_, position_);
}

Rect Layer::frame() const { return bounds_.applying(transformToParent()); }

// The transform is not taken into account, so frame() returns the same rectangle only while the
// transform is the identity. A frame at 10, 20 of 100 by 50 with a centred anchor gives position
// 60, 45.
void Layer::setFrame(const Rect& frame) {
    Rect f = frame.standardized();
    setBounds({bounds_.origin, f.size});
    setPosition({f.origin.x + anchorPoint_.x * f.size.width, f.origin.y + anchorPoint_.y * f.size.height});
}

void Layer::setHidden(bool hidden) {
    if (hidden_ == hidden) return;
    hidden_ = hidden;
    setNeedsDisplay();
}
// Clamping comes before the comparison, so going from 1 to 1.5 counts as no change.
void Layer::setOpacity(float opacity) { change(opacity_, std::clamp(opacity, 0.0f, 1.0f), "opacity"); }
void Layer::setBackgroundColor(std::optional<Color> color) { change(backgroundColor_, color, "backgroundColor"); }
void Layer::setCornerRadius(double radius) { change(cornerRadius_, radius, "cornerRadius"); }
void Layer::setMasksToBounds(bool masks) {
    if (masksToBounds_ == masks) return;
    masksToBounds_ = masks;
    setNeedsDisplay();
}
void Layer::setBorderWidth(double width) { change(borderWidth_, width, "borderWidth"); }
void Layer::setBorderColor(std::optional<Color> color) { change(borderColor_, color, "borderColor"); }
void Layer::setShadowColor(std::optional<Color> color) { change(shadowColor_, color, "shadowColor"); }
void Layer::setShadowOpacity(float opacity) { change(shadowOpacity_, std::clamp(opacity, 0.0f, 1.0f), "shadowOpacity"); }
void Layer::setShadowOffset(Size offset) { change(shadowOffset_, offset, "shadowOffset"); }
void Layer::setShadowRadius(double radius) { change(shadowRadius_, radius, "shadowRadius"); }

void Layer::setShadowPath(std::optional<Path> path) {
    shadowPath_ = std::move(path);
    setNeedsDisplay();
}

void Layer::setContents(std::optional<Image> image) {
    contents_ = std::move(image);
    setNeedsDisplay();
}

// The old mask's back pointer is cleared before the assignment, which may destroy that mask.
// Passing none just removes the mask.
void Layer::setMask(std::shared_ptr<Layer> mask) {
    if (mask_ && mask_->masked_ == this) mask_->masked_ = nullptr;
    mask_ = std::move(mask);
    if (mask_) mask_->masked_ = this;
    setNeedsDisplay();
}

void Layer::setZPosition(double z) {
    if (zPosition_ == z) return;
    zPosition_ = z;
    setNeedsDisplay();
}

// ---- drawing

void Layer::draw(DrawingContext&, const Rect&) const {}

Layer* Layer::drawingParent() const {
    if (superlayer_) return superlayer_;
    if (view_ && view_->superview()) return &view_->superview()->layer();
    return masked_;
}

void Layer::setNeedsDisplay() {
    needsDisplay_ = true;
    // Everything above a marked layer is marked already (attaching marks
    // the new parent), so the walk stops at the first mark.
    for (Layer* l = drawingParent(); l && !l->needsDisplay_; l = l->drawingParent()) l->needsDisplay_ = true;
}

// Follows the same links as drawingParent, in the other direction. A mark left on a layer in
// between would stop later walks there, and its ancestors would not hear of changes beneath it.
void Layer::clearNeedsDisplay() {
    needsDisplay_ = false;
    for (const auto& sub : sublayers_) sub->clearNeedsDisplay();
    if (mask_) mask_->clearNeedsDisplay();
    if (view_) {
        for (const auto& sub : view_->subviews()) sub->layer().clearNeedsDisplay();
    }
}

void Layer::addSublayer(std::shared_ptr<Layer> layer) { insertSublayer(std::move(layer), sublayers_.size()); }

void Layer::insertSublayer(std::shared_ptr<Layer> layer, std::size_t index) {
    if (!layer || layer.get() == this) return;
    // Detaching comes before the index is clamped, since it may shrink this very list. Moving the
    // first of three sublayers to index 3 leaves two, so the index becomes 2.
    if (layer->superlayer_) layer->removeFromSuperlayer();
    layer->superlayer_ = this;
    index = std::min(index, sublayers_.size());
    sublayers_.insert(sublayers_.begin() + static_cast<std::ptrdiff_t>(index), std::move(layer));
    setNeedsDisplay();
}

void Layer::removeFromSuperlayer() {
    Layer* parent = superlayer_;
    if (!parent) return;
    // The parent's list may hold the last reference, and superlayer_ is still written after the
    // erase.
    auto keepAlive = weak_from_this().lock();
    auto& list = parent->sublayers_;
    list.erase(std::remove_if(list.begin(), list.end(), [this](const auto& l) { return l.get() == this; }), list.end());
    superlayer_ = nullptr;
    parent->setNeedsDisplay();
}

// ---- animations

void Layer::addAnimation(const Animation& animation, const std::string& key) {
    static std::uint64_t nextId = 0;
    auto copy = std::make_shared<Animation>(animation);
    double now = dispatch::now();
    // The delay counts only when no begin time is given: added at 100 with delay 1 and duration 2,
    // it begins at 101 and its timer runs 3 seconds.
    if (copy->beginTime <= 0) copy->beginTime = now + std::max(0.0, copy->delay);
    if (std::holds_alternative<std::monostate>(copy->fromValue)) copy->fromValue = modelValue(copy->keyPath);

    auto it = std::find_if(animations_.begin(), animations_.end(), [&](const Entry& e) { return e.key == key; });
    if (it != animations_.end()) {
        Entry old = std::move(*it);
        // The entry leaves the list before its stop handler runs, so the handler can change the
        // animations without invalidating an iterator in use.
        animations_.erase(it);
        stopEntry(std::move(old), false);
    }
    Entry entry{key, copy, ++nextId};
    animations_.push_back(entry);
    setNeedsDisplay();

    double active = copy->activeDuration();
    if (!std::isfinite(active)) return;
    std::weak_ptr<Layer> weak = weak_from_this();
    if (weak.expired()) return;  // a layer not owned by a shared_ptr keeps its animations
    std::uint64_t id = entry.id;
    // The timer carries the id, not the key, so the timer of a replaced animation finds nothing
    // and cannot end its successor.
    dispatch::Queue::main().asyncAfter(copy->beginTime + active - now, [weak, id] {
        if (auto layer = weak.lock()) layer->finishIfCurrent(id);
    });
}

void Layer::finishIfCurrent(std::uint64_t id) {
    auto it = std::find_if(animations_.begin(), animations_.end(), [&](const Entry& e) { return e.id == id; });
    if (it == animations_.end()) return;
    // Copied, not moved, because an animation with removedOnCompletion off stays in the list and
    // goes on showing its final value.
    Entry entry = *it;
    if (entry.animation->removedOnCompletion) animations_.erase(it);
    setNeedsDisplay();
    stopEntry(std::move(entry), true);
}

void Layer::stopEntry(Entry entry, bool finished) {
    // Taking the handler out of the shared animation ensures it runs once, even if an entry that
    // stayed after finishing is removed later.
    if (auto stop = std::exchange(entry.animation->didStop, nullptr)) stop(finished);
}

const Animation* Layer::animation(const std::string& key) const {
    for (const auto& e : animations_) {
        if (e.key == key) return e.animation.get();
    }
    return nullptr;
}

std::vector<std::string> Layer::animationKeys() const {
    std::vector<std::string> keys;
    for (const auto& e : animations_) keys.push_back(e.key);
    return keys;
}

void Layer::removeAnimation(const std::string& key) {
    auto it = std::find_if(animations_.begin(), animations_.end(), [&](const Entry& e) { return e.key == key; });
    if (it == animations_.end()) return;
    Entry entry = std::move(*it);
    animations_.erase(it);
    setNeedsDisplay();
    stopEntry(std::move(entry), false);
}

void Layer::removeAllAnimations() {
    // The list is emptied before any handler runs, so animations added by a handler survive.
    auto entries = std::move(animations_);
    animations_.clear();
    if (!entries.empty()) setNeedsDisplay();
    for (auto& e : entries) stopEntry(std::move(e), false);
}

// Searches from the newest entry back, so the latest scalar animation of the path wins. A delayed
// one already counts and shows its start value.
std::optional<double> Layer::presentationScalar(const std::string& keyPath, double time) const {
    for (auto it = animations_.rbegin(); it != animations_.rend(); ++it) {
        if (it->animation->keyPath != keyPath) continue;
        if (auto v = it->animation->scalarValueAt(time)) return v;
    }
    return std::nullopt;
}

AnimationValue Layer::modelValue(const std::string& keyPath) const {
    if (keyPath == "opacity") return double(opacity_);
    if (keyPath == "position") return position_;
    if (keyPath == "position.x") return position_.x;
    if (keyPath == "position.y") return position_.y;
    if (keyPath == "bounds") return bounds_;
    if (keyPath == "transform") return transform_;
    if (keyPath == "transform.rotation" || keyPath == "transform.rotation.z") return transform_.rotationAngle();
    // Length of the transformed x axis, so rotation does not affect it: a = 0, b = 2 gives 2.
    if (keyPath == "transform.scale") return std::hypot(transform_.a, transform_.b);
    if (keyPath == "backgroundColor") return animationValue(backgroundColor_);
    if (keyPath == "cornerRadius") return cornerRadius_;
    if (keyPath == "borderWidth") return borderWidth_;
    if (keyPath == "borderColor") return animationValue(borderColor_);
    if (keyPath == "shadowOpacity") return double(shadowOpacity_);
    if (keyPath == "shadowRadius") return shadowRadius_;
    if (keyPath == "shadowOffset") return shadowOffset_;
    if (keyPath == "shadowColor") return animationValue(shadowColor_);
    if (keyPath == "hidden") return hidden_;
    return {};
}

// ---- Transaction

namespace {
// An empty field means this scope sets nothing, and the lookup moves on to the enclosing one.
struct TransactionFrame {
    std::optional<bool> disableActions;
    std::optional<double> duration;
};
std::vector<TransactionFrame>& transactionStack() {
    static std::vector<TransactionFrame> stack;
    return stack;
}
}  // namespace

Transaction::Transaction() { transactionStack().emplace_back(); }
// Pops whichever frame is on top, so transactions must end in reverse order of their creation.
Transaction::~Transaction() { transactionStack().pop_back(); }

void Transaction::setDisableActions(bool disable) { transactionStack().back().disableActions = disable; }
void Transaction::setAnimationDuration(double seconds) { transactionStack().back().duration = seconds; }

// If an outer scope disables actions and an inner one sets only a duration, the inner frame is
// skipped and the answer is still true.
bool Transaction::disableActions() {
    const auto& stack = transactionStack();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if (it->disableActions) return *it->disableActions;
    }
    return false;
}

double Transaction::animationDuration() {
    const auto& stack = transactionStack();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if (it->duration) return *it->duration;
    }
    return 0.25;
}

}  // namespace ui
