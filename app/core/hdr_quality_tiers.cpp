/*
 * Picks the HDR size and JPEG settings from the device's memory and writes them into the caller's
 * settings object.
 */
#include "app/core/hdr_quality_tiers.h"

#include "app/core/default_settings_store.h"

namespace quorin {

void applyHdrQualityTier(std::uint64_t physicalMemory, DefaultSettingsStore& settings) {
    struct Tier {
        std::uint64_t atLeast;
        int quality, compression;
        double imageQuality, imageCompression;
    };
    static constexpr Tier tiers[] = {{2'008'037'632, 50, 80, 1.5, 0.8},
                                     {4'008'836'224, 80, 70, 1.2, 0.7},
                                     {5'097'977'856, 100, 70, 1.0, 0.7}};
    // The tiers rise by memory, so the last one reached is the highest: 4,500,000,000 bytes passes
    // two and keeps 80, 70, 1.2 and 0.7.
    const Tier* reached = nullptr;
    for (const auto& tier : tiers)
        if (physicalMemory >= tier.atLeast) reached = &tier;
    if (!reached) return;
    settings.hdrQualityValue = reached->quality;
    settings.hdrCompressionValue = reached->compression;
    settings.hdrImageQuality = reached->imageQuality;
    settings.hdrImageCompression = reached->imageCompression;
}

}  // namespace quorin
