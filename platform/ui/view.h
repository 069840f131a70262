// The view tree: a headless model of on-screen views.
//
// A View is a rectangle in its superview with a coordinate system of its own
// (bounds), backed by a Layer that holds its geometry and decoration for the
// renderer. Views own their subviews (shared pointers, so that a screen can
// keep a view it takes out of the tree); the superview link is non-owning.
// Views live on the main thread.
//
// Covered here: the tree and its order, tags, geometry through transformed
// ancestors (conversion tolerates collapsed transforms), hit testing, the
// layout pass (`setNeedsLayout`, `layoutIfNeeded`, `layoutSubviews`) with
// intrinsic and fitting sizes, autoresizing masks and simple constraints,
// layout direction and interface style, gesture recognisers and the
// responder chain. Drawing: the renderer draws each layer's decoration and
// content, then asks the view to draw its own content through `draw`;
// scrolling views build on the bounds origin.
//
// Redrawing: a window redraws only when something in it is marked as
// changed. Setters that change a view's look, the tree's changes, layout
// that moves a view and running animations mark for themselves; a view
// whose drawing depends on state of its own marks with `setNeedsDisplay`
// when that state changes. Plain data members of the view classes (tint
// colours of controls and the like) are meant to be set while a view is
// built; a change to them once it is on screen shows at the next mark.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/color.h"
#include "platform/ui/geometry.h"
#include "platform/ui/layer.h"
#include "platform/ui/layout_constraint.h"
#include "platform/ui/responder.h"

namespace imageio {
class GraphicsContext;
}

namespace ui {

using DrawingContext = imageio::GraphicsContext;
class Window;
class ViewController;
class GestureRecognizer;

inline constexpr double noIntrinsicMetric = -1;

enum class SemanticContentAttribute { unspecified, playback, spatial, forceLeftToRight, forceRightToLeft };
enum class LayoutDirection { leftToRight, rightToLeft };
enum class UserInterfaceStyle { unspecified, light, dark };
enum class ContentMode {
    scaleToFill, scaleAspectFit, scaleAspectFill, redraw, center, top, bottom, left, right,
    topLeft, topRight, bottomLeft, bottomRight
};

// Autoresizing mask bits: which margins and dimensions follow the superview.
namespace Autoresizing {
inline constexpr unsigned none = 0;
inline constexpr unsigned flexibleLeftMargin = 1u << 0;
inline constexpr unsigned flexibleWidth = 1u << 1;
inline constexpr unsigned flexibleRightMargin = 1u << 2;
inline constexpr unsigned flexibleTopMargin = 1u << 3;
inline constexpr unsigned flexibleHeight = 1u << 4;
inline constexpr unsigned flexibleBottomMargin = 1u << 5;
}  // namespace Autoresizing

// Direction of the application's interface language; views whose semantic
// content attribute is unspecified follow it.
LayoutDirection applicationLayoutDirection();
void setApplicationLayoutDirection(LayoutDirection direction);

// The appearance proxy of every view: values that views created afterwards
// start with.
struct ViewAppearance {
    SemanticContentAttribute semanticContentAttribute = SemanticContentAttribute::unspecified;
};

class View : public Responder, public std::enable_shared_from_this<View> {
public:
    View();
    explicit View(const Rect& frame);
    ~View() override;

    static ViewAppearance& appearance();

    // ---- geometry (kept in the layer)
    Layer& layer() const { return *layer_; }
    Rect frame() const { return layer_->frame(); }
    virtual void setFrame(const Rect& frame);
    Rect bounds() const { return layer_->bounds(); }
    virtual void setBounds(const Rect& bounds);
    Point center() const { return layer_->position(); }
    void setCenter(Point center) { layer_->setPosition(center); }
    AffineTransform transform() const { return layer_->transform(); }
    void setTransform(const AffineTransform& transform) { layer_->setTransform(transform); }

    // ---- appearance
    double alpha() const { return layer_->opacity(); }
    void setAlpha(double alpha) { layer_->setOpacity(static_cast<float>(alpha)); }
    bool isHidden() const { return layer_->isHidden(); }
    virtual void setHidden(bool hidden) { layer_->setHidden(hidden); }
    std::optional<Color> backgroundColor() const { return layer_->backgroundColor(); }
    virtual void setBackgroundColor(std::optional<Color> color) { layer_->setBackgroundColor(color); }
    bool clipsToBounds() const { return layer_->masksToBounds(); }
    void setClipsToBounds(bool clips) { layer_->setMasksToBounds(clips); }
    // Tint inherited from the superview when not set.
    Color tintColor() const;
    void setTintColor(std::optional<Color> color);
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode mode);
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }

    // ---- drawing
    // Draws the view's own content in its bounds space (`rect` is the
    // bounds as drawn), above its layer's background, contents and
    // sublayers and beneath its subviews. Nothing by default.
    virtual void draw(DrawingContext& context, const Rect& rect) const;
    // Draws over the subviews (a scroll view's indicators). Nothing by default.
    virtual void drawOverlay(DrawingContext& context, const Rect& rect) const;
    // Marks the view as changed in its look: its window redraws at its next
    // tick (the marks live in the layers; see Layer::setNeedsDisplay).
    void setNeedsDisplay() { layer_->setNeedsDisplay(); }
    // Whether this view or something in its subtree changed since the marks
    // were last cleared.
    bool needsDisplay() const { return layer_->needsDisplay(); }

    // ---- the tree
    View* superview() const { return superview_; }
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    // Adds on top; a view that is already a subview moves to the top.
    void addSubview(std::shared_ptr<View> view);
    // Index 0 is the bottom; an index past the end adds on top.
    void insertSubview(std::shared_ptr<View> view, std::size_t index);
    void insertSubviewAbove(std::shared_ptr<View> view, const View* sibling);
    void insertSubviewBelow(std::shared_ptr<View> view, const View* sibling);
    void removeFromSuperview();
    void bringSubviewToFront(const View* view);
    void sendSubviewToBack(const View* view);
    bool isDescendantOf(const View* view) const;
    // This view or the first view of its subtree (depth first, in subview
    // order) with the tag.
    View* viewWithTag(int tag);
    Window* window() const;
    std::shared_ptr<View> shared() { return shared_from_this(); }

    virtual void didAddSubview(View*) {}
    virtual void willRemoveSubview(View*) {}
    virtual void willMoveToSuperview(View*) {}
    virtual void didMoveToSuperview() {}
    virtual void willMoveToWindow(Window*) {}
    virtual void didMoveToWindow() {}

    // ---- layout
    // Marks the view for layout, and each ancestor as holding a marked view,
    // so that a pass walks only the branches that lead to marked views.
    void setNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    // Lays out this view when it is marked, then the marked views of its
    // subtree.
    void layoutIfNeeded();
    // Places the subviews: by default from the active constraints.
    virtual void layoutSubviews();
    virtual Size intrinsicContentSize() const { return {noIntrinsicMetric, noIntrinsicMetric}; }
    void invalidateIntrinsicContentSize();
    // The size that best fits within `size`; by default the current size.
    virtual Size sizeThatFits(Size size) const;
    // Resizes to sizeThatFits(current size), keeping the frame's origin.
    void sizeToFit();
    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
    bool translatesAutoresizingMaskIntoConstraints() const { return translatesAutoresizing_; }
    void setTranslatesAutoresizingMaskIntoConstraints(bool translates);
    EdgeInsets layoutMargins() const { return layoutMargins_; }
    void setLayoutMargins(const EdgeInsets& margins);
    // Insets of the window's safe area that reach into this view.
    virtual EdgeInsets safeAreaInsets() const;
    // Rectangle of a guide in this view's bounds space.
    Rect guideRect(LayoutGuide guide) const;

    // ---- constraints held by this view
    const std::vector<ConstraintPtr>& constraints() const { return constraints_; }
    void addConstraint(ConstraintPtr constraint);
    void removeConstraint(const LayoutConstraint* constraint);
    LayoutAnchor leadingAnchor(LayoutGuide g = LayoutGuide::bounds) { return {this, LayoutAttribute::leading, g}; }
    LayoutAnchor trailingAnchor(LayoutGuide g = LayoutGuide::bounds) { return {this, LayoutAttribute::trailing, g}; }
    LayoutAnchor leftAnchor(LayoutGuide g = LayoutGuide::bounds) { return {this, LayoutAttribute::left, g}; }
    LayoutAnchor rightAnchor(LayoutGuide g = LayoutGuide::bounds) { return {this, LayoutAttribute::right, g}; }
    LayoutAnchor topAnchor(LayoutGuide g = LayoutGuide::bounds) { return {this, LayoutAttribute::top, g}; }
    LayoutAnchor bottomAnchor(LayoutGuide g = LayoutGuide::bounds) { return {this, LayoutAttribute::bottom, g}; }
    LayoutAnchor widthAnchor(LayoutGuide g = LayoutGuide::bounds) { return {this, LayoutAttribute::width, g}; }
    LayoutAnchor heightAnchor(LayoutGuide g = LayoutGuide::bounds) { return {this, LayoutAttribute::height, g}; }
    LayoutAnchor centerXAnchor(LayoutGuide g = LayoutGuide::bounds) { return {this, LayoutAttribute::centerX, g}; }
    LayoutAnchor centerYAnchor(LayoutGuide g = LayoutGuide::bounds) { return {this, LayoutAttribute::centerY, g}; }

    // ---- direction and style
    SemanticContentAttribute semanticContentAttribute() const { return semanticContentAttribute_; }
    void setSemanticContentAttribute(SemanticContentAttribute attribute);
    LayoutDirection effectiveLayoutDirection() const;
    UserInterfaceStyle overrideUserInterfaceStyle() const { return overrideStyle_; }
    void setOverrideUserInterfaceStyle(UserInterfaceStyle style) { overrideStyle_ = style; }
    // The style in force: the nearest override up the tree (and the owning
    // controllers), else light.
    UserInterfaceStyle effectiveUserInterfaceStyle() const;

    // ---- coordinates
    // From this view's bounds space to the nearest root's parent space.
    AffineTransform transformToRootParent() const;
    // `to` / `from` null: the window (the root view's bounds space).
    Point convertPoint(Point point, const View* to) const;
    Point convertPointFrom(Point point, const View* from) const;
    Rect convertRect(const Rect& rect, const View* to) const;
    Rect convertRectFrom(const Rect& rect, const View* from) const;
    Point convertFromWindow(Point point) const { return convertPointFrom(point, nullptr); }

    // ---- touches
    // The deepest visible, interactive view under `point` (this view's
    // bounds space), front-most first; null when none.
    virtual View* hitTest(Point point, const Event* event);
    virtual bool pointInside(Point point, const Event* event) const;
    void addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer);
    void removeGestureRecognizer(const GestureRecognizer* recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return gestureRecognizers_; }

    // ---- responder chain
    Responder* nextResponder() const override;
    bool becomeFirstResponder() override;
    // Resigns the first responder found in this subtree; true when none is left.
    bool endEditing(bool force);
    // The controller whose root view this is.
    ViewController* viewController() const { return viewController_.get(); }

    // ---- nibs
    // Called once a nib has built and connected the tree this view is in.
    virtual void awakeFromNib() {}

protected:
    // Layer made for this view; subclasses with a special layer replace it
    // in their constructor before anything reads it.
    void setBackingLayer(std::shared_ptr<Layer> layer);
    // Lays out with the owning controller's will/did hooks around layoutSubviews.
    void runLayout();
    void resolveConstraints();

private:
    friend class ViewController;
    friend class LayoutConstraint;
    void autoresizeSubviews(Size oldSize);
    void moveToWindow(Window* from, Window* to);
    void detachConstraintsFromAncestors();
    static void scheduleLayoutPass();
    // Whether a layout pass has anything to do here or below.
    bool layoutPending() const { return needsLayout_ || subtreeNeedsLayout_ || layingOut_; }
    // The pass over this view and its subtree; the caller keeps this alive.
    void layOutMarked();

    std::shared_ptr<Layer> layer_;
    View* superview_ = nullptr;
    std::vector<std::shared_ptr<View>> subviews_;
    std::vector<ConstraintPtr> constraints_;
    std::vector<std::shared_ptr<GestureRecognizer>> gestureRecognizers_;
    Weak<ViewController> viewController_;
    std::optional<Color> tintColor_;
    ContentMode contentMode_ = ContentMode::scaleToFill;
    int tag_ = 0;
    bool userInteractionEnabled_ = true;
    bool opaque_ = true;
    // Layout marks (main thread only, as the views): this view, a view
    // somewhere below it, and a pass under way here.
    bool needsLayout_ = true;
    bool subtreeNeedsLayout_ = false;
    bool layingOut_ = false;
    // Counts changes to subviews_, so that a pass can walk the list itself.
    unsigned subviewChanges_ = 0;
    bool translatesAutoresizing_ = true;
    unsigned autoresizingMask_ = Autoresizing::none;
    EdgeInsets layoutMargins_{8, 8, 8, 8};
    SemanticContentAttribute semanticContentAttribute_;
    UserInterfaceStyle overrideStyle_ = UserInterfaceStyle::unspecified;
};

// Makes a view of type V (the usual way to create views: they must be owned
// by a shared pointer).
template <class V, class... Args>
std::shared_ptr<V> make(Args&&... args) {
    return std::make_shared<V>(std::forward<Args>(args)...);
}

}  // namespace ui
