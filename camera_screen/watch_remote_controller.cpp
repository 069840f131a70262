#include "camera_screen/watch_remote_controller.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <string>

#include "app/core/camera_codes.h"
#include "app/core/default_settings.h"
#include "app/core/main_settings.h"
#include "camera_screen/exposure_panel_controller.h"
#include "camera_screen/main_view.h"
#include "camera_screen/nd_exposure_controller.h"
#include "camera_screen/shutter_controller.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/console.h"

namespace quorin {

namespace {

namespace S = MainSettings;

bool inNDPhotoMode() { return S::defaultSettings.quorinModeTag.get() == ndPhotoMode; }

// A key's value as the protocol reads it.
enum class WatchValueKind { integer, number, boolean };

struct WatchValue {
    std::int64_t integer = 0;
    float number = 0;
    bool flag = false;
};

// The value when it has the key's kind. Integers must fit an int, numbers
// are integers or finite reals within the float range, Booleans only
// Booleans; anything else (text, containers, data, NaN, 1e300) is skipped.
std::optional<WatchValue> readWatchValue(const foundation::PlistValue& value, WatchValueKind kind) {
    WatchValue read;
    switch (kind) {
        case WatchValueKind::integer: {
            const auto* i = value.get<std::int64_t>();
            if (!i || *i < INT_MIN || *i > INT_MAX) return std::nullopt;
            read.integer = *i;
            return read;
        }
        case WatchValueKind::number: {
            if (const auto* i = value.get<std::int64_t>()) {
                read.number = static_cast<float>(*i);
                return read;
            }
            const auto* d = value.get<double>();
            if (!d || !std::isfinite(*d) || std::fabs(*d) > FLT_MAX) return std::nullopt;
            read.number = static_cast<float>(*d);
            return read;
        }
        case WatchValueKind::boolean: {
            const auto* b = value.get<bool>();
            if (!b) return std::nullopt;
            read.flag = *b;
            return read;
        }
    }
    return std::nullopt;
}

std::string numberText(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

void sendGhostModeOn(MainView& screen) { screen.watchRemote().send({{"ghostModeOn", true}}); }

// The exposure panel's ruler each crown key turns.
enum class CrownRuler { exposure, shutterSpeed, iso, kelvin };

// Moves `ruler` to the entry exactly equal to `value` and answers it as the
// user's choice there; a value that is no entry changes nothing.
template <class Answer>
void turnRuler(RulerList* ruler, float value, Answer answer) {
    if (!ruler || std::find(ruler->valuesArray.begin(), ruler->valuesArray.end(), value) == ruler->valuesArray.end())
        return;
    ruler->selectDirectly(value, false);
    answer(value);
}

// A crown value goes to its own tool's ruler, and only while the panel shows
// that ruler: a hidden ruler's value would change the camera behind what the
// screen shows (a shutter value taken as an exposure bias, dropping the
// custom exposure the shutter ruler shows).
void offerCrownValue(MainView& screen, const char* name, CrownRuler target, float value) {
    foundation::debug(std::string("Crown ") + name + ": " + numberText(value));
    auto* panel = screen.exposurePanel.get();
    if (!panel) return;
    using M = selectedExposureMenuType;
    const M shown = panel->selectMenuType;
    switch (target) {
        case CrownRuler::exposure:
            if (shown == M::exposure)
                turnRuler(panel->selectionList.get(), value, [panel](float v) { panel->didSelectExposureListValue(v); });
            break;
        case CrownRuler::shutterSpeed:
            if (shown == M::shutterSpeed)
                turnRuler(panel->shutterSpeedPanelList.get(), value,
                          [panel](float v) { panel->didSelectShutterSpeedValue(v); });
            break;
        case CrownRuler::iso:
            if (shown == M::iso)
                turnRuler(panel->isoPanelList.get(), value, [panel](float v) { panel->didSelectISOValue(v); });
            break;
        case CrownRuler::kelvin:
            if (shown == M::whiteBalance && panel->isCustomWBOn)
                turnRuler(panel->wbRulerList.get(), value, [panel](float v) { panel->didselectWBValue(v); });
            break;
    }
}

// A tool of the exposure panel chosen as its button does (its icon lit, its
// ruler the one shown, the camera set for it), but without the tool's help
// card: nobody is at the phone to close it.
void chooseExposureTool(MainView& screen, ExposurePanelEvent tool) {
    if (!screen.exposurePanel) return;
    screen.exposurePanelController().handleExposurePanelEvent(tool, false);
    screen.exposurePanel->showControl(tool);
}

// As a tap on the panel's preset strip: the strip's mark and the button's
// image follow the preset the watch chose.
void selectWhiteBalance(MainView& screen, WbType preset) {
    if (screen.exposurePanel) screen.exposurePanel->didSelectWhiteBalancePreset(static_cast<int>(preset));
    else screen.exposurePanelController().didSelectWhiteBalanceMode(preset);
}

struct WatchKey {
    const char* key;
    WatchValueKind kind;
    // Null: the key is accepted and does nothing.
    void (*effect)(MainView&, const WatchValue&);
};

using K = WatchValueKind;

// The protocol's keys in the order they are read.
const WatchKey kWatchKeys[] = {
    {"shutterAction", K::integer,
     [](MainView& s, const WatchValue& v) {
         if (v.integer == 0 && inNDPhotoMode()) return sendGhostModeOn(s);
         if (!s.shutter().acceptsPressFrom(ShutterController::PressSource::watch)) return;
         // Dual video takes no still: its shutter is the record button, as on
         // the phone (through the same gate).
         if (S::defaultSettings.quorinModeTag.get() == dualVideoMode) return s.shutterButtonAction(nullptr);
         // During an ND exposure the photo is the exposure's, as the bulb's
         // shutter takes it: counted among its photos, so a Stop right
         // after keeps it rather than clearing the stack under it.
         if (inNDPhotoMode() && s.ndExposure().holdsStackInLedger()) return s.ndExposure().takeBulbPhoto();
         s.shutter().handleShutterWithTimer();
     }},
    {"exposureValue", K::number,
     [](MainView& s, const WatchValue& v) { offerCrownValue(s, "exposureValue", CrownRuler::exposure, v.number); }},
    {"shutterSpeedValue", K::number,
     [](MainView& s, const WatchValue& v) {
         offerCrownValue(s, "shutterSpeedValue", CrownRuler::shutterSpeed, v.number);
     }},
    {"isoValue", K::number, [](MainView& s, const WatchValue& v) { offerCrownValue(s, "isoValue", CrownRuler::iso, v.number); }},
    {"wbValue", K::number, [](MainView& s, const WatchValue& v) { offerCrownValue(s, "wbValue", CrownRuler::kelvin, v.number); }},
    {"zoomValue", K::number,
     [](MainView&, const WatchValue& v) { foundation::debug("Crown zoomValue: " + numberText(v.number)); }},
    {"focusValue", K::number,
     [](MainView&, const WatchValue& v) { foundation::debug("Crown focusValue: " + numberText(v.number)); }},
    {"activateWatchView", K::boolean,
     [](MainView& s, const WatchValue& v) {
         S::runTimeValues.isWatchViewActive = v.flag;
         if (inNDPhotoMode()) sendGhostModeOn(s);
     }},
    {"setShutterSpeedAction", K::boolean,
     [](MainView& s, const WatchValue&) { chooseExposureTool(s, ExposurePanelEvent::shutterSpeedChosen); }},
    {"setExposureAction", K::boolean,
     [](MainView& s, const WatchValue&) { chooseExposureTool(s, ExposurePanelEvent::exposureChosen); }},
    {"setIsoAction", K::boolean, [](MainView& s, const WatchValue&) { chooseExposureTool(s, ExposurePanelEvent::isoChosen); }},
    {"setWbCustom", K::boolean,
     [](MainView& s, const WatchValue&) {
         if (s.exposurePanel) s.exposurePanel->openWhiteBalanceMenu();
     }},
    {"wbAuto", K::boolean, [](MainView& s, const WatchValue&) { selectWhiteBalance(s, WbType::automatic); }},
    {"wbSunny", K::boolean, [](MainView& s, const WatchValue&) { selectWhiteBalance(s, WbType::sunny); }},
    {"wbCloudy", K::boolean, [](MainView& s, const WatchValue&) { selectWhiteBalance(s, WbType::cloudy); }},
    {"wbTungsten", K::boolean, [](MainView& s, const WatchValue&) { selectWhiteBalance(s, WbType::tungsten); }},
    {"wbShade", K::boolean, [](MainView& s, const WatchValue&) { selectWhiteBalance(s, WbType::shade); }},
    {"wbFlash", K::boolean, [](MainView& s, const WatchValue&) { selectWhiteBalance(s, WbType::flash); }},
    {"teleCameraSelection", K::boolean, [](MainView& s, const WatchValue&) { s.selectTelephotoFromWatch(); }},
    {"ultraWideCameraSelection", K::boolean, [](MainView& s, const WatchValue&) { s.selectUltraWideFromWatch(); }},
    {"wideCameraSelection", K::boolean, [](MainView& s, const WatchValue&) { s.selectWideFromWatch(); }},
    {"frontCameraSelection", K::boolean, [](MainView& s, const WatchValue&) { s.switchFrontBackCamera(); }},
    {"ghostOff", K::boolean, nullptr},
    {"ghostBulb", K::boolean, nullptr},
    {"ghost5Sec", K::boolean, nullptr},
    {"ghost15Sec", K::boolean, nullptr},
    {"ghost30Sec", K::boolean, nullptr},
};

// Sends `context` when the session is activated; otherwise the watch is
// taken to show no preview any more and nothing is sent.
void sendContext(const watch::Message& context, const char* errorPrefix) {
    auto& session = watch::Session::defaultSession();
    if (session.activationState() != watch::ActivationState::activated) {
        S::runTimeValues.isWatchViewActive = false;
        return;
    }
    if (auto error = session.updateApplicationContext(context)) foundation::error(errorPrefix + error->message);
}

}  // namespace

WatchRemoteController::WatchRemoteController(MainView& screen) : screen_(screen) {}

WatchRemoteController::~WatchRemoteController() { disconnect(); }

void WatchRemoteController::connect() {
    if (!watch::Session::isSupported()) return;
    // Set before the session may call in; read on its queue.
    weakScreen_ = &screen_;
    auto& session = watch::Session::defaultSession();
    session.setDelegate(this);
    session.activate();
}

void WatchRemoteController::disconnect() {
    auto& session = watch::Session::defaultSession();
    if (session.delegate() == static_cast<watch::SessionDelegate*>(this)) session.setDelegate(nullptr);
}

void WatchRemoteController::didReceiveMessage(watch::Session&, const watch::Message& message, watch::ReplyHandler) {
    // The watch must not wait for an answer: the reply handler is never called.
    handleWatchMessage(message);
}

void WatchRemoteController::handleWatchMessage(const watch::Message& message) {
    foundation::debug("message : " + foundation::describe(foundation::PlistValue(message)));
    const ui::Weak<MainView> weak = weakScreen_;
    for (const auto& entry : kWatchKeys) {
        auto found = message.find(entry.key);
        if (found == message.end() || !entry.effect) continue;
        auto value = readWatchValue(found->second, entry.kind);
        if (!value) continue;
        dispatch::Queue::main().async([weak, effect = entry.effect, value = *value] {
            if (auto* screen = weak.get()) effect(*screen, value);
        });
    }
}

void WatchRemoteController::sendFrame(const foundation::Data& jpeg) {
    sendContext({{"frame", jpeg}}, "sendFrameToWatch error :");
}

void WatchRemoteController::send(const watch::Message& message) {
    foundation::debug("sendMesageToWatch :" + foundation::describe(foundation::PlistValue(message)));
    sendContext(message, "sendMesageToWatch error :");
}

}  // namespace quorin
