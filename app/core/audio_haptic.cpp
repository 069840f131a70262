/*
 * Builds the haptic engine and its players, and plays them when the settings allow it. The engine
 * comes first, since the players are made from it; the pattern players are filled through a table
 * that ties each field to its file. The stopped and reset handlers share one flag with the play
 * path: they raise engineNeedsStart, and startEngineIfNeeded lowers it after a successful start.
 * Errors go to the console, and the object stays usable with whatever players it has.
 */
#include "app/core/audio_haptic.h"

#include <array>
#include <cstdint>

#include "app/core/main_settings.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/console.h"
#include "platform/foundation/data.h"

namespace quorin {

namespace {

using haptics::HapticError;
using haptics::PatternPlayer;

// The pointer to member lets one loop fill the separately named player fields. A new pattern
// player needs a field in the class and a row in playerSlots, whose array size must grow with it.
struct PlayerSlot {
    std::unique_ptr<PatternPlayer> AudioHaptic::*field;
    const char* file;   // made from this file while isSoundFXOn is on
    const char* label;  // printed before a creation error
};

constexpr const char* silentPattern = "SpawnNoSound";

const std::array<PlayerSlot, 10> playerSlots{{
    {&AudioHaptic::spawnPlayer, "Spawn", "spawnPlayer error :"},
    {&AudioHaptic::error1, "error1", "error1 error :"},
    {&AudioHaptic::mec1, "mec1", "mec1 error :"},
    {&AudioHaptic::notification1, "notification1", "notification1 error :"},
    {&AudioHaptic::notification2, "notification2", "notification2 error :"},
    {&AudioHaptic::notification3, "notification3", "notification3 error :"},
    {&AudioHaptic::notification4, "notification4", "notification4 error :"},
    {&AudioHaptic::notification5, "notification5", "notification5 error :"},
    {&AudioHaptic::filmRoll1, "filmRoll1", "filmRoll1 error :"},
    {&AudioHaptic::filmRoll2, "filmRoll2", "filmRoll2 error :"},
}};

const char* stopReasonText(int reason) {
    switch (reason) {
    case 1: return "Audio session interrupt.";
    case 2: return "Application suspended.";
    case 3: return "Idle timeout.";
    case 4: return "Finished.";
    case 5: return "Engine destroyed.";
    case 6: return "Controller disconnected.";
    case -1: return "System error.";
    default: return "Unknown error";
    }
}

void printError(const std::string& prefix, const HapticError& error) { foundation::error(prefix + haptics::describe(error)); }

const auto& settings() { return MainSettings::defaultSettings; }

}  // namespace

// The order matters: the two later steps make no player while engine is null.
AudioHaptic::AudioHaptic() {
    createHapticEngine();
    createContinuousPlayer();
    createPatternPlayers();
}

AudioHaptic::~AudioHaptic() {
    // The handlers point at this object; an engine outliving it must not call them.
    if (engine) {
        engine->setStoppedHandler(nullptr);
        engine->setResetHandler(nullptr);
    }
}

// The optional tells "not asked yet" from "no", so a negative answer is kept too and the hardware
// is not asked again.
bool AudioHaptic::supportsHaptics() {
    if (!supportsHaptics_) supportsHaptics_ = haptics::hardwareSupportsHaptics();
    return *supportsHaptics_;
}

void AudioHaptic::createHapticEngine() {
    if (!supportsHaptics()) return;
    auto made = haptics::HapticEngine::make();
    if (!made) {
        printError("Engine Creation Error: ", made.error());
        return;
    }
    engine = std::move(*made);
    // Both handlers are installed before the first start, so a stop or reset right after it is not
    // missed. They capture this, which is why the destructor clears them.
    engine->setStoppedHandler([this](haptics::StoppedReason reason) {
        int raw = static_cast<int>(reason);
        foundation::debug("Stop Handler: The engine stopped for reason: " + std::to_string(raw));
        foundation::debug(stopReasonText(raw));
        engineNeedsStart = true;
    });
    engine->setResetHandler([this] {
        foundation::debug("The engine reset --> Restarting now!");
        engineNeedsStart = true;
    });
    if (auto failure = engine->start()) {
        // On a failed start engineNeedsStart keeps its value, true for a new object, so the next
        // playPattern tries the start again.
        printError("The engine failed to start with error: ", *failure);
        return;
    }
    engineNeedsStart = false;
}

void AudioHaptic::createContinuousPlayer() {
    haptics::HapticEvent tick{haptics::EventType::hapticTransient,
                              0,
                              100,
                              {{haptics::EventParameterID::hapticIntensity, settings().initialIntensity},
                               {haptics::EventParameterID::hapticSharpness, settings().initialSharpness}},
                              {}};
    auto pattern = haptics::HapticPattern::make({tick});
    if (!pattern) {
        printError("Pattern Player Creation Error: ", pattern.error());
        return;
    }
    pattern->name = "continuous";
    // Checked only after the pattern is built, so a bad pattern is reported even without an
    // engine. Each early return leaves the former continuousPlayer in place.
    if (!engine) return;
    auto player = engine->makeAdvancedPlayer(*pattern);
    if (!player) {
        printError("makeAdvancedPlayer Error: ", player.error());
        return;
    }
    continuousPlayer = std::move(*player);
}

void AudioHaptic::createPatternPlayers() {
    // Uses engine without a check, so both paths below test it before calling. A failure is
    // printed under the slot's label and the field keeps its old player.
    auto makeInto = [this](const PlayerSlot& slot, const haptics::HapticPattern& pattern) {
        auto player = engine->makePlayer(pattern);
        if (!player) printError(std::string(slot.label) + " ", player.error());
        else this->*slot.field = std::move(*player);
    };
    if (settings().isSoundFXOn) {
        if (!engine) return;
        for (const auto& slot : playerSlots) {
            // A file that gives no pattern skips only its own slot; the other players are still
            // made.
            if (auto pattern = loadHapticPattern(slot.file)) makeInto(slot, *pattern);
        }
        return;
    }
    // With sounds off, one pattern is loaded once and a separate player is made from it for each
    // slot.
    auto silent = loadHapticPattern(silentPattern);
    if (!silent || !engine) return;
    for (const auto& slot : playerSlots) makeInto(slot, *silent);
}

void AudioHaptic::playPattern(PatternPlayer* player) {
    if (!settings().isHapticsOn || !player || !supportsHaptics()) return;
    auto failure = startEngineIfNeeded();
    // The player starts only if the engine did not fail; either failure ends in the single print
    // below.
    if (!failure) failure = player->start(0);
    if (failure) printError("Error starting haptic player: ", *failure);
}

// An empty result means there was nothing to do or the start worked, and that includes having no
// engine. The flag is lowered only after success, so a failed start is tried again on the next
// call.
std::optional<HapticError> AudioHaptic::startEngineIfNeeded() {
    if (!engineNeedsStart || !engine) return std::nullopt;
    if (auto failure = engine->start()) return failure;
    engineNeedsStart = false;
    return std::nullopt;
}

void AudioHaptic::startContinuousPlayer() {
    // Compared unsigned: a negative tag is no still-photo mode either.
    auto mode = static_cast<std::uint64_t>(settings().quorinModeTag.get());
    // A tag of -1 becomes 18446744073709551615 when unsigned, which is above 4 and is refused just
    // as 5 is.
    if (mode > 4 || !settings().isHapticsOn || !supportsHaptics() || !continuousPlayer) return;
    if (auto failure = continuousPlayer->start(0)) printError("Error starting the continuous haptic player: ", *failure);
}

void AudioHaptic::stopContinuousPlayer() {
    if (!settings().isHapticsOn || !supportsHaptics() || !continuousPlayer) return;
    if (auto failure = continuousPlayer->stop(0)) printError("Error stopping the continuous haptic player: ", *failure);
}

void AudioHaptic::setContinuousParameters(float intensity, float sharpness) {
    if (!supportsHaptics()) return;
    const std::vector<haptics::DynamicParameter> parameters = {
        {haptics::DynamicParameterID::hapticIntensityControl, intensity, 0},
        {haptics::DynamicParameterID::hapticSharpnessControl, sharpness, 0},
    };
    // The cast gives both entries the same pointer type, which the braced list needs. A missing
    // player is skipped, and an error from one does not keep the parameters from the other.
    for (PatternPlayer* player : {static_cast<PatternPlayer*>(continuousPlayer.get()), spawnPlayer.get()}) {
        if (!player) continue;
        if (auto failure = player->sendParameters(parameters, 0)) printError("Dynamic Parameter Error: ", *failure);
    }
}

std::optional<haptics::HapticPattern> AudioHaptic::loadHapticPattern(const std::string& fileName) {
    auto path = foundation::Bundle::main().pathForResource(fileName, "ahap");
    if (!path) return std::nullopt;
    auto bytes = foundation::readFile(*path);
    if (!bytes) {
        foundation::error("Error creating haptic pattern: the file " + fileName + ".ahap cannot be read");
        return std::nullopt;
    }
    // The view points into bytes without copying, so bytes has to stay alive until the parsing is
    // done.
    auto pattern = haptics::HapticPattern::fromAHAP(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (!pattern) {
        // A top level that is no dictionary is passed over without a word.
        if (pattern.error().code != haptics::HapticErrorCode::notADictionary)
            printError("Error creating haptic pattern: ", pattern.error());
        return std::nullopt;
    }
    pattern->name = fileName;
    return std::move(*pattern);
}

}  // namespace quorin
