// Export sessions: write an asset (a file or a composition) into a new file,
// copying its compressed samples ("Passthrough") or encoding it again with a
// preset, over a time range, optionally through a video composition. The
// export runs in the background; its progress, status and error can be read
// at any time and the completion runs there when it ends. An existing file at
// the output path makes the export fail: nothing is overwritten.
//
// Left out: mixing several sound tracks (the first one is exported), audio
// mix parameters, metadata changes, file length limits.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/media/asset.h"
#include "platform/media/encoder_choice.h"
#include "platform/media/file_type.h"
#include "platform/media/video_composition.h"

namespace media {

namespace export_preset {
inline constexpr const char* passthrough = "Passthrough";
inline constexpr const char* highestQuality = "HighestQuality";
inline constexpr const char* mediumQuality = "MediumQuality";
inline constexpr const char* lowQuality = "LowQuality";
inline constexpr const char* preset640x480 = "640x480";
inline constexpr const char* preset960x540 = "960x540";
inline constexpr const char* preset1280x720 = "1280x720";
inline constexpr const char* preset1920x1080 = "1920x1080";
inline constexpr const char* preset3840x2160 = "3840x2160";
inline constexpr const char* hevcHighestQuality = "HEVCHighestQuality";
inline constexpr const char* m4a = "M4A";  // sound only, AAC
}  // namespace export_preset

std::vector<std::string> allExportPresets();
// The presets that can export this asset (sound-only presets need a sound track).
std::vector<std::string> exportPresetsCompatible(const Asset& asset);

// The encoder's preset and rate factor an export with this preset gives its
// pictures; none for Passthrough, a sound-only preset or an unknown name.
std::optional<EncoderRate> exportEncoderRate(const std::string& presetName);

enum class ExportStatus { unknown, waiting, exporting, completed, failed, cancelled };
const char* statusName(ExportStatus status);

class ExportSession {
public:
    // None for an unknown preset. An asset that cannot be read still gives a
    // session, whose export fails with the asset's error.
    static std::shared_ptr<ExportSession> make(AssetRef asset, const std::string& presetName);
    ~ExportSession();

    const std::string& presetName() const;
    const AssetRef& asset() const;
    std::vector<FileType> supportedFileTypes() const;

    // Set before exporting.
    void setOutputURL(const std::filesystem::path& path);
    std::filesystem::path outputURL() const;
    void setOutputFileType(FileType type);
    std::optional<FileType> outputFileType() const;
    void setTimeRange(const MediaTimeRange& range);
    void setVideoComposition(VideoCompositionRef composition);
    void setShouldOptimizeForNetworkUse(bool fastStart);

    void exportAsynchronously(std::function<void()> completion);
    void cancelExport();

    float progress() const;  // 0...1
    ExportStatus status() const;
    std::optional<Error> error() const;

    struct State;

private:
    explicit ExportSession(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
};

using ExportSessionRef = std::shared_ptr<ExportSession>;

}  // namespace media
