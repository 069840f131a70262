/*
 * Turns an asset's type identifier and subtype bits into short texts and sets of tool-bar buttons,
 * and formats a few numbers for the library's screens. The grid badge, the pager at rest and the
 * incoming page read the same two inputs but settle ties differently: the badge stops at its first
 * matching subtype, the pager at rest lets later matches overwrite earlier ones, and the incoming
 * page looks at one subtype only. No state is kept between calls, so the functions may be called
 * in any order.
 */
#include "library/asset_texts.h"

#include <charconv>
#include <utility>

#include "platform/foundation/duration_text.h"

namespace quorin {

namespace st = photos::media_subtype;

namespace {

// Exact, case-sensitive match: a video with another identifier gets neither a duration badge nor
// the normal play button.
bool isMovieType(const std::string& uti) { return uti == "com.apple.quicktime-movie" || uti == "public.mpeg-4"; }

void hideStillTools(PagerButtons& b) { b.cropPanorama = b.recordAudio = b.hdrEdit = false; }

}  // namespace

std::string assetGridBadge(const photos::Asset& asset) {
    // Row order is the priority: an HDR photo that is also Live reads "Live", because the loop
    // below stops at the first hit.
    static const std::pair<std::uint32_t, const char*> subtypeRows[] = {
        {st::photoLive, "Live"},           {st::photoHDR, "HDR"},
        {st::photoPanorama, "PAN"},        {st::photoScreenshot, "SRCS"},
        {st::videoHighFrameRate, "High Frame"}, {st::videoTimelapse, "Time-Lapse"},
    };
    std::string badge;
    bool fromSubtype = false;
    for (const auto& [bit, text] : subtypeRows) {
        if (asset.hasSubtype(bit)) {
            badge = text;
            fromSubtype = true;
            break;
        }
    }
    // The identifier counts only when no subtype row matched, so an HDR photo stored as HEIF reads
    // "HDR" and never gets "+RAW".
    if (!fromSubtype) {
        const std::string& uti = asset.uniformTypeIdentifier;
        if (uti == "com.adobe.raw-image") badge = "RAW";
        else if (uti == "public.heic") badge = asset.hasSubtype(st::photoDepthEffect) ? "DEPTH" : "HEIF";
        else if (uti == "public.jpeg") badge = "JPG";
        else if (uti == "public.tiff") badge = "TIFF";
        else if (isMovieType(uti)) badge = foundation::positionalDurationText(asset.duration);
        // A processed photo kept with its RAW says that it holds both.
        const bool holdsRaw = asset.alternateUniformTypeIdentifier == "com.adobe.raw-image";
        // "DEPTH" is left as it is, even with a RAW beside it.
        if (holdsRaw && (badge == "JPG" || badge == "HEIF")) badge += "+RAW";
    }
    if (asset.hasSubtype(st::videoCinematic)) badge = "Cinematic";
    return badge;
}

PagerChrome pagerChromeAtRest(const photos::Asset& asset) {
    PagerChrome chrome;
    const std::string& uti = asset.uniformTypeIdentifier;
    // The early return leaves the still tools on and the play buttons off, as PagerButtons starts
    // out.
    if (uti.empty()) return chrome;
    if (uti == "com.adobe.raw-image" || uti == "public.tiff") chrome.typeText = "RAW";
    else if (uti == "public.heic") chrome.typeText = "HEIF";
    else if (uti == "public.jpeg") chrome.typeText = "JPEG";
    else if (isMovieType(uti)) {
        chrome.typeText = uti == "public.mpeg-4" ? "MPEG-4" : "MOV";
        chrome.buttons.playNormalVideo = true;
        hideStillTools(chrome.buttons);
    }
    // These are separate tests, not an else chain, so their order decides the text: an HDR
    // panorama first gets "HDR" and ends as "PAN".
    if (asset.hasSubtype(st::photoScreenshot)) chrome.typeText = "Screenshot";
    if (asset.hasSubtype(st::photoDepthEffect)) chrome.typeText = "Depth";
    if (asset.hasSubtype(st::photoHDR)) chrome.typeText = "HDR";
    if (asset.hasSubtype(st::photoPanorama)) chrome.typeText = "PAN";
    // Adds to the type row's buttons: a high-frame-rate MOV offers normal play, slow play and the
    // slow-motion save together.
    if (asset.hasSubtype(st::videoHighFrameRate)) {
        chrome.typeText = "Slow-mo";
        chrome.buttons.playSlowMotion = chrome.buttons.saveSlowMotion = true;
    }
    if (asset.hasSubtype(st::videoStreamed)) chrome.typeText = "Video";
    if (asset.hasSubtype(st::videoTimelapse)) chrome.typeText = "Time-Lapse";
    if (asset.hasSubtype(st::photoLive)) {
        chrome.typeText = "Live";
        hideStillTools(chrome.buttons);
    }
    return chrome;
}

// Starts with the still tools off, against the struct's defaults, and the type row turns them on.
// An identifier outside the rows therefore offers none of them.
PagerButtons pagerButtonsForPage(const photos::Asset& asset) {
    const std::string& uti = asset.uniformTypeIdentifier;
    PagerButtons b;
    hideStillTools(b);
    if (asset.hasSubtype(st::videoHighFrameRate)) b.playSlowMotion = b.saveSlowMotion = true;
    if (uti == "com.adobe.raw-image" || uti == "public.heic" || uti == "public.jpeg") {
        b.cropPanorama = b.recordAudio = b.hdrEdit = true;
    } else if (isMovieType(uti)) {
        b.playNormalVideo = true;
    }
    return b;
}

// The tests run from the top down, so 240 gives 8 and 120 gives 4. Rates from 60 to 100, both
// included, fall through to 1, and so does NaN, which fails every comparison.
double slowMotionFactor(float f) {
    if (f > 120) return 8;
    if (f > 100) return 4;
    if (f > 30 && f < 60) return 2;
    return 1;
}

bool playsSlowed(const photos::Asset& asset) {
    return asset.mediaType == photos::MediaType::video && asset.hasSubtype(photos::media_subtype::videoHighFrameRate);
}

std::string pagerTitle(std::size_t row, std::size_t count) {
    return std::to_string(row) + " / " + std::to_string(count);
}

std::string downloadProgressText(double fraction) {
    char digits[64];
    auto [end, error] = std::to_chars(digits, digits + sizeof digits, fraction * 100, std::chars_format::fixed);
    // Reached when the digits do not fit the buffer; the sign is then shown without a number.
    if (error != std::errc()) return "%";
    std::string text(digits, end);
    // A fraction of 1 is written as "100" and needs the ".0" added; 0.375 gives "37.5" and stays.
    if (text.find('.') == std::string::npos) text += ".0";
    return "%" + text;
}

int nextThumbDivider(int divider) {
    switch (divider) {
        case 2: return 5;
        case 3: return 2;
        case 4: return 3;
        case 5: return 4;
        default: return divider;
    }
}

}  // namespace quorin
