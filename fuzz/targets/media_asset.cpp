// Movie and sound files handed to the media layer: the asset probe, then a
// reader decoding the first samples of each track.
#include "fuzz/fuzz_target.h"
#include "platform/media/asset.h"
#include "platform/media/asset_reader.h"

namespace {

// Enough samples to pass the headers and the first decoded frames.
constexpr int samplesPerTrack = 8;

}  // namespace

QUORIN_FUZZ_TARGET(media_asset) {
    auto file = quorin::fuzz::writeInput("media", "input.mov", data, size);
    auto asset = media::Asset::make(file);
    if (asset->error()) return;
    (void)asset->duration();
    (void)asset->isPlayable();
    (void)asset->commonMetadata();
    for (const auto& format : asset->availableMetadataFormats()) (void)asset->metadata(format);

    auto made = media::AssetReader::make(asset);
    if (!made) return;
    auto reader = *made;
    std::vector<media::AssetReaderTrackOutputRef> outputs;
    for (const auto& track : asset->tracks()) {
        media::AssetReaderTrackOutputRef output;
        if (track->mediaType == media::MediaType::video)
            output = media::AssetReaderTrackOutput::video(track);
        else if (track->mediaType == media::MediaType::audio)
            output = media::AssetReaderTrackOutput::audio(track);
        if (output && reader->canAdd(*output) && reader->add(output)) outputs.push_back(output);
    }
    if (outputs.empty() || !reader->startReading()) return;
    for (const auto& output : outputs)
        for (int i = 0; i < samplesPerTrack && output->copyNextSampleBuffer(); ++i) {
        }
    reader->cancelReading();
}
