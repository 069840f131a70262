// Configuration of the rotation dial: limits of turning and of the visible
// arc, the rotation centre, numbering, orientation and colours.
#pragma once

#include <optional>
#include <variant>

#include "crop/crop_angle.h"
#include "platform/ui/color.h"
#include "platform/ui/geometry.h"

namespace quorin {

struct DialConfig {
    enum class Theme { dark, light };
    enum class Orientation { normal, right, left, upsideDown };

    // custom(point in the dial's space), or useDefault (the plate's centre).
    struct RotationCenterType {
        std::optional<ui::Point> custom;
        static RotationCenterType useDefault() { return {}; }
        static RotationCenterType customPoint(ui::Point p) { return {p}; }
    };
    // limit(angle), or noLimit.
    struct AnglehowLimitType {
        std::optional<CGAngle> limit;
        static AnglehowLimitType noLimit() { return {}; }
        static AnglehowLimitType limitTo(CGAngle angle) { return {angle}; }
    };
    struct RotationLimitType {
        std::optional<CGAngle> limit;
        static RotationLimitType noLimit() { return {}; }
        static RotationLimitType limitTo(CGAngle angle) { return {angle}; }
    };

    struct Config {
        double margin = 10;
        bool interactable = false;
        RotationLimitType rotationLimitType;
        AnglehowLimitType angleShowLimitType;
        RotationCenterType rotationCenterType;
        int numberShowSpan = 2;  // a number at every n-th 10° mark; below 1 reads as 1
        Orientation orientation = Orientation::normal;
        ui::Color backgroundColor = ui::Color::black();
        ui::Color bigScaleColor = ui::Color::lightGray();
        ui::Color smallScaleColor = ui::Color::lightGray();
        ui::Color indicatorColor = ui::Color::lightGray();
        ui::Color numberColor = ui::Color::lightGray();
        ui::Color centerAxisColor = ui::Color::lightGray();
        Theme theme = Theme::dark;
    };

    DialConfig() = delete;
};

}  // namespace quorin
