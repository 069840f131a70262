/*
 * Parses and edits HEIF boxes directly in the bytes of a file. An edit that changes the length of
 * a box ahead of the image data must be followed by shiftItemLocations, as withDistinctBrands does
 * after shortening ftyp. The reordering of properties avoids this by writing back an ipma box of
 * the same length. Both the reordering and the reading of the orientation start from
 * readItemProperties, which joins the associations to the property boxes they number. Apart from
 * shiftItemLocations, which edits in place, the functions leave their input alone and return new
 * values.
 */
#include "platform/imageio/heif_boxes.h"

#include <algorithm>

namespace imageio::detail {

using foundation::Data;

// Reads the associations in file order and keeps items with empty lists, so that
// serializePropertyMap can write the same entries back. A box that ends too early gives none.
std::optional<PropertyMap> parsePropertyMap(const Data& d, const IsoBox& box) {
    PropertyMap map;
    std::size_t at = box.payload();
    if (at + 8 > box.end()) return std::nullopt;
    map.version = d[at];
    map.flags = readBigEndian(d, at + 1, 3);
    at += 4;
    std::uint32_t count = readBigEndian(d, at, 4);
    at += 4;
    // Version 0 stores item ids in 2 bytes, later versions in 4. Bit 0 of the flags separately
    // chooses two-byte associations over one-byte ones.
    int idBytes = map.version < 1 ? 2 : 4;
    bool wide = map.flags & 1;
    for (std::uint32_t i = 0; i < count; ++i) {
        // Room is needed for the id and the count byte that follows it.
        if (at + idBytes + 1 > box.end()) return std::nullopt;
        std::uint32_t item = readBigEndian(d, at, idBytes);
        at += idBytes;
        int n = d[at++];
        std::vector<PropertyAssociation> list;
        for (int k = 0; k < n; ++k) {
            if (at + (wide ? 2 : 1) > box.end()) return std::nullopt;
            std::uint32_t v = readBigEndian(d, at, wide ? 2 : 1);
            at += wide ? 2 : 1;
            std::uint32_t topBit = wide ? 0x8000 : 0x80;
            // The top bit is the essential mark and the bits below it the index: 0x83 in the
            // narrow form and 0x8003 in the wide one both mean essential, index 3.
            list.push_back({(v & topBit) != 0, v & (topBit - 1)});
        }
        map.entries.emplace_back(item, std::move(list));
    }
    return map;
}

Data serializePropertyMap(PropertyMap map) {
    // Seven bits hold an index up to 127, so one larger index makes the whole box wide. The flag
    // is not cleared when all indexes are small: a box read as wide is written as wide and keeps
    // its length.
    for (const auto& [item, list] : map.entries)
        for (const auto& a : list)
            if (a.index > 127) map.flags |= 1;
    bool wide = map.flags & 1;
    int idBytes = map.version < 1 ? 2 : 4;
    Data out;
    // Holds the place of the size, which is filled in at the end.
    appendBigEndian(out, 0, 4);
    out.insert(out.end(), {'i', 'p', 'm', 'a'});
    appendBigEndian(out, static_cast<std::uint64_t>(map.version) << 24 | map.flags, 4);
    appendBigEndian(out, map.entries.size(), 4);
    for (const auto& [item, list] : map.entries) {
        appendBigEndian(out, item, idBytes);
        // The count is a single byte, so a list may hold at most 255 associations.
        appendBigEndian(out, list.size(), 1);
        for (const auto& a : list)
            appendBigEndian(out, (a.essential ? (wide ? 0x8000u : 0x80u) : 0u) | a.index, wide ? 2 : 1);
    }
    writeBigEndian(out, 0, out.size(), 4);
    return out;
}

// Walks the iloc entries and rewrites offsets in place without changing the length of a field. The
// threshold is compared with the offsets as they stand, before the move. On false some entries may
// already have been changed, so the caller must drop the data, as both callers here do with their
// working copies.
bool shiftItemLocations(Data& d, const IsoBox& iloc, std::size_t threshold, std::int64_t delta) {
    std::size_t at = iloc.payload();
    if (at + 8 > iloc.end()) return false;
    int version = d[at];
    at += 4;
    // Each half byte gives the width of a field in bytes; a width of 0 means that the field is
    // absent. The index field exists only from version 1 on.
    int offsetSize = d[at] >> 4, lengthSize = d[at] & 15, baseSize = d[at + 1] >> 4;
    int indexSize = version >= 1 ? d[at + 1] & 15 : 0;
    at += 2;
    std::uint32_t count = readBigEndian(d, at, version < 2 ? 2 : 4);
    at += version < 2 ? 2 : 4;
    // The sum is signed because delta may be negative: 600 moved by -8 gives 592.
    auto moved = [&](std::uint64_t value) { return static_cast<std::uint64_t>(static_cast<std::int64_t>(value) + delta); };
    for (std::uint32_t i = 0; i < count; ++i) {
        at += version < 2 ? 2 : 4;  // item id
        int method = 0;
        if (version >= 1) {
            // The low four bits are the construction method. Only method 0 counts from the start
            // of the file; other methods count from elsewhere and are left alone. Version 0 has no
            // such field, so its items keep method 0.
            method = readBigEndian(d, at, 2) & 15;
            at += 2;
        }
        at += 2;  // data reference index
        std::size_t baseAt = at;
        std::uint64_t base = baseSize ? readBigEndian(d, at, baseSize) : 0;
        at += baseSize;
        std::uint32_t extents = readBigEndian(d, at, 2);
        at += 2;
        bool baseShifted = false;
        // An extent lies at base + offset, so just one of the two may move. With threshold 500 and
        // delta -8, base 600 and offset 20 become 592 and 20. With base 0 and offset 600 the base
        // stays and the offset becomes 592.
        if (method == 0 && baseSize && base >= threshold) {
            writeBigEndian(d, baseAt, moved(base), baseSize);
            baseShifted = true;
        }
        for (std::uint32_t e = 0; e < extents; ++e) {
            at += indexSize;
            std::uint64_t offset = offsetSize ? readBigEndian(d, at, offsetSize) : 0;
            if (method == 0 && !baseShifted && offsetSize && base + offset >= threshold)
                writeBigEndian(d, at, moved(offset), offsetSize);
            at += offsetSize + lengthSize;
        }
        if (at > iloc.end()) return false;
    }
    return true;
}

std::vector<std::string> fileBrands(const Data& file) {
    std::vector<std::string> brands;
    auto ftyp = findIsoBox(file, 0, file.size(), "ftyp");
    if (!ftyp || ftyp->payload() + 8 > ftyp->end()) return brands;
    auto brandAt = [&](std::size_t at) { return std::string(file.begin() + at, file.begin() + at + 4); };
    brands.push_back(brandAt(ftyp->payload()));
    // Four bytes of minor version lie between the major brand and the compatible ones, hence the
    // 8. Repeated brands are kept here.
    for (std::size_t at = ftyp->payload() + 8; at + 4 <= ftyp->end(); at += 4) brands.push_back(brandAt(at));
    return brands;
}

std::optional<Data> withDistinctBrands(const Data& file) {
    auto ftyp = findIsoBox(file, 0, file.size(), "ftyp");
    // The new box is put at the very start of the output, so ftyp must be at offset 0, and the
    // four-byte size patch needs the plain header.
    if (!ftyp || ftyp->offset != 0 || ftyp->headerSize != 8 || ftyp->payload() + 8 > ftyp->end()) return std::nullopt;
    Data box(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(ftyp->payload() + 8));
    std::vector<std::uint32_t> seen;
    for (std::size_t at = ftyp->payload() + 8; at + 4 <= ftyp->end(); at += 4) {
        std::uint32_t brand = readBigEndian(file, at, 4);
        // The first appearance keeps its place. The major brand is not entered in `seen`, so a
        // compatible brand equal to it survives once.
        if (std::find(seen.begin(), seen.end(), brand) != seen.end()) continue;
        seen.push_back(brand);
        appendBigEndian(box, brand, 4);
    }
    // Equal length means that nothing was repeated. Otherwise the box shrinks: five brands with
    // two repeats go from 16 + 20 = 36 bytes to 28, a delta of -8.
    if (box.size() == ftyp->size) return file;
    writeBigEndian(box, 0, box.size(), 4);
    const auto delta = static_cast<std::int64_t>(box.size()) - static_cast<std::int64_t>(ftyp->size);

    Data out = box;
    out.insert(out.end(), file.begin() + static_cast<std::ptrdiff_t>(ftyp->end()), file.end());
    auto meta = findIsoBox(out, 0, out.size(), "meta");
    if (!meta) return std::nullopt;
    auto iloc = findIsoBox(out, meta->payload() + 4, meta->end(), "iloc");
    // meta and iloc were looked up in the shortened output, but the offsets stored in iloc still
    // describe the old file, so the threshold is the old end of ftyp.
    if (!iloc || !shiftItemLocations(out, *iloc, ftyp->end(), delta)) return std::nullopt;
    return out;
}

namespace {

// The item properties of a file's iprp box: the ipma box, the properties of
// ipco in order, and the associations.
struct ItemProperties {
    IsoBox ipma;
    std::vector<IsoBox> properties;
    PropertyMap map;
};

// Property number n of the associations is properties[n - 1]. The boxes hold positions in `file`,
// so they are of use only with those same bytes.
std::optional<ItemProperties> readItemProperties(const Data& file, const IsoBox& iprp) {
    auto ipco = findIsoBox(file, iprp.payload(), iprp.end(), "ipco");
    auto ipma = findIsoBox(file, iprp.payload(), iprp.end(), "ipma");
    if (!ipco || !ipma) return std::nullopt;
    ItemProperties read{*ipma, {}, {}};
    forEachIsoBox(file, ipco->payload(), ipco->end(), [&](const IsoBox& b) { return read.properties.push_back(b), true; });
    auto map = parsePropertyMap(file, *ipma);
    if (!map) return std::nullopt;
    read.map = std::move(*map);
    return read;
}

}  // namespace

// Works item by item on the parsed map, and corrects sizes in a copy of the file on the way. The
// ipma box is written back once at the end.
std::optional<Data> withPropertiesInOrder(const Data& file) {
    auto meta = findIsoBox(file, 0, file.size(), "meta");
    if (!meta) return std::nullopt;
    auto iprp = findIsoBox(file, meta->payload() + 4, meta->end(), "iprp");
    if (!iprp) return std::nullopt;
    auto read = readItemProperties(file, *iprp);
    if (!read) return std::nullopt;
    const auto& properties = read->properties;
    const auto* ipma = &read->ipma;
    auto* map = &read->map;
    // An index that names no box gives an empty type, so its association is ordered with the
    // descriptive ones and is not looked up further.
    auto typeOf = [&](const PropertyAssociation& a) -> std::string {
        return a.index >= 1 && a.index <= properties.size() ? properties[a.index - 1].type : std::string();
    };
    auto isTransform = [&](const PropertyAssociation& a) {
        auto type = typeOf(a);
        return type == "irot" || type == "imir" || type == "clap";
    };
    // How many items name each property: a shared size is left as it is.
    std::vector<int> users(properties.size() + 1, 0);
    // The extra slot lets the 1-based index be used directly; slot 0 collects associations that
    // name no property.
    for (const auto& [item, list] : map->entries)
        for (const auto& a : list)
            if (a.index <= properties.size()) ++users[a.index];

    Data out = file;
    bool changed = false;
    for (auto& [item, list] : map->entries) {
        auto size = std::find_if(list.begin(), list.end(), [&](const auto& a) { return typeOf(a) == "ispe"; });
        auto firstTransform = std::find_if(list.begin(), list.end(), isTransform);
        if (size != list.end() && firstTransform != list.end() && size > firstTransform) {
            // The size was written as turned by the quarter turns listed before it.
            int quarterTurns = 0;
            for (auto it = list.begin(); it != size; ++it) {
                if (typeOf(*it) != "irot") continue;
                const IsoBox& irot = properties[it->index - 1];
                if (irot.payload() < irot.end()) quarterTurns += file[irot.payload()] & 3;
            }
            const IsoBox& ispe = properties[size->index - 1];
            // Only an odd number of quarter turns exchanges the sides. With one irot of value 1
            // ahead of it, a size of 3000 x 4000 becomes 4000 x 3000; with value 2 it stays.
            // Swapping a size shared with another item would change that item as well.
            if (quarterTurns % 2 == 1 && users[size->index] == 1 && ispe.payload() + 12 <= ispe.end()) {
                const std::uint32_t width = readBigEndian(file, ispe.payload() + 4, 4);
                const std::uint32_t height = readBigEndian(file, ispe.payload() + 8, 4);
                writeBigEndian(out, ispe.payload() + 4, height, 4);
                writeBigEndian(out, ispe.payload() + 8, width, 4);
            }
        }
        // Descriptive properties first, the transforms after them in their
        // own order; a reader that does not know a transform must not show
        // the picture untransformed, so each is essential.
        auto ordered = list;
        // The partition must be stable, because a turn followed by a mirror differs from a mirror
        // followed by a turn. For example irot, ispe, pixi becomes ispe, pixi, irot.
        std::stable_partition(ordered.begin(), ordered.end(), [&](const auto& a) { return !isTransform(a); });
        for (auto& a : ordered)
            if (isTransform(a)) a.essential = true;
        const bool same = std::equal(ordered.begin(), ordered.end(), list.begin(), list.end(), [](const auto& a, const auto& b) {
            return a.index == b.index && a.essential == b.essential;
        });
        // An item whose size was swapped above does not stop here: its ispe stood after a
        // transform, so its order has changed too.
        if (same) continue;
        list = std::move(ordered);
        changed = true;
    }
    if (!changed) return file;
    Data box = serializePropertyMap(*map);
    // Reordering and essential marks do not alter the length, so the box can be copied over the
    // old one and no item location has to move. A different length gives none instead of
    // overwriting what follows.
    if (box.size() != ipma->size) return std::nullopt;
    std::copy(box.begin(), box.end(), out.begin() + static_cast<std::ptrdiff_t>(ipma->offset));
    return out;
}

namespace {

// The 2 x 2 part of a transform of centred coordinates (x right, y down).
struct Turn {
    int a = 1, b = 0, c = 0, d = 1;  // (x, y) -> (a x + c y, b x + d y)
    friend bool operator==(const Turn&, const Turn&) = default;
};

// Multiplies the matrices so that `first` acts on the point before `next`. A quarter turn {0, -1,
// 1, 0} followed by itself gives {-1, 0, 0, -1}, a half turn.
Turn then(const Turn& first, const Turn& next) {
    return {next.a * first.a + next.c * first.b, next.b * first.a + next.d * first.b,
            next.a * first.c + next.c * first.d, next.b * first.c + next.d * first.d};
}

// Keeps the four linear coefficients and drops the translation, so the picture size is given as 0
// x 0.
Turn turnOf(Orientation o) {
    AffineTransform t = displayTransform(o, 0, 0);
    return {static_cast<int>(t.a), static_cast<int>(t.b), static_cast<int>(t.c), static_cast<int>(t.d)};
}

}  // namespace

// Multiplies the primary item's turns and mirrors in list order into one matrix, then looks for
// the orientation with the same matrix.
std::optional<Orientation> transformOrientation(const Data& file) {
    auto meta = findIsoBox(file, 0, file.size(), "meta");
    if (!meta) return std::nullopt;
    auto pitm = findIsoBox(file, meta->payload() + 4, meta->end(), "pitm");
    auto iprp = findIsoBox(file, meta->payload() + 4, meta->end(), "iprp");
    if (!pitm || !iprp) return std::nullopt;
    // The item id follows version and flags, in 2 bytes for version 0 and 4 otherwise.
    std::uint32_t primary = readBigEndian(file, pitm->payload() + 4, file[pitm->payload()] == 0 ? 2 : 4);
    auto read = readItemProperties(file, *iprp);
    if (!read) return std::nullopt;
    const auto& properties = read->properties;
    const auto* map = &read->map;
    bool any = false;
    Turn turn;
    for (const auto& [item, list] : map->entries) {
        if (item != primary) continue;
        for (const auto& association : list) {
            if (association.index == 0 || association.index > properties.size()) continue;
            const IsoBox& box = properties[association.index - 1];
            if (box.payload() >= box.end()) continue;
            int value = file[box.payload()];
            if (box.type == "irot") {
                // Quarter turns anticlockwise.
                for (int k = 0; k < (value & 3); ++k) turn = then(turn, Turn{0, -1, 1, 0});
                // Set even for a rotation of 0, so an item that states it is not turned differs
                // from one that says nothing.
                any = true;
            } else if (box.type == "imir") {
                // As libheif writes and reads it: 1 swaps left and right, 0 top and bottom.
                turn = then(turn, (value & 1) ? Turn{-1, 0, 0, 1} : Turn{1, 0, 0, -1});
                any = true;
            }
        }
    }
    if (!any) return std::nullopt;
    // Quarter turns and mirrors combine into just eight matrices, so each orientation value is
    // tried in turn.
    for (int value = 1; value <= 8; ++value)
        if (turnOf(static_cast<Orientation>(value)) == turn) return static_cast<Orientation>(value);
    return std::nullopt;
}

}  // namespace imageio::detail
