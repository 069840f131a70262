// AudioHaptic: the application's haptic feedback (and the sounds its pattern
// files carry). One haptic engine, ten pattern players made from the bundle's
// AHAP files, and one continuous player whose intensity and sharpness come
// from the settings record.
//
// Every play is gated by the settings switch isHapticsOn and by the
// hardware's capability; isSoundFXOn decides which files the players are made
// from (with it off, all ten play "SpawnNoSound"). Nothing here reports a
// failure to its caller: failures are printed on the console and ignored,
// and a player that could not be made keeps its previous value.
//
// Made on the main thread by the camera screen, which plays it and hands it
// to the settings pages. The engine's stopped and reset handlers may run on
// another thread; they only print and raise engineNeedsStart, which the next
// playPattern honours by starting the engine again.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "platform/haptics/haptic_engine.h"
#include "platform/haptics/haptic_pattern.h"

namespace quorin {

class AudioHaptic {
public:
    // Creates the engine, the continuous player and the pattern players, in
    // that order.
    AudioHaptic();
    ~AudioHaptic();
    AudioHaptic(const AudioHaptic&) = delete;
    AudioHaptic& operator=(const AudioHaptic&) = delete;

    // Absent until made, and always absent on hardware without haptics.
    std::unique_ptr<haptics::HapticEngine> engine;
    std::atomic<bool> engineNeedsStart{true};

    std::unique_ptr<haptics::PatternPlayer> spawnPlayer;  // takes the continuous parameters; nobody plays it
    std::unique_ptr<haptics::PatternPlayer> error1;        // the error overlay
    std::unique_ptr<haptics::PatternPlayer> mec1;          // look panel and depth-type panel opening
    std::unique_ptr<haptics::PatternPlayer> notification1;
    std::unique_ptr<haptics::PatternPlayer> notification2;  // the help overlay
    std::unique_ptr<haptics::PatternPlayer> notification3;  // the notification overlay
    std::unique_ptr<haptics::PatternPlayer> notification4;
    std::unique_ptr<haptics::PatternPlayer> notification5;
    std::unique_ptr<haptics::PatternPlayer> filmRoll1;  // a look, depth effect or black and white switched on
    std::unique_ptr<haptics::PatternPlayer> filmRoll2;  // and switched off
    std::unique_ptr<haptics::AdvancedPatternPlayer> continuousPlayer;

    // The hardware's answer, asked once and kept.
    bool supportsHaptics();

    // Makes and starts the engine, and installs its stopped and reset handlers.
    void createHapticEngine();
    // (Re)makes the continuous player from initialIntensity and initialSharpness.
    void createContinuousPlayer();
    // (Re)makes the ten pattern players according to isSoundFXOn.
    void createPatternPlayers();

    // Plays one of the ten players now (a null player does nothing).
    void playPattern(haptics::PatternPlayer* player);
    // The short tick: only in the still-photo modes (quorinModeTag 0 to 4).
    void startContinuousPlayer();
    void stopContinuousPlayer();
    // Changes the continuous and spawn players' intensity and sharpness while
    // they play; isHapticsOn is not consulted.
    void setContinuousParameters(float intensity, float sharpness);
    // Starts the engine when a stop or reset left it needing a start.
    std::optional<haptics::HapticError> startEngineIfNeeded();

    // The pattern of the bundle file `fileName`.ahap, named after the file;
    // none when the file is missing (silently) or unreadable or invalid
    // (with a console line).
    static std::optional<haptics::HapticPattern> loadHapticPattern(const std::string& fileName);

private:
    std::optional<bool> supportsHaptics_;
};

}  // namespace quorin
