// The watch remote: the camera screen is the watch session's delegate. A
// message from the watch is read on the session's queue and each key it
// holds with a value of the expected type becomes one block on the main
// queue, in the protocol's order; the phone sends back the preview frames
// and the ND "ghost mode" notice as its application context.
#include <cfloat>
#include <climits>
#include <cmath>
#include <string>

#include "app/core/default_settings.h"
#include "app/core/main_settings.h"
#include "camera_screen/main_view.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/console.h"

namespace quorin {

namespace {

namespace S = MainSettings;

constexpr std::int64_t kNDPhotoMode = 1;

bool inNDPhotoMode() { return S::defaultSettings.quorinModeTag.get() == kNDPhotoMode; }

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

void sendGhostModeOn(MainView& screen) { screen.sendMesageToWatch({{"ghostModeOn", true}}); }

// A crown value goes to the exposure panel's main ruler when the ruler holds
// exactly that entry; the ruler reports it like a user's choice.
void offerCrownValue(MainView& screen, const char* name, float value) {
    foundation::debug(std::string("Crown ") + name + ": " + numberText(value));
    if (auto* ruler = screen.exposurePanel ? screen.exposurePanel->selectionList.get() : nullptr)
        ruler->selectExactValue(true, value);
}

void selectWhiteBalance(MainView& screen, WbType preset) { screen.didSelectWhiteBalanceMode(preset); }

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
         s.handleShutterWithTimer();
     }},
    {"exposureValue", K::number, [](MainView& s, const WatchValue& v) { offerCrownValue(s, "exposureValue", v.number); }},
    {"shutterSpeedValue", K::number,
     [](MainView& s, const WatchValue& v) { offerCrownValue(s, "shutterSpeedValue", v.number); }},
    {"isoValue", K::number, [](MainView& s, const WatchValue& v) { offerCrownValue(s, "isoValue", v.number); }},
    {"wbValue", K::number, [](MainView& s, const WatchValue& v) { offerCrownValue(s, "wbValue", v.number); }},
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
     [](MainView& s, const WatchValue&) {
         if (s.exposurePanel) s.exposurePanel->showShutterSpeedMenu();
     }},
    {"setExposureAction", K::boolean,
     [](MainView& s, const WatchValue&) {
         if (s.exposurePanel) s.exposurePanel->showExposureMenu();
     }},
    {"setIsoAction", K::boolean,
     [](MainView& s, const WatchValue&) {
         if (s.exposurePanel) s.exposurePanel->showISOMenu();
     }},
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

void MainView::connectWatchSession() {
    if (!watch::Session::isSupported()) return;
    watchSelf_ = this;
    auto& session = watch::Session::defaultSession();
    session.setDelegate(this);
    session.activate();
}

void MainView::disconnectWatchSession() {
    auto& session = watch::Session::defaultSession();
    if (session.delegate() == static_cast<watch::SessionDelegate*>(this)) session.setDelegate(nullptr);
}

void MainView::didReceiveMessage(watch::Session&, const watch::Message& message, watch::ReplyHandler) {
    // The watch must not wait for an answer: the reply handler is never called.
    handleWatchMessage(message);
}

void MainView::handleWatchMessage(const watch::Message& message) {
    foundation::debug("message : " + foundation::describe(foundation::PlistValue(message)));
    const ui::Weak<MainView> weak = watchSelf_;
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

void MainView::sendFrameToWatch(const foundation::Data& jpeg) { sendContext({{"frame", jpeg}}, "sendFrameToWatch error :"); }

void MainView::sendMesageToWatch(const watch::Message& message) {
    foundation::debug("sendMesageToWatch :" + foundation::describe(foundation::PlistValue(message)));
    sendContext(message, "sendMesageToWatch error :");
}

void MainView::selectTelephotoFromWatch() { selectBackLens(2); }
void MainView::selectUltraWideFromWatch() { selectBackLens(0); }
void MainView::selectWideFromWatch() { selectBackLens(1); }

}  // namespace quorin
