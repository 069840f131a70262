// What the library shows about an asset in words: the grid's badge, the
// pager's type text and which of its tool-bar buttons an item offers, the
// slow-motion factor of a frame rate, the pager's position title and the
// download progress text. Pure functions of the asset's snapshot.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/photos/asset.h"

namespace quorin {

// The grid cell's badge: the first subtype row that applies, else the type
// identifier's row, "Cinematic" over all; empty when nothing applies. A
// JPEG or HEIF photo that holds its RAW (DNG) beside it says so ("JPG+RAW").
std::string assetGridBadge(const photos::Asset& asset);

// The pager's tool-bar buttons that depend on the item.
struct PagerButtons {
    bool cropPanorama = true;
    bool recordAudio = true;
    bool hdrEdit = true;
    bool playNormalVideo = false;
    bool playSlowMotion = false;
    bool saveSlowMotion = false;
    friend bool operator==(const PagerButtons&, const PagerButtons&) = default;
};

// The pager at rest on an item (updateForCentredItem): the type text (none
// when the item's type identifier is unknown, so the label keeps its text)
// and the buttons. Type rows first, then subtype rows, the last match wins.
struct PagerChrome {
    std::optional<std::string> typeText;
    PagerButtons buttons;
};
PagerChrome pagerChromeAtRest(const photos::Asset& asset);

// A page being configured (the list brings it into view): the buttons as
// the incoming page sets them. Only the type rows count here, so a Live
// Photo stored as HEIF or JPEG keeps its still tools until the pager comes
// to rest on it.
PagerButtons pagerButtonsForPage(const photos::Asset& asset);

// How much a movie of nominal frame rate `f` is slowed for playback: 8
// above 120, 4 above 100 up to 120 (the camera records slow motion at
// exactly 120), 2 strictly between 30 and 60, else 1.
double slowMotionFactor(float framesPerSecond);

// Whether the page's play button plays the video slowed: only a slow-motion
// (high-frame-rate) clip is; an ordinary video of 31 to 59 frames a second
// plays as recorded.
bool playsSlowed(const photos::Asset& asset);

// "k / n" with k counted from 0.
std::string pagerTitle(std::size_t row, std::size_t count);

// "%" and the percentage as the shortest decimal that reads back, keeping
// ".0" for whole numbers ("%37.5", "%100.0").
std::string downloadProgressText(double fraction);

// The grid's column count after a press of the column button: 3, 2, 5, 4,
// 3 ...; any other value stays.
int nextThumbDivider(int divider);

}  // namespace quorin
