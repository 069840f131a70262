// Implementation detail of imageio: reading and editing the boxes of a HEIF
// file that libheif does not expose: the item-property associations, the
// item locations, the brands and the transform properties of an item.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/foundation/data.h"
#include "platform/imageio/iso_boxes.h"
#include "platform/imageio/orientation.h"

namespace imageio::detail {

struct PropertyAssociation {
    bool essential;
    std::uint32_t index;  // 1-based into ipco
};

// The ipma box: each item's properties, in the order they apply.
struct PropertyMap {
    int version = 0;
    std::uint32_t flags = 0;
    std::vector<std::pair<std::uint32_t, std::vector<PropertyAssociation>>> entries;
};
std::optional<PropertyMap> parsePropertyMap(const foundation::Data& file, const IsoBox& ipma);
foundation::Data serializePropertyMap(PropertyMap map);

// Moves every file offset (construction method 0) at or beyond `threshold`
// of the iloc box inside `data` by `delta`; false when the box is malformed.
bool shiftItemLocations(foundation::Data& data, const IsoBox& iloc, std::size_t threshold, std::int64_t delta);

// The file with each compatible brand of its ftyp listed once (libheif
// repeats them for every image it encodes). None when the file has no
// ftyp box first or its item locations cannot be moved.
std::optional<foundation::Data> withDistinctBrands(const foundation::Data& file);

// The brands of the ftyp box: major, then the compatible ones.
std::vector<std::string> fileBrands(const foundation::Data& file);

// The file with each item's properties in the order readers apply them:
// the descriptive ones (ispe, pixi, colr, the codec's) before the transforms
// (irot, imir, clap), which are marked essential. The stored-size property
// (ispe) gives the stored, untransformed size: libheif lists it after the
// rotation it was asked for, with the turned size, and the pixel depth
// (pixi) after the rotation too, and marks no transform essential. A file
// already in order is returned as it is. None when the boxes cannot be read.
std::optional<foundation::Data> withPropertiesInOrder(const foundation::Data& file);

// How the primary item's transform properties (irot, imir, in their order)
// turn its stored pixels for showing; none when it has neither.
std::optional<Orientation> transformOrientation(const foundation::Data& file);

}  // namespace imageio::detail
