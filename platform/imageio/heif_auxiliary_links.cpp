/*
 * Rewrites the meta box of a HEIF file so that chosen items become auxiliary images of the primary
 * one, and reads such marks back. Writing goes in steps that must keep their order: the children
 * of meta are rebuilt with the new properties and references, the growth of the box is measured,
 * and the item locations inside the new box are then moved by that growth. The result is a new
 * byte string and the input stays as it was; an unexpected box layout gives none. Reading goes
 * from item to property index to auxC box.
 */
#include "platform/imageio/heif_auxiliary_links.h"

#include "platform/imageio/heif_boxes.h"

namespace imageio::detail {

using foundation::Data;

namespace {

// Lays out size, box type, version and flags, then the type text ended by a zero byte and the
// subtype up to the end of the box. The size goes in last, once the length is known: type "ab"
// with subtype "c" gives 12 + 2 + 1 + 1 = 16 bytes.
Data auxCBox(const AuxiliaryProperty& p) {
    Data out;
    appendBigEndian(out, 0, 4);
    out.insert(out.end(), {'a', 'u', 'x', 'C'});
    appendBigEndian(out, 0, 4);  // version 0, flags 0
    out.insert(out.end(), p.type.begin(), p.type.end());
    out.push_back(0);
    out.insert(out.end(), p.subtype.begin(), p.subtype.end());
    writeBigEndian(out, 0, out.size(), 4);
    return out;
}

Data slice(const Data& d, std::size_t from, std::size_t to) { return Data(d.begin() + from, d.begin() + to); }

}  // namespace

std::optional<Data> linkAuxiliaryItems(const Data& file, std::uint32_t primary,
                                       const std::map<std::uint32_t, AuxiliaryProperty>& auxiliaries) {
    auto meta = findIsoBox(file, 0, file.size(), "meta");
    if (!meta) return std::nullopt;
    // The payload of meta opens with four bytes of version and flags; its children come after
    // them.
    std::size_t childrenBegin = meta->payload() + 4;

    // The meta box's children, with iprp and iref rebuilt.
    Data children;
    bool sawIref = false, sawIprp = false;
    int irefVersion = 0;
    Data newIprp;
    forEachIsoBox(file, childrenBegin, meta->end(), [&](const IsoBox& child) {
        if (child.type == "iprp") {
            auto ipco = findIsoBox(file, child.payload(), child.end(), "ipco");
            auto ipma = findIsoBox(file, child.payload(), child.end(), "ipma");
            if (!ipco || !ipma) return false;
            std::uint32_t propertyCount = 0;
            forEachIsoBox(file, ipco->payload(), ipco->end(), [&](const IsoBox&) { return ++propertyCount, true; });
            Data newIpco = slice(file, ipco->offset, ipco->end());
            auto map = parsePropertyMap(file, *ipma);
            if (!map) return false;
            for (const auto& [item, property] : auxiliaries) {
                Data box = auxCBox(property);
                newIpco.insert(newIpco.end(), box.begin(), box.end());
                // Indexes count from 1 in ipco order, so a box appended after 5 existing ones
                // becomes number 6.
                std::uint32_t index = ++propertyCount;
                auto entry = std::find_if(map->entries.begin(), map->entries.end(),
                                          [&key = item](const auto& e) { return e.first == key; });
                // An item without properties so far has no entry and gets an empty one at the end.
                if (entry == map->entries.end()) entry = map->entries.insert(map->entries.end(), {item, {}});
                entry->second.push_back({true, index});
            }
            writeBigEndian(newIpco, 0, newIpco.size(), 4);
            // Serialising after the additions lets the map switch to two-byte associations when a
            // new index is above 127.
            Data newIpma = serializePropertyMap(*map);
            newIprp = slice(file, child.offset, child.payload());
            // The two new boxes take the places of the old ones; other children are copied as they
            // were.
            forEachIsoBox(file, child.payload(), child.end(), [&](const IsoBox& p) {
                Data part = p.type == "ipco" ? newIpco : p.type == "ipma" ? newIpma : slice(file, p.offset, p.end());
                newIprp.insert(newIprp.end(), part.begin(), part.end());
                return true;
            });
            writeBigEndian(newIprp, 0, newIprp.size(), 4);
            // The size was patched as a four-byte field, which suits only the plain 8-byte header.
            // Leaving here keeps sawIprp false, so the whole call gives none.
            if (child.headerSize != 8) return false;
            children.insert(children.end(), newIprp.begin(), newIprp.end());
            sawIprp = true;
        } else if (child.type == "iref") {
            Data iref = slice(file, child.offset, child.end());
            // The version byte sets the width of the item ids in the references, so added ones
            // must use the width already in force.
            irefVersion = file[child.payload()];
            for (const auto& [item, property] : auxiliaries) {
                int idBytes = irefVersion == 0 ? 2 : 4;
                // Size, type, from id, a count of one and the to id: 8 + 2 * 2 + 2 = 14 bytes with
                // short ids, 18 with long ones.
                appendBigEndian(iref, 8 + 2 * idBytes + 2, 4);
                iref.insert(iref.end(), {'a', 'u', 'x', 'l'});
                appendBigEndian(iref, item, idBytes);
                appendBigEndian(iref, 1, 2);
                appendBigEndian(iref, primary, idBytes);
            }
            writeBigEndian(iref, 0, iref.size(), 4);
            children.insert(children.end(), iref.begin(), iref.end());
            sawIref = true;
        } else {
            Data part = slice(file, child.offset, child.end());
            children.insert(children.end(), part.begin(), part.end());
        }
        return true;
    });
    if (!sawIprp) return std::nullopt;
    // Without an iref box a version 0 one is made, whose two-byte ids give 14 bytes a reference.
    if (!sawIref) {
        Data iref;
        appendBigEndian(iref, 0, 4);
        iref.insert(iref.end(), {'i', 'r', 'e', 'f'});
        appendBigEndian(iref, 0, 4);
        for (const auto& [item, property] : auxiliaries) {
            appendBigEndian(iref, 14, 4);
            iref.insert(iref.end(), {'a', 'u', 'x', 'l'});
            appendBigEndian(iref, item, 2);
            appendBigEndian(iref, 1, 2);
            appendBigEndian(iref, primary, 2);
        }
        writeBigEndian(iref, 0, iref.size(), 4);
        children.insert(children.end(), iref.begin(), iref.end());
    }

    Data newMeta = slice(file, meta->offset, childrenBegin);
    if (meta->headerSize != 8) return std::nullopt;
    newMeta.insert(newMeta.end(), children.begin(), children.end());
    writeBigEndian(newMeta, 0, newMeta.size(), 4);
    // The growth is computed unsigned, so a smaller box must be turned away before the
    // subtraction.
    if (newMeta.size() < meta->size) return std::nullopt;
    std::size_t delta = newMeta.size() - meta->size;

    // Children start at 12 here: 8 bytes of header, 4 of version and flags. The copied iloc still
    // holds offsets of the old file, so the old end of meta is the threshold. If meta ended at 424
    // and grew by 90, data at 424 is now found at 514, while data ahead of meta stays put.
    auto iloc = findIsoBox(newMeta, 12, newMeta.size(), "iloc");
    if (!iloc || !shiftItemLocations(newMeta, *iloc, meta->end(), static_cast<std::int64_t>(delta))) return std::nullopt;

    Data out = slice(file, 0, meta->offset);
    out.insert(out.end(), newMeta.begin(), newMeta.end());
    out.insert(out.end(), file.begin() + static_cast<std::ptrdiff_t>(meta->end()), file.end());
    return out;
}

std::map<std::uint32_t, AuxiliaryProperty> auxiliaryProperties(const Data& file) {
    std::map<std::uint32_t, AuxiliaryProperty> result;
    auto meta = findIsoBox(file, 0, file.size(), "meta");
    if (!meta) return result;
    auto iprp = findIsoBox(file, meta->payload() + 4, meta->end(), "iprp");
    if (!iprp) return result;
    auto ipco = findIsoBox(file, iprp->payload(), iprp->end(), "ipco");
    auto ipma = findIsoBox(file, iprp->payload(), iprp->end(), "ipma");
    if (!ipco || !ipma) return result;
    std::vector<IsoBox> properties;
    forEachIsoBox(file, ipco->payload(), ipco->end(), [&](const IsoBox& b) { return properties.push_back(b), true; });
    auto map = parsePropertyMap(file, *ipma);
    if (!map) return result;
    for (const auto& [item, list] : map->entries) {
        for (const auto& a : list) {
            // Index 0 names no property, and one past the end of ipco has no box to look at.
            if (a.index == 0 || a.index > properties.size()) continue;
            const IsoBox& box = properties[a.index - 1];
            if (box.type != "auxC" || box.payload() + 4 > box.end()) continue;
            std::size_t at = box.payload() + 4, end = box.end();
            // The type ends at the first zero byte; if there is none, it takes the rest of the box
            // and the subtype stays empty.
            std::size_t zero = at;
            while (zero < end && file[zero] != 0) ++zero;
            AuxiliaryProperty p;
            p.type.assign(file.begin() + at, file.begin() + zero);
            if (zero < end) p.subtype.assign(file.begin() + zero + 1, file.begin() + end);
            // When an item lists several auxC properties, the last one wins.
            result[item] = std::move(p);
        }
    }
    return result;
}

}  // namespace imageio::detail
