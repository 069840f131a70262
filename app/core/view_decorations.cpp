/*
 * Reads and writes the decorations of a view's layer and ties them to the string keys nibs use. A
 * key is a pair of closures: the setter checks the type held by the attribute value and reports
 * whether it took it, and the getter wraps the current value. Small helpers build these pairs from
 * plain function pointers or a member pointer, so a nib key and a direct call go through the same
 * setter. The keys are put in place when registerViewHelpers runs, not when the program loads.
 */
#include "app/core/view_decorations.h"

#include <mutex>

#include "app/core/list_cell_palette.h"
#include "app/core/padding_label.h"
#include "app/core/view_helpers.h"
#include "platform/ui/runtime_attributes.h"
#include "platform/ui/view_controller.h"

namespace quorin {

// Overwrites whatever masking the layer had: a radius of 8 clips content to the bounds, while 0
// turns clipping off even if other code had turned it on.
void setCornerRadius(ui::View& view, double radius) {
    view.layer().setCornerRadius(radius);
    view.layer().setMasksToBounds(radius > 0);
}

double cornerRadius(const ui::View& view) { return view.layer().cornerRadius(); }

void setBorderWidth(ui::View& view, double width) { view.layer().setBorderWidth(width); }
double borderWidth(const ui::View& view) { return view.layer().borderWidth(); }
void setBorderColor(ui::View& view, std::optional<ui::Color> color) { view.layer().setBorderColor(color); }
std::optional<ui::Color> borderColor(const ui::View& view) { return view.layer().borderColor(); }
void setShadowRadius(ui::View& view, double radius) { view.layer().setShadowRadius(radius); }
double shadowRadius(const ui::View& view) { return view.layer().shadowRadius(); }
void setShadowOffset(ui::View& view, ui::Size offset) { view.layer().setShadowOffset(offset); }
ui::Size shadowOffset(const ui::View& view) { return view.layer().shadowOffset(); }
void setShadowColor(ui::View& view, std::optional<ui::Color> color) { view.layer().setShadowColor(color); }
std::optional<ui::Color> shadowColor(const ui::View& view) { return view.layer().shadowColor(); }
void setShadowOpacity(ui::View& view, float opacity) { view.layer().setShadowOpacity(opacity); }
float shadowOpacity(const ui::View& view) { return view.layer().shadowOpacity(); }

// The list palette lives with the list cells; these are its names here.
const ui::Color& cellGreenColor() { return selectedCellColor(); }
const ui::Color& cellRedColor() { return unselectedCellColor(); }
const ui::Color& cellGreyColor() { return unselectedCellGrayColor(); }

namespace {

using ui::AttributeValue;
using ui::RuntimeAttributes;

// Three outcomes: a colour gives that colour with ok true; an empty value gives none with ok true,
// meaning the colour is to be cleared; anything else, such as a number, gives none with ok false.
// None alone is ambiguous, so callers must look at ok.
std::optional<ui::Color> colorOf(const AttributeValue& v, bool& ok) {
    ok = true;
    if (auto* c = std::get_if<ui::Color>(&v)) return *c;
    ok = std::holds_alternative<std::monostate>(v);
    return std::nullopt;
}

// The way back for getters: no colour becomes a default-made value, so a colour key still answers
// with a value when no colour is set.
AttributeValue colorValue(const std::optional<ui::Color>& c) { return c ? AttributeValue(*c) : AttributeValue(); }

// Takes plain function pointers, so a lambda passed here must capture nothing. A value that is not
// a double leaves the view untouched and the setter answers false.
void numberKey(const char* key, void (*set)(ui::View&, double), double (*get)(const ui::View&)) {
    RuntimeAttributes::registerFor<ui::View>(
        key,
        [set](ui::View& v, const AttributeValue& value) {
            auto* n = std::get_if<double>(&value);
            if (n) set(v, *n);
            return n != nullptr;
        },
        [get](const ui::View& v) -> std::optional<AttributeValue> { return get(v); });
}

// An empty value is accepted here, unlike in numberKey, and reaches the setter as none, which
// clears the colour.
void colorKey(const char* key, void (*set)(ui::View&, std::optional<ui::Color>),
              std::optional<ui::Color> (*get)(const ui::View&)) {
    RuntimeAttributes::registerFor<ui::View>(
        key,
        [set](ui::View& v, const AttributeValue& value) {
            bool ok;
            auto color = colorOf(value, ok);
            if (ok) set(v, color);
            return ok;
        },
        [get](const ui::View& v) -> std::optional<AttributeValue> { return colorValue(get(v)); });
}

// The member pointer lets one helper serve all four insets. Writing goes through setInset rather
// than straight to the field; reading takes the field itself. The key is registered for
// PaddingLabel, not for views in general.
void insetKey(const char* key, double PaddingLabel::*field) {
    RuntimeAttributes::registerFor<PaddingLabel>(
        key,
        [field](PaddingLabel& label, const AttributeValue& value) {
            auto* n = std::get_if<double>(&value);
            if (n) label.setInset(field, *n);
            return n != nullptr;
        },
        [field](const PaddingLabel& label) -> std::optional<AttributeValue> { return label.*field; });
}

}  // namespace

void registerViewHelpers() {
    // Callers that arrive at the same time wait until the first has registered everything, so no
    // caller returns with half the keys in place.
    static std::once_flag once;
    std::call_once(once, [] {
        numberKey("CornerRadius", setCornerRadius, cornerRadius);
        // Both corner keys share one stored radius: setting "CornerRadius" to 4 and then
        // "CornerWidth" to 8 leaves 8, and either key reads back 8.
        numberKey("CornerWidth", setCornerWidth, cornerRadius);
        numberKey("borderWidth", setBorderWidth, borderWidth);
        numberKey("shadowRadius", setShadowRadius, shadowRadius);
        // Opacity is a float while numberKey works in doubles, hence the two converting lambdas.
        numberKey("shadowOpacity", [](ui::View& v, double o) { setShadowOpacity(v, float(o)); },
                  [](const ui::View& v) { return double(shadowOpacity(v)); });
        colorKey("borderColor", setBorderColor, borderColor);
        colorKey("shadowColor", setShadowColor, shadowColor);
        // Written out in full because its value is a size, which neither the number nor the colour
        // helper accepts.
        RuntimeAttributes::registerFor<ui::View>(
            "shadowOffset",
            [](ui::View& v, const AttributeValue& value) {
                auto* s = std::get_if<ui::Size>(&value);
                if (s) setShadowOffset(v, *s);
                return s != nullptr;
            },
            [](const ui::View& v) -> std::optional<AttributeValue> { return shadowOffset(v); });
        insetKey("topInset", &PaddingLabel::topInset);
        insetKey("bottomInset", &PaddingLabel::bottomInset);
        insetKey("leftInset", &PaddingLabel::leftInset);
        insetKey("rightInset", &PaddingLabel::rightInset);
        ui::registerAction<ui::ViewController>("dismissKeyboard",
                                               [](ui::ViewController& screen, ui::Object*) { dismissKeyboard(screen); });
    });
}

}  // namespace quorin
