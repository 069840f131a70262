// The settings menu's icons by stored id: the grid, file-format, self-timer,
// microphone and HDR-mode entries. An id read from the settings file is
// looked up with row(), which has nothing for an id outside the table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace quorin::settings_menu_icons {

// The entry of `table` at `id`, or null for an id outside it.
template <class Row, std::size_t N>
constexpr const Row* row(const std::array<Row, N>& table, std::int64_t id) {
    return id >= 0 && id < static_cast<std::int64_t>(N) ? &table[static_cast<std::size_t>(id)] : nullptr;
}

struct GridRow {
    const char* button;
    const char* photo;  // null: no overlay
    const char* video;
};
constexpr std::array<GridRow, 5> gridRows{{{"grid1", "quorinGrid1", "quorinGrid1Video"},
                                           {"gridTick", "quorinGridTick", "quorinGridTickVideo"},
                                           {"grid2", "quorinGridTarget", "quorinGridTargetVideo"},
                                           {"gridGolden", "quorinGridGolden", "quorinGridGoldenVideo"},
                                           {"gridOff", nullptr, nullptr}}};
constexpr std::array<const char*, 6> fileFormatIcons{"jpegIcon", "heifIcon", "tiffIcon", "rawIcon", "jpgPlusRAWIcon",
                                                      "proRawIcon"};
struct TimerRow {
    const char* settingsButton;
    const char* timerButton;
};
constexpr std::array<TimerRow, 2> timerRows{{{"timerIcon", "timerOff"}, {"timerContinious", "continiousModeIcon"}}};
struct MicRow {
    const char* image;
    const char* caption;
};
constexpr std::array<MicRow, 3> micRows{{{"monoMicOn", "Mic Mono"}, {"backMicOn", "Mic Back"}, {"frontMicOn", "Mic Front"}}};
constexpr std::array<const char*, 3> hdrModeIcons{"autoIcon", "manualIcon", "semi_ManualIcon"};

}  // namespace quorin::settings_menu_icons
