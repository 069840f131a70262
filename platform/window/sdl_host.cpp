#include "platform/window/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/dispatch/clock.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/console.h"
#include "platform/foundation/data.h"
#include "platform/imageio/image_encoding.h"
#include "platform/ui/device.h"
#include "platform/ui/renderer.h"
#include "platform/ui/window.h"
#include "platform/ui/window_display.h"
#include "platform/window/pointer_input.h"
#include "platform/window/script_player.h"

namespace window {

namespace {

constexpr double frameInterval = 1.0 / 60;

std::string sdlError() { return SDL_GetError(); }

std::optional<ui::HardwareButton> buttonForKey(SDL_Keycode key) {
    switch (key) {
        case SDLK_UP:
        case SDLK_PLUS:
        case SDLK_EQUALS:
        case SDLK_KP_PLUS:
        case SDLK_PAGEUP:
        case SDLK_VOLUMEUP: return ui::HardwareButton::volumeUp;
        case SDLK_DOWN:
        case SDLK_MINUS:
        case SDLK_KP_MINUS:
        case SDLK_PAGEDOWN:
        case SDLK_VOLUMEDOWN: return ui::HardwareButton::volumeDown;
        default: return std::nullopt;
    }
}

}  // namespace

struct SdlHost::State {
    SDL_Window* window = nullptr;
    WindowSettings settings;
    ui::Size points;  // the window's size in points
    double scale = 1;
    ui::WindowDisplay display;  // drawn again only when the key window changed
};

SdlHost::SdlHost(std::unique_ptr<State> state) : state_(std::move(state)) {}

SdlHost::~SdlHost() {
    if (state_->window) SDL_DestroyWindow(state_->window);
    SDL_Quit();
}

std::unique_ptr<SdlHost> SdlHost::open(WindowSettings settings) {
    // The picture is drawn in memory; the window's own pixel surface shows
    // it, with no GL context between (which a virtual display may lack).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        foundation::error("Cannot open a window: " + sdlError());
        return nullptr;
    }
    auto state = std::make_unique<State>();
    state->settings = settings;
    state->points = ui::Screen::main().bounds().size;
    if (settings.scale) {
        state->scale = *settings.scale;
    } else {
        // As large as the device's screen, unless the desktop is smaller.
        SDL_Rect usable;
        state->scale = 1;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
            state->scale = std::min({1.0, 0.95 * usable.w / state->points.width, 0.95 * usable.h / state->points.height});
        }
    }
    int w = std::max(1, int(std::lround(state->points.width * state->scale)));
    int h = std::max(1, int(std::lround(state->points.height * state->scale)));
    state->window = SDL_CreateWindow("Quorin", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, SDL_WINDOW_SHOWN);
    if (!state->window) {
        foundation::error("Cannot open a window: " + sdlError());
        SDL_Quit();
        return nullptr;
    }
    char line[128];
    std::snprintf(line, sizeof line, "Window: %g x %g points at %g pixels a point", state->points.width,
                  state->points.height, state->scale);
    foundation::debug(line);
    return std::unique_ptr<SdlHost>(new SdlHost(std::move(state)));
}

namespace {

// Draws the key window into the window's surface, over black, when
// something in it changed; otherwise the surface keeps the last picture.
bool present(SDL_Window* sdlWindow, ui::Size& points, double scale, ui::WindowDisplay& display) {
    ui::Window* key = ui::Application::shared().keyWindow();
    if (key && !(key->bounds().size == points) && key->bounds().width() > 0 && key->bounds().height() > 0) {
        // The interface turned: the window follows.
        points = key->bounds().size;
        SDL_SetWindowSize(sdlWindow, int(std::lround(points.width * scale)), int(std::lround(points.height * scale)));
        display.invalidate();
    }
    SDL_Surface* surface = SDL_GetWindowSurface(sdlWindow);
    if (!surface) return false;
    display.setScale(points.width > 0 ? surface->w / points.width : scale);
    if (key && !display.tick(*key)) return true;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    if (key) {
        imageio::Image picture = display.picture();
        if (picture) {
            // Read as XRGB: premultiplied colours over black are the colours themselves.
            SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
                const_cast<std::uint8_t*>(picture.row(0)), picture.pixelWidth(), picture.pixelHeight(), 32,
                int(picture.bytesPerRow()), SDL_PIXELFORMAT_RGB888);
            if (!source) return false;
            SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
            int blit = SDL_BlitSurface(source, nullptr, surface, nullptr);
            SDL_FreeSurface(source);
            if (blit != 0) return false;
        }
    }
    return SDL_UpdateWindowSurface(sdlWindow) == 0;
}

// What the window shows now; empty when its surface cannot be read.
imageio::Image shownPicture(SDL_Window* sdlWindow, double scale) {
    SDL_Surface* surface = SDL_GetWindowSurface(sdlWindow);
    if (!surface) return {};
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) return {};
    // The window is opaque whatever its surface's alpha bytes say.
    auto pixels = imageio::Bitmap::create(argb->w, argb->h);
    SDL_LockSurface(argb);
    for (int y = 0; pixels && y < argb->h; ++y) {
        std::uint8_t* row = pixels->row(y);
        std::memcpy(row, static_cast<const std::uint8_t*>(argb->pixels) + std::size_t(y) * argb->pitch,
                    std::size_t(argb->w) * 4);
        for (int x = 3; x < argb->w * 4; x += 4) row[x] = 255;
    }
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
    if (!pixels) return {};
    return imageio::Image(std::move(pixels), scale);
}

// What the window shows now, as a PNG in `folder`.
bool saveWindow(SDL_Window* sdlWindow, double scale, const std::filesystem::path& folder) {
    imageio::Image picture = shownPicture(sdlWindow, scale);
    if (!picture) return false;
    auto png = imageio::pngData(picture);
    std::filesystem::path file = folder / "window.png";
    if (!png || !foundation::writeFileAtomically(file, *png)) return false;
    foundation::info("Screenshot: " + file.string());
    return true;
}

}  // namespace

int SdlHost::playScript(ui::Application& application) {
    State& s = *state_;
    bool drawn = true;
    using Watch = std::chrono::steady_clock;
    Watch::time_point nextShow = Watch::now();
    auto show = [&] {
        Watch::time_point start = Watch::now();
        drawn = present(s.window, s.points, s.scale, s.display);
        // Showing a frame waits on the display server, which is slow on a
        // busy machine: the next frame waits until the play has run three
        // times as long, so that showing holds the play back by a quarter
        // at most (frames are left out, never the script's work).
        Watch::time_point end = Watch::now();
        nextShow = end + std::max<Watch::duration>(3 * (end - start), std::chrono::microseconds(16'667));
        return drawn;
    };
    ScriptStage stage;
    stage.frameInterval = frameInterval;
    stage.showFrame = [&] {
        // The script is the finger: the pointer and keys are not read, but
        // the window can still be closed.
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT || (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE)) return false;
            if (e.type == SDL_WINDOWEVENT) s.display.invalidate();
        }
        return Watch::now() < nextShow || show();
    };
    stage.shownPicture = [&] { return show() ? shownPicture(s.window, s.scale) : imageio::Image(); };
    ScriptPlayer player(*s.settings.script->clock, s.settings.screenshots.value_or("."), s.scale, std::move(stage));
    int status = player.playThenTerminate(application, s.settings.script->steps);
    if (!drawn) foundation::error("Cannot draw into the window: " + sdlError());
    return status;
}

int SdlHost::run(ui::Application& application) {
    State& s = *state_;
    if (s.settings.script) return playScript(application);
    PointerInput input([] { return ui::Application::shared().keyWindow(); });
    auto toPoints = [&](int x, int y) {
        int w = 1, h = 1;
        SDL_GetWindowSize(s.window, &w, &h);
        return ui::Point{x * s.points.width / std::max(1, w), y * s.points.height / std::max(1, h)};
    };
    auto handle = [&](const SDL_Event& e) {
        switch (e.type) {
            case SDL_QUIT: return true;
            case SDL_WINDOWEVENT:
                // Shown, uncovered or resized: the surface needs the picture again.
                s.display.invalidate();
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT) input.press(toPoints(e.button.x, e.button.y));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.state & SDL_BUTTON_LMASK) input.move(toPoints(e.motion.x, e.motion.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT) input.release(toPoints(e.button.x, e.button.y));
                break;
            case SDL_MOUSEWHEEL: {
                int x = 0, y = 0;
                SDL_GetMouseState(&x, &y);
                double flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
                // With Ctrl held the wheel pinches about the pointer.
                if (SDL_GetModState() & KMOD_CTRL)
                    input.pinchWheel(toPoints(x, y), flip * e.wheel.y, dispatch::now());
                else
                    input.wheel(toPoints(x, y), flip * e.wheel.x, flip * e.wheel.y, dispatch::now());
                break;
            }
            case SDL_KEYDOWN:
                if (e.key.keysym.sym == SDLK_ESCAPE) return true;
                if (auto button = buttonForKey(e.key.keysym.sym)) input.key(*button);
                // The bracket keys turn the phone a quarter left or right.
                if (e.key.keysym.sym == SDLK_LEFTBRACKET) input.turn(true);
                if (e.key.keysym.sym == SDLK_RIGHTBRACKET) input.turn(false);
                break;
            default: break;
        }
        return false;
    };

    int frames = 0;
    bool quit = false;
    double nextFrame = 0;
    while (!quit) {
        double wait = std::clamp(nextFrame - dispatch::now(), 0.0, frameInterval);
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, int(wait * 1000))) {
            quit = handle(e);
            while (!quit && SDL_PollEvent(&e)) quit = handle(e);
        }
        dispatch::drainMain();
        double now = dispatch::now();
        input.tick(now);
        if (now >= nextFrame) {
            if (!present(s.window, s.points, s.scale, s.display)) {
                foundation::error("Cannot draw into the window: " + sdlError());
                application.terminate();
                return 1;
            }
            nextFrame = now + frameInterval;
            if (s.settings.frames && ++frames >= *s.settings.frames) quit = true;
        }
    }
    int status = 0;
    if (s.settings.screenshots && !saveWindow(s.window, s.scale, *s.settings.screenshots)) {
        foundation::error("Cannot save the window's screenshot in " + s.settings.screenshots->string());
        status = 1;
    }
    application.terminate();
    dispatch::drainMain();
    return status;
}

}  // namespace window
