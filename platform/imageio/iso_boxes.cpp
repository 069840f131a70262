/*
 * Walks the length-prefixed boxes of a byte range and moves big-endian integers in and out of
 * data. The walk stays on one level: to look inside a box, pass its payload() and end() as the
 * next range. findIsoBox is the same walk, stopped at its first match.
 */
#include "platform/imageio/iso_boxes.h"

#include <algorithm>

namespace imageio {

std::uint32_t readBigEndian(const foundation::Data& data, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    // Missing bytes count as low zeros: 4 bytes read where only 12 34 remain give 0x12340000.
    for (int i = 0; i < bytes; ++i) v = v << 8 | (at + i < data.size() ? data[at + i] : 0);
    return v;
}

void writeBigEndian(foundation::Data& data, std::size_t at, std::uint64_t value, int bytes) {
    // Fills from the last byte backwards. Positions past the end are dropped, as this does not
    // grow the data.
    for (int i = bytes - 1; i >= 0; --i, value >>= 8)
        if (at + i < data.size()) data[at + i] = static_cast<std::uint8_t>(value & 0xFF);
}

void appendBigEndian(foundation::Data& data, std::uint64_t value, int bytes) {
    data.resize(data.size() + bytes);
    writeBigEndian(data, data.size() - bytes, value, bytes);
}

void forEachIsoBox(const foundation::Data& data, std::size_t begin, std::size_t end,
                   const std::function<bool(const IsoBox&)>& visit) {
    end = std::min(end, data.size());
    std::size_t at = begin;
    while (at + 8 <= end) {
        IsoBox box;
        box.offset = at;
        std::uint64_t size = readBigEndian(data, at, 4);
        box.type.assign(reinterpret_cast<const char*>(data.data() + at + 4), 4);
        box.headerSize = 8;
        if (size == 1) {
            if (at + 16 > end) return;
            // Size 1 announces a 64-bit size after the type, which makes the header 16 bytes.
            size = std::uint64_t(readBigEndian(data, at + 8, 4)) << 32 | readBigEndian(data, at + 12, 4);
            box.headerSize = 16;
        } else if (size == 0) {
            // Size 0 means the box runs to the end of the range.
            size = end - at;
        }
        // A size of 4, say, would step back into the box's own header, so the walk ends.
        if (size < box.headerSize || size > end - at) return;
        box.size = static_cast<std::size_t>(size);
        if (!visit(box)) return;
        at += box.size;
    }
}

std::optional<IsoBox> findIsoBox(const foundation::Data& data, std::size_t begin, std::size_t end,
                                 const std::string& type) {
    std::optional<IsoBox> found;
    forEachIsoBox(data, begin, end, [&](const IsoBox& box) {
        if (box.type != type) return true;
        found = box;
        return false;
    });
    return found;
}

}  // namespace imageio
