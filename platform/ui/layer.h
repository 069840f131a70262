// Layers: what a renderer draws, as plain data. Every view is backed by one
// layer that holds the view's geometry (bounds, position, transform) and its
// decoration (background, corner radius and masking, border, shadow,
// opacity, contents image); a layer may carry further sublayers (shapes,
// gradients, text) that are drawn above its own content and below the
// view's subviews.
//
// Layers carry animations by key (an endless rotation of a loader icon, the
// animations of `animate`). Time is the program's clock: an animation starts
// at its begin time and a finite one is removed when it has run, telling its
// stop handler whether it finished; removing it early tells it it did not.
//
// A change to a layer that backs no view, made outside an animation block
// while the layer is in a layer tree, gets an implicit animation of the
// current transaction's duration, unless the transaction disables actions.
//
// Layers are owned by shared pointers (std::make_shared; views make their
// own): the clock reaches a layer only through a weak reference, so a layer
// made otherwise keeps its finite animations until they are removed.
#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/ui/color.h"
#include "platform/ui/geometry.h"
#include "platform/ui/image.h"
#include "platform/ui/path.h"

namespace imageio {
class GraphicsContext;
}

namespace ui {

using DrawingContext = imageio::GraphicsContext;
class View;

// Values a property animation moves between; monostate for "absent".
using AnimationValue = std::variant<std::monostate, double, Point, Size, Rect, Color, AffineTransform, bool>;

enum class TimingFunction { linear, easeIn, easeOut, easeInEaseOut, defaultTiming };

struct SpringParameters {
    double damping = 1;          // damping ratio of the view animation
    double initialVelocity = 0;  // relative to the distance travelled
    friend bool operator==(const SpringParameters&, const SpringParameters&) = default;
};

// One property animation ("opacity", "position", "transform.rotation.z", ...).
struct Animation {
    static constexpr float repeatForever = std::numeric_limits<float>::max();

    std::string keyPath;
    AnimationValue fromValue;  // absent: the model value when it is added
    AnimationValue toValue;
    double duration = 0.25;
    double beginTime = 0;  // clock time; 0: when it is added (plus `delay`)
    double delay = 0;
    float repeatCount = 0;  // 0 and 1 both run once
    bool autoreverses = false;
    bool cumulative = false;
    bool removedOnCompletion = true;
    TimingFunction timing = TimingFunction::defaultTiming;
    std::optional<SpringParameters> spring;
    // Called once when the animation stops: true when it ran to its end.
    std::function<void(bool finished)> didStop;

    // Seconds from begin to end; infinite for an endless repeat.
    double activeDuration() const;
    // Linear value of a scalar animation at clock time `time` (repeats and
    // cumulative steps included); none for other value types.
    std::optional<double> scalarValueAt(double time) const;
};

// From a layer's bounds space to its parent's, for these geometry values
// (the model's, or those an animation shows).
AffineTransform layerToParentTransform(const Rect& bounds, Point anchorPoint, const AffineTransform& transform,
                                       Point position);

class Layer : public std::enable_shared_from_this<Layer> {
public:
    Layer();
    virtual ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    // ---- geometry
    Rect bounds() const { return bounds_; }
    void setBounds(const Rect& bounds);
    Point position() const { return position_; }
    void setPosition(Point position);
    Point anchorPoint() const { return anchorPoint_; }
    void setAnchorPoint(Point anchor);
    AffineTransform transform() const { return transform_; }
    void setTransform(const AffineTransform& transform);
    // Bounding box of the transformed bounds in the superlayer's space.
    Rect frame() const;
    // Sets the bounds' size and the position; the bounds' origin is kept.
    void setFrame(const Rect& frame);
    // This layer's space to its superlayer's (or superview's bounds) space.
    AffineTransform transformToParent() const;

    // ---- decoration
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    float opacity() const { return opacity_; }
    void setOpacity(float opacity);
    std::optional<Color> backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::optional<Color> color);
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);
    bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool masks);
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double width);
    std::optional<Color> borderColor() const { return borderColor_; }
    void setBorderColor(std::optional<Color> color);
    std::optional<Color> shadowColor() const { return shadowColor_; }
    void setShadowColor(std::optional<Color> color);
    float shadowOpacity() const { return shadowOpacity_; }
    void setShadowOpacity(float opacity);
    Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(Size offset);
    double shadowRadius() const { return shadowRadius_; }
    void setShadowRadius(double radius);
    const std::optional<Path>& shadowPath() const { return shadowPath_; }
    void setShadowPath(std::optional<Path> path);
    const std::optional<Image>& contents() const { return contents_; }
    void setContents(std::optional<Image> image);
    // Alpha of the mask layer's content limits what this layer shows.
    const std::shared_ptr<Layer>& mask() const { return mask_; }
    void setMask(std::shared_ptr<Layer> mask);
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    double zPosition() const { return zPosition_; }
    void setZPosition(double z);

    // ---- drawing
    // Draws this layer's own content (a shape, a gradient, text) in its
    // bounds space `rect`, above its background and contents image and
    // beneath its sublayers. Nothing by default.
    virtual void draw(DrawingContext& context, const Rect& rect) const;
    // Marks this layer as changed in its look, and the layers and views
    // above it as holding a change: the window redraws at its next tick.
    // Setters that change the look mark for themselves, as do the tree's
    // changes and animations being added, ending or removed.
    void setNeedsDisplay();
    // Whether this layer or something beneath it (sublayers, the backed
    // view's subviews, the mask) changed since the marks were cleared.
    bool needsDisplay() const { return needsDisplay_; }
    // Clears the marks of this layer and of everything beneath it (the
    // window does this when it redraws the tree).
    void clearNeedsDisplay();
    bool hasAnimations() const { return !animations_.empty(); }

    // ---- tree
    Layer* superlayer() const { return superlayer_; }
    const std::vector<std::shared_ptr<Layer>>& sublayers() const { return sublayers_; }
    void addSublayer(std::shared_ptr<Layer> layer);
    // Index 0 is drawn first (below the others); an index past the end appends.
    void insertSublayer(std::shared_ptr<Layer> layer, std::size_t index);
    void removeFromSuperlayer();
    // The view this layer backs; none for a free-standing layer.
    View* view() const { return view_; }

    // ---- animations by key
    // Adds a copy; an animation already under the key is replaced (it stops
    // unfinished).
    void addAnimation(const Animation& animation, const std::string& key);
    const Animation* animation(const std::string& key) const;
    std::vector<std::string> animationKeys() const;
    void removeAnimation(const std::string& key);
    void removeAllAnimations();
    // Value of `keyPath` as drawn at clock time `time`: the running scalar
    // animation's value, else none (the model value applies).
    std::optional<double> presentationScalar(const std::string& keyPath, double time) const;

    // ---- for the animation machinery
    // Records a property change for the enclosing animation block or the
    // implicit action.
    void didChange(const char* key, AnimationValue from, AnimationValue to);
    // Stores a new value in a property and records the change under `key`.
    template <class T>
    void change(T& field, T value, const char* key) {
        T old = field;
        field = std::move(value);
        didChange(key, animationValue(old), animationValue(field));
    }
    static AnimationValue animationValue(double v) { return v; }
    static AnimationValue animationValue(float v) { return double(v); }
    static AnimationValue animationValue(Point v) { return v; }
    static AnimationValue animationValue(Size v) { return v; }
    static AnimationValue animationValue(const Rect& v) { return v; }
    static AnimationValue animationValue(const AffineTransform& v) { return v; }
    static AnimationValue animationValue(const std::optional<Color>& v) { return v ? AnimationValue(*v) : AnimationValue(); }
    // The model value under a key path ("opacity", "transform.rotation.z", ...).
    virtual AnimationValue modelValue(const std::string& keyPath) const;

private:
    friend class View;
    struct Entry {
        std::string key;
        std::shared_ptr<Animation> animation;
        std::uint64_t id = 0;
    };
    void stopEntry(Entry entry, bool finished);
    void finishIfCurrent(std::uint64_t id);
    // What holds this layer in the drawn tree: its superlayer, the layer of
    // its view's superview, or the layer it masks.
    Layer* drawingParent() const;

    Rect bounds_;
    Point position_;
    Point anchorPoint_{0.5, 0.5};
    AffineTransform transform_;
    bool hidden_ = false;
    float opacity_ = 1;
    std::optional<Color> backgroundColor_;
    double cornerRadius_ = 0;
    bool masksToBounds_ = false;
    double borderWidth_ = 0;
    std::optional<Color> borderColor_ = Color::black();
    std::optional<Color> shadowColor_ = Color::black();
    float shadowOpacity_ = 0;
    Size shadowOffset_{0, -3};
    double shadowRadius_ = 3;
    std::optional<Path> shadowPath_;
    std::optional<Image> contents_;
    std::shared_ptr<Layer> mask_;
    Layer* masked_ = nullptr;  // the layer this one is the mask of
    std::string name_;
    double zPosition_ = 0;

    Layer* superlayer_ = nullptr;
    std::vector<std::shared_ptr<Layer>> sublayers_;
    View* view_ = nullptr;
    std::vector<Entry> animations_;
    bool needsDisplay_ = true;
};

// Transactions: scopes that set how free-standing layers animate their
// changes. They nest; the innermost setting wins.
class Transaction {
public:
    Transaction();
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void setDisableActions(bool disable);
    void setAnimationDuration(double seconds);

    static bool disableActions();
    static double animationDuration();  // 0.25 outside any transaction
};

}  // namespace ui
