// Boxes of the ISO base media file format (HEIF images, MPEG-4 and
// QuickTime movies): walking them, bounds-checked.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/data.h"

namespace imageio {

struct IsoBox {
    std::string type;          // four characters
    std::size_t offset = 0;    // of the box header
    std::size_t headerSize = 0;
    std::size_t size = 0;      // whole box
    std::size_t payload() const { return offset + headerSize; }
    std::size_t end() const { return offset + size; }
};

// Calls `visit` for each box in [begin, end) in order, until it returns
// false; stops quietly at a malformed header.
void forEachIsoBox(const foundation::Data& data, std::size_t begin, std::size_t end,
                   const std::function<bool(const IsoBox&)>& visit);
// The first child of [begin, end) of the type; none when absent.
std::optional<IsoBox> findIsoBox(const foundation::Data& data, std::size_t begin, std::size_t end,
                                 const std::string& type);

// Big-endian reads (zero past the end).
std::uint32_t readBigEndian(const foundation::Data& data, std::size_t at, int bytes);
void writeBigEndian(foundation::Data& data, std::size_t at, std::uint64_t value, int bytes);
void appendBigEndian(foundation::Data& data, std::uint64_t value, int bytes);

}  // namespace imageio
