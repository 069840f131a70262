// Configuration of the crop component: which mask shape, which ratio
// entries, whether one ratio is forced, whether the dial shows, how the
// toolbar looks, and a transformation to replay. Plain values, copied by
// each screen.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/imageio/image.h"
#include "platform/ui/geometry.h"

namespace quorin {

// One crop placement as plain numbers; the defaults mean no shift, no turn and zoom 1. Equality is
// exact on every member, doubles included, so placements reached by different arithmetic can
// compare unequal.
struct CropTransformationInfo {
    ui::Point offset;
    double rotation = 0;  // radians
    double scale = 1;
    bool manualZoomed = false;
    ui::Rect maskFrame;
    friend bool operator==(const CropTransformationInfo&, const CropTransformationInfo&) = default;
};

// Either nothing to replay or one placement to replay. The variant keeps the numbers inside the
// alternative they belong to, so a reader must check which one is held before taking them.
struct PresetTransformationType {
    struct PresetInfo {
        CropTransformationInfo info;
        friend bool operator==(const PresetInfo&, const PresetInfo&) = default;
    };
    struct None {
        friend bool operator==(const None&, const None&) = default;
    };
    // None stands first, so a default-built value holds None.
    std::variant<None, PresetInfo> value;
    static PresetTransformationType none() { return {None{}}; }
    static PresetTransformationType presetInfo(CropTransformationInfo info) { return {PresetInfo{info}}; }
    friend bool operator==(const PresetTransformationType&, const PresetTransformationType&) = default;
};

// Either one forced ratio or a free choice among several. The ratio exists only in the forced
// case, so no special number is needed to mean "not forced".
struct PresetFixedRatioType {
    struct AlwaysUsingOnePresetFixedRatio {
        double ratio;  // width / height
        friend bool operator==(const AlwaysUsingOnePresetFixedRatio&, const AlwaysUsingOnePresetFixedRatio&) = default;
    };
    struct CanUseMultiplePresetFixedRatio {
        friend bool operator==(const CanUseMultiplePresetFixedRatio&, const CanUseMultiplePresetFixedRatio&) = default;
    };
    // The free choice stands first and is therefore the default-built state.
    std::variant<CanUseMultiplePresetFixedRatio, AlwaysUsingOnePresetFixedRatio> value;
    static PresetFixedRatioType alwaysUsingOnePresetFixedRatio(double ratio) { return {AlwaysUsingOnePresetFixedRatio{ratio}}; }
    static PresetFixedRatioType canUseMultiplePresetFixedRatio() { return {CanUseMultiplePresetFixedRatio{}}; }
    friend bool operator==(const PresetFixedRatioType&, const PresetFixedRatioType&) = default;
};

// The outline of the crop mask. Only the alternatives with parameters carry data, and two shapes
// are equal when they hold the same alternative with the same parameters.
struct CropShapeType {
    struct Ellipse {
        bool maskOnly = false;
        friend bool operator==(const Ellipse&, const Ellipse&) = default;
    };
    struct RoundedRect {
        // Being relative, the radius follows the box: 0.1 means 20 on a 300 by 200 box and 10 on a
        // 150 by 100 one.
        double radiusToShortSide = 0;  // corner radius ÷ shorter side
        bool maskOnly = false;
        friend bool operator==(const RoundedRect&, const RoundedRect&) = default;
    };
    struct Rect {
        friend bool operator==(const Rect&, const Rect&) = default;
    };
    std::variant<Rect, Ellipse, RoundedRect> value;
    static CropShapeType rect() { return {Rect{}}; }
    static CropShapeType ellipse(bool maskOnly) { return {Ellipse{maskOnly}}; }
    static CropShapeType roundedRect(double radiusToShortSide, bool maskOnly) { return {RoundedRect{radiusToShortSide, maskOnly}}; }
    friend bool operator==(const CropShapeType&, const CropShapeType&) = default;
};

// Flags of the ratio sheet's groups, in a signed 64-bit raw value.
struct RatioOptions {
    // Each group is one bit, and the set operations below are plain bit operations on this value.
    std::int64_t rawValue = 0;

    constexpr RatioOptions() = default;
    constexpr explicit RatioOptions(std::int64_t raw) : rawValue(raw) {}
    // Folds the list with OR, starting from the member's default of 0: {original(), presets()}
    // gives 1 | 4 = 5. Repeated flags change nothing.
    constexpr RatioOptions(std::initializer_list<RatioOptions> options) {
        for (auto o : options) rawValue |= o.rawValue;
    }
    static constexpr RatioOptions original() { return RatioOptions(1); }
    static constexpr RatioOptions square() { return RatioOptions(2); }
    static constexpr RatioOptions presets() { return RatioOptions(4); }
    static constexpr RatioOptions custom() { return RatioOptions(8); }
    // 15 is 1 + 2 + 4 + 8, the four flags above. A new flag would take the next free bit, 16, and
    // this value would have to grow to 31 with it.
    static constexpr RatioOptions all() { return RatioOptions(15); }

    constexpr RatioOptions unionWith(RatioOptions o) const { return RatioOptions(rawValue | o.rawValue); }
    constexpr RatioOptions intersection(RatioOptions o) const { return RatioOptions(rawValue & o.rawValue); }
    // Keeps the flags that are in exactly one of the two sets: 5 ^ 6 = 3.
    constexpr RatioOptions symmetricDifference(RatioOptions o) const { return RatioOptions(rawValue ^ o.rawValue); }
    // Clears only the bits set in the argument: 15 without 4 is 11. Flags that were not set stay
    // unset.
    constexpr RatioOptions subtracting(RatioOptions o) const { return RatioOptions(rawValue & ~o.rawValue); }
    constexpr void insert(RatioOptions o) { rawValue |= o.rawValue; }
    constexpr void remove(RatioOptions o) { rawValue &= ~o.rawValue; }
    // Adds flags just as insert does; it does not replace the set.
    constexpr void update(RatioOptions o) { rawValue |= o.rawValue; }
    // True only when every flag of the argument is present: 5 contains 4 but not 6, since bit 2 is
    // missing. An empty argument is contained in every set.
    constexpr bool contains(RatioOptions o) const { return (rawValue & o.rawValue) == o.rawValue; }
    constexpr bool isSubset(RatioOptions o) const { return (rawValue & ~o.rawValue) == 0; }
    constexpr bool isSuperset(RatioOptions o) const { return o.isSubset(*this); }
    // An empty set shares no flag with any set, so it is disjoint even from itself.
    constexpr bool isDisjoint(RatioOptions o) const { return (rawValue & o.rawValue) == 0; }
    constexpr bool isEmpty() const { return rawValue == 0; }
    friend constexpr bool operator==(RatioOptions, RatioOptions) = default;
};

// One fixed ratio in its landscape (H) and upright (V) forms.
struct RatioItem {
    // Each name belongs to the ratio of the same letter. In the entries built by
    // customRatioEntries() the two ratios are reciprocals of each other.
    std::string nameH;
    double ratioH = 0;
    std::string nameV;
    double ratioV = 0;
    friend bool operator==(const RatioItem&, const RatioItem&) = default;
};

enum class CropToolbarMode { normal = 0, simple = 1 };
enum class CropViewControllerMode { normal = 0, customizable = 1 };

// Toolbar sizes and switches. They take part in the comparison of a whole Config, so one changed
// size makes two configurations unequal.
struct CropToolbarConfig {
    double optionButtonFontSize = 14;
    double optionButtonFontSizeForPad = 20;
    double cropToolbarHeightForVertialOrientation = 44;
    double cropToolbarWidthForHorizontalOrientation = 80;
    CropToolbarMode mode = CropToolbarMode::normal;
    bool includeFixedRatioSettingButton = true;
    friend bool operator==(const CropToolbarConfig&, const CropToolbarConfig&) = default;
};

// The numbers are kept as given and not reduced: 4 by 2 and 2 by 1 give the same ratio but are
// unequal and get different names.
struct CustomRatio {
    int width = 0;
    int height = 0;
    friend bool operator==(const CustomRatio&, const CustomRatio&) = default;
};

// Built without arguments it means a rectangular mask, every ratio group, no forced ratio, a
// visible dial and nothing to replay.
struct Config {
    PresetTransformationType presetTransformationType = PresetTransformationType::none();
    CropShapeType cropShapeType = CropShapeType::rect();
    RatioOptions ratioOptions = RatioOptions::all();
    PresetFixedRatioType presetFixedRatioType = PresetFixedRatioType::canUseMultiplePresetFixedRatio();
    bool showRotationDial = true;
    CropToolbarConfig cropToolbarConfig;
    // Independent of ratioOptions: adding a ratio does not set the custom() flag, and clearing
    // that flag leaves this list as it is. Duplicates are kept.
    std::vector<CustomRatio> customRatios;  // landscape form

    // Stores the numbers in the order given, so (16, 9) here and (9, 16) through the vertical form
    // below both end as {16, 9}.
    void addHorizontalCustomRatio(int width, int height) { customRatios.push_back({width, height}); }
    // Given upright; stored in landscape form (the numbers swapped).
    void addVerticalCustomRatio(int width, int height) { customRatios.push_back({height, width}); }
    // "w:h" with w / h and "h:w" with h / w, in list order.
    std::vector<RatioItem> customRatioEntries() const;

    // The custom ratios are compared in list order, so the same ratios added in another order make
    // the configurations unequal.
    friend bool operator==(const Config&, const Config&) = default;
};

// The two screen factories; the crop screens define them. The player
// layer shows the movie and carries the player the screen drives.
class CropViewController;
// Forward declarations are enough here, because the factories mention these classes only through
// shared_ptr.
class PlayerLayer;
class CropVideoViewController;
class CropToolbarProtocol;
// The configuration is passed by value, so changes the caller makes to its own copy afterwards do
// not reach the screen. The toolbar is shared with the caller.
std::shared_ptr<CropViewController> makeCropViewController(const imageio::Image& image, Config config,
                                                           std::shared_ptr<CropToolbarProtocol> cropToolbar,
                                                           CropViewControllerMode mode = CropViewControllerMode::normal);
// Takes a path to the movie instead of a decoded image, and unlike the image factory has no mode
// parameter.
std::shared_ptr<CropVideoViewController> makeCropVideoViewController(const std::filesystem::path& videoURL,
                                                                     std::shared_ptr<PlayerLayer> playerLayer,
                                                                     Config config,
                                                                     std::shared_ptr<CropToolbarProtocol> cropToolbar);

}  // namespace quorin
