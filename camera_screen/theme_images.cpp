/*
 * Maps stored theme and aspect-ratio ids to image names and titles through fixed tables, and keeps
 * a process-wide store of images already drawn. The name from the theme lookup is what the image
 * function can then draw.
 */
#include "camera_screen/theme_images.h"

#include <map>
#include <mutex>
#include <utility>

#include "platform/ui/device.h"
#include "platform/ui/renderer.h"

namespace quorin {

std::string themeImageName(std::int64_t themeId, bool phone) {
    static const std::map<std::int64_t, std::pair<const char*, const char*>> themes = {
        {2, {"brownLeather", "brownLeatheriPad"}},
        {3, {"PurpleLeather", "PurpleLeatheriPad"}},
        {4, {"greenLeather", "greenLeatheriPad"}},
        {5, {"lgbtLeather", "lgbtLeatheriPad"}},
        {6, {"LeatherGraffiti1", "leatheriPadGraffiti1"}},
        {7, {"LeatherGraffiti2", "leatheriPadGraffiti2"}},
        {8, {"LeatherGraffiti3", "leatheriPadGraffiti3"}},
        {9, {"LeatherGraffiti4", "leatheriPadGraffiti4"}},
        {10, {"LeatherGraffiti5", "leatheriPadGraffiti5"}},
        {11, {"LeatherGraffiti6", "leatheriPadGraffiti6"}},
    };
    auto it = themes.find(themeId);
    // Ids without a row, such as 1 or 12, get the black leather.
    if (it == themes.end()) return phone ? "blackLeather" : "blackLeatheriPad";
    return phone ? it->second.first : it->second.second;
}

// Entries are keyed by name and scale, so another screen scale draws its own copy. The lock is
// held while drawing: a second caller waits and then finds the finished image. Entries are not
// removed.
std::optional<ui::Image> themeImage(const std::string& name) {
    static std::mutex mutex;
    static std::map<std::pair<std::string, double>, std::optional<ui::Image>> drawn;
    double scale = ui::Screen::main().scale();
    std::lock_guard lock(mutex);
    auto key = std::make_pair(name, scale);
    if (auto it = drawn.find(key); it != drawn.end()) return it->second;
    std::optional<ui::Image> image = ui::Image::named(name);
    if (image) {
        // If drawing fails, the named image itself is kept and returned.
        if (auto pixels = ui::rasterize(*image, scale)) image = ui::Image(std::move(*pixels));
    }
    // A name that has no image is stored too, as an empty result, so it is not looked up again.
    drawn[key] = image;
    return image;
}

AspectRatioLook aspectRatioFor(std::int64_t aspectRatioId) {
    static const std::map<std::int64_t, AspectRatioLook> ratios = {
        {0, {"1:1", "1_1Grid"}}, {1, {"3:2", "3_2Grid"}}, {2, {"5:3", "5_3Grid"}},  {3, {"4:3", ""}},
        {4, {"5:4", "5_4Grid"}}, {5, {"7:5", "5_7Grid"}}, {6, {"16:9", "9_16Grid"}},
    };
    auto it = ratios.find(aspectRatioId);
    return it == ratios.end() ? AspectRatioLook{"4:3", ""} : it->second;
}

}  // namespace quorin
