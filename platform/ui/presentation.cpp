/*
 * Computes a layer's visible values at a given time without changing the layer. For each key path,
 * presentation asks animatedValue, which turns time into progress through animationProgress and
 * blends the end values with interpolate. Results replace the copied model values in a fixed
 * order, since the partial keys for position and transform edit what the whole-value keys have
 * just set. Nothing is kept between calls, so the same layer state and time give the same result.
 */
#include "platform/ui/presentation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ui {

namespace {

// y of a cubic Bezier timing curve through (0,0), (x1,y1), (x2,y2), (1,1) at x.
double bezierTiming(double x1, double y1, double x2, double y2, double x) {
    // One coordinate of the curve at parameter t; the end points 0 and 1 are built in, so only the
    // two control values are passed.
    auto curve = [](double p1, double p2, double t) {
        double u = 1 - t;
        return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
    };
    // The curve gives x and y in terms of t, so t is first found by bisection on x. This needs x
    // to rise with t, which holds while x1 and x2 lie in 0 to 1. Forty halvings narrow t to about
    // 1e-12.
    double lo = 0, hi = 1, t = x;
    for (int i = 0; i < 40; ++i) {
        t = (lo + hi) / 2;
        if (curve(x1, x2, t) < x) lo = t;
        else hi = t;
    }
    return curve(y1, y2, t);
}

double timed(TimingFunction timing, double x) {
    switch (timing) {
        case TimingFunction::linear: return x;
        case TimingFunction::easeIn: return bezierTiming(0.42, 0, 1, 1, x);
        case TimingFunction::easeOut: return bezierTiming(0, 0, 0.58, 1, x);
        case TimingFunction::easeInEaseOut: return bezierTiming(0.42, 0, 0.58, 1, x);
        case TimingFunction::defaultTiming: return bezierTiming(0.25, 0.1, 0.25, 1, x);
    }
    return x;
}

// A damped spring that settles within the animation's duration.
double springTiming(const SpringParameters& spring, double x) {
    // The lower bound keeps the division by zeta finite; the upper one keeps the square root below
    // real.
    double zeta = std::clamp(spring.damping, 0.05, 1.0);
    double omega = std::log(1000.0) / zeta;  // amplitude down to 1/1000 at the end
    double decay = std::exp(-zeta * omega * x);
    // At critical damping wd would be 0 and the general formula would divide by it, so the limit
    // form is used from just below 1.
    if (zeta >= 0.999) return 1 - (1 + omega * x) * decay;
    double wd = omega * std::sqrt(1 - zeta * zeta);
    return 1 - decay * (std::cos(wd * x) + zeta * omega / wd * std::sin(wd * x));
}

struct Parts {
    double tx, ty, angle, sx, sy;
};

// Splits a transform into translation, rotation and scale; skew is not kept. A mirrored transform
// comes out with a negative sy, because the determinant carries the sign. For a=0, b=2, c=-3, d=0
// the result is sx 2, a quarter turn, and sy 6 / 2 = 3.
Parts decompose(const AffineTransform& t) {
    double sx = std::hypot(t.a, t.b);
    double angle = std::atan2(t.b, t.a);
    double sy = sx > 0 ? t.determinant() / sx : std::hypot(t.c, t.d);
    return {t.tx, t.ty, angle, sx, sy};
}

// Scales first, then rotates, which is the order decompose assumes. The translation is written in
// afterwards so that neither step changes it.
AffineTransform compose(const Parts& p) {
    AffineTransform t = AffineTransform::scale(p.sx, p.sy).concatenating(AffineTransform::rotation(p.angle));
    t.tx = p.tx;
    t.ty = p.ty;
    return t;
}

double lerp(double a, double b, double t) { return a + (b - a) * t; }

template <class T>
std::optional<T> valueAs(const std::optional<AnimationValue>& v) {
    if (!v) return std::nullopt;
    if (const T* x = std::get_if<T>(&*v)) return *x;
    return std::nullopt;
}

}  // namespace

// Before the start this gives 0, and a zero duration jumps to 1 once begun. With beginTime 10,
// duration 2 and autoreverses, time 13.5 is 1.75 cycles in: cycle 1 runs backwards, so the
// fraction 0.75 becomes 0.25, provided the animation is still active.
double animationProgress(const Animation& a, double time) {
    double local = time - a.beginTime;
    if (local <= 0 || a.duration <= 0) return local <= 0 ? 0 : 1;
    double active = a.activeDuration();
    double cycles, fraction;
    if (local >= active) {
        // Held at the end: a reversed last cycle ends at the start.
        double total = active / a.duration;
        bool reversed = a.autoreverses && (static_cast<long long>(std::round(total)) % 2 == 0);
        fraction = reversed ? 0 : 1;
    } else {
        double progress = local / a.duration;
        cycles = std::floor(progress);
        fraction = progress - cycles;
        if (a.autoreverses && static_cast<long long>(cycles) % 2 == 1) fraction = 1 - fraction;
    }
    // The curve is applied after the reversal, so the way back retraces the way out.
    return a.spring ? springTiming(*a.spring, fraction) : timed(a.timing, fraction);
}

AnimationValue interpolate(const AnimationValue& from, const AnimationValue& to, double t) {
    // An absent colour fades from or to the clear version of the other.
    if (std::holds_alternative<std::monostate>(from) && std::holds_alternative<Color>(to))
        return interpolate(std::get<Color>(to).withAlpha(0), to, t);
    if (std::holds_alternative<Color>(from) && std::holds_alternative<std::monostate>(to))
        return interpolate(from, std::get<Color>(from).withAlpha(0), t);
    // Past this check both values hold the same kind, so the std::get calls on the target below
    // cannot throw.
    if (from.index() != to.index()) return to;
    if (auto* f = std::get_if<double>(&from)) return lerp(*f, std::get<double>(to), t);
    if (auto* f = std::get_if<Point>(&from)) {
        Point b = std::get<Point>(to);
        return Point{lerp(f->x, b.x, t), lerp(f->y, b.y, t)};
    }
    if (auto* f = std::get_if<Size>(&from)) {
        Size b = std::get<Size>(to);
        return Size{lerp(f->width, b.width, t), lerp(f->height, b.height, t)};
    }
    if (auto* f = std::get_if<Rect>(&from)) {
        Rect b = std::get<Rect>(to);
        return Rect{lerp(f->x(), b.x(), t), lerp(f->y(), b.y(), t), lerp(f->width(), b.width(), t),
                    lerp(f->height(), b.height(), t)};
    }
    if (auto* f = std::get_if<Color>(&from)) {
        Color b = std::get<Color>(to);
        return Color{lerp(f->red, b.red, t), lerp(f->green, b.green, t), lerp(f->blue, b.blue, t),
                     lerp(f->alpha, b.alpha, t)};
    }
    if (auto* f = std::get_if<AffineTransform>(&from)) {
        Parts a = decompose(*f), b = decompose(std::get<AffineTransform>(to));
        // From 170 to -170 degrees the difference is -340; adding a full turn makes it 20, so the
        // layer does not spin almost all the way round.
        double turn = b.angle - a.angle;  // the short way round
        constexpr double pi = std::numbers::pi;
        if (turn > pi) turn -= 2 * pi;
        if (turn < -pi) turn += 2 * pi;
        return compose({lerp(a.tx, b.tx, t), lerp(a.ty, b.ty, t), a.angle + turn * t, lerp(a.sx, b.sx, t),
                        lerp(a.sy, b.sy, t)});
    }
    // A bool has no middle: it keeps the old value until progress reaches 1.
    if (std::holds_alternative<bool>(from)) return t >= 1 ? to : from;
    return to;
}

// Later keys overwrite earlier ones rather than adding to them. An animation that has not begun
// still supplies its from value, and a finished one its end value, for as long as it stays on the
// layer.
std::optional<AnimationValue> animatedValue(const Layer& layer, const std::string& keyPath, double time) {
    std::optional<AnimationValue> value;
    for (const std::string& key : layer.animationKeys()) {
        const Animation* a = layer.animation(key);
        if (!a || a->keyPath != keyPath) continue;
        if (std::holds_alternative<std::monostate>(a->toValue)) continue;
        double p = animationProgress(*a, time);
        AnimationValue v = interpolate(a->fromValue, a->toValue, p);
        if (a->cumulative && time > a->beginTime && a->duration > 0) {
            // Each finished cycle adds one step to a scalar.
            auto* step = std::get_if<double>(&a->toValue);
            auto* start = std::get_if<double>(&a->fromValue);
            auto* now = std::get_if<double>(&v);
            if (step && start && now) {
                // From 0 to 10 with duration 1, time 2.5 gives 5 within the cycle plus 2 finished
                // cycles of 10, so 25.
                double cycles = std::floor(std::min(time - a->beginTime, a->activeDuration()) / a->duration);
                // At the end the progress is already held on the last cycle, so that cycle must
                // not be counted again: three cycles from 0 to 10 end at 10 + 2 * 10 = 30.
                if (time - a->beginTime >= a->activeDuration()) cycles = std::max(0.0, cycles - 1);
                *now += (*step - *start) * (a->autoreverses ? std::floor(cycles / 2) : cycles);
            }
        }
        value = v;
    }
    return value;
}

AffineTransform Presentation::transformToParent() const {
    // The anchor point is a fraction of the bounds. It is moved to the origin so the transform
    // turns and scales about it, then placed at position: a 100 by 50 layer anchored at (0.5, 0.5)
    // pivots on (50, 25).
    double ax = bounds.origin.x + anchorPoint.x * bounds.size.width;
    double ay = bounds.origin.y + anchorPoint.y * bounds.size.height;
    return AffineTransform::translation(-ax, -ay)
        .concatenating(transform)
        .concatenating(AffineTransform::translation(position.x, position.y));
}

Presentation presentation(const Layer& layer, double time) {
    Presentation p;
    p.bounds = layer.bounds();
    p.position = layer.position();
    p.anchorPoint = layer.anchorPoint();
    p.transform = layer.transform();
    p.opacity = layer.opacity();
    p.backgroundColor = layer.backgroundColor();
    p.cornerRadius = layer.cornerRadius();
    p.borderWidth = layer.borderWidth();
    p.borderColor = layer.borderColor();
    p.shadowColor = layer.shadowColor();
    p.shadowOpacity = layer.shadowOpacity();
    p.shadowOffset = layer.shadowOffset();
    p.shadowRadius = layer.shadowRadius();
    if (layer.animationKeys().empty()) return p;

    auto get = [&](const char* key) { return animatedValue(layer, key, time); };
    if (auto v = valueAs<Rect>(get("bounds"))) p.bounds = *v;
    if (auto v = valueAs<Point>(get("position"))) p.position = *v;
    // The single-axis keys come after "position", so they replace just their own coordinate of it.
    if (auto v = valueAs<double>(get("position.x"))) p.position.x = *v;
    if (auto v = valueAs<double>(get("position.y"))) p.position.y = *v;
    if (auto v = valueAs<AffineTransform>(get("transform"))) p.transform = *v;
    for (const char* key : {"transform.rotation", "transform.rotation.z"}) {
        if (auto v = valueAs<double>(get(key))) {
            // Only the angle is replaced, so scale and translation from the model or from a
            // "transform" animation survive. If both rotation keys are animated, the second wins.
            Parts parts = decompose(p.transform);
            parts.angle = *v;
            p.transform = compose(parts);
        }
    }
    if (auto v = valueAs<double>(get("transform.scale"))) {
        Parts parts = decompose(p.transform);
        // Sets both axes to the same factor, replacing any uneven scale or mirroring.
        parts.sx = parts.sy = *v;
        p.transform = compose(parts);
    }
    // A spring can carry the value past its target, so opacity is brought back into 0 to 1.
    if (auto v = valueAs<double>(get("opacity"))) p.opacity = float(std::clamp(*v, 0.0, 1.0));
    if (auto v = get("backgroundColor")) {
        if (auto c = valueAs<Color>(v)) p.backgroundColor = *c;
    }
    if (auto v = valueAs<double>(get("cornerRadius"))) p.cornerRadius = *v;
    if (auto v = valueAs<double>(get("borderWidth"))) p.borderWidth = *v;
    if (auto v = valueAs<Color>(get("borderColor"))) p.borderColor = *v;
    if (auto v = valueAs<Color>(get("shadowColor"))) p.shadowColor = *v;
    if (auto v = valueAs<double>(get("shadowOpacity"))) p.shadowOpacity = float(std::clamp(*v, 0.0, 1.0));
    if (auto v = valueAs<Size>(get("shadowOffset"))) p.shadowOffset = *v;
    if (auto v = valueAs<double>(get("shadowRadius"))) p.shadowRadius = *v;
    return p;
}

}  // namespace ui
