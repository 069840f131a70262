// Colours: red, green, blue and alpha from 0 to 1 in the device RGB space,
// and the named colours the screens use.
#pragma once

namespace ui {

struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    static Color rgb(double r, double g, double b, double a = 1) { return {r, g, b, a}; }
    // Components given from 0 to 255 (alpha still from 0 to 1).
    static Color rgb255(double r, double g, double b, double a = 1) { return {r / 255, g / 255, b / 255, a}; }
    static Color gray(double white, double a = 1) { return {white, white, white, a}; }
    // From hue, saturation and brightness, each from 0 to 1. A hue outside
    // that range is wrapped (only its fraction counts: 16.0 is red);
    // saturation and brightness are clamped.
    static Color hsb(double hue, double saturation, double brightness, double a = 1);

    static Color clear() { return {0, 0, 0, 0}; }
    static Color black() { return gray(0); }
    static Color white() { return gray(1); }
    static Color darkGray() { return gray(1.0 / 3); }
    static Color lightGray() { return gray(2.0 / 3); }
    static Color grayColor() { return gray(0.5); }
    static Color redColor() { return {1, 0, 0, 1}; }
    static Color greenColor() { return {0, 1, 0, 1}; }
    static Color blueColor() { return {0, 0, 1, 1}; }
    static Color yellowColor() { return {1, 1, 0, 1}; }
    static Color orangeColor() { return {1, 0.5, 0, 1}; }
    // The system palette (dark appearance values).
    static Color systemRed() { return rgb255(255, 69, 58); }
    static Color systemGreen() { return rgb255(48, 209, 88); }
    static Color systemBlue() { return rgb255(10, 132, 255); }
    static Color systemYellow() { return rgb255(255, 214, 10); }
    static Color systemGray() { return rgb255(142, 142, 147); }
    static Color label() { return white(); }
    static Color secondaryLabel() { return rgb255(235, 235, 245, 0.6); }
    static Color systemBackground() { return black(); }

    Color withAlpha(double a) const { return {red, green, blue, a}; }
    bool isClear() const { return alpha == 0; }

    friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace ui
