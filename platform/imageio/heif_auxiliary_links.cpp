#include "platform/imageio/heif_auxiliary_links.h"

#include "platform/imageio/iso_boxes.h"

namespace imageio::detail {

using foundation::Data;

namespace {

struct Association {
    bool essential;
    std::uint32_t index;  // 1-based into ipco
};

struct PropertyMap {
    int version = 0;
    std::uint32_t flags = 0;
    std::vector<std::pair<std::uint32_t, std::vector<Association>>> entries;
};

std::optional<PropertyMap> parseIpma(const Data& d, const IsoBox& box) {
    PropertyMap map;
    std::size_t at = box.payload();
    map.version = d[at];
    map.flags = readBigEndian(d, at + 1, 3);
    at += 4;
    std::uint32_t count = readBigEndian(d, at, 4);
    at += 4;
    int idBytes = map.version < 1 ? 2 : 4;
    bool wide = map.flags & 1;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (at + idBytes + 1 > box.end()) return std::nullopt;
        std::uint32_t item = readBigEndian(d, at, idBytes);
        at += idBytes;
        int n = d[at++];
        std::vector<Association> list;
        for (int k = 0; k < n; ++k) {
            if (at + (wide ? 2 : 1) > box.end()) return std::nullopt;
            std::uint32_t v = readBigEndian(d, at, wide ? 2 : 1);
            at += wide ? 2 : 1;
            std::uint32_t topBit = wide ? 0x8000 : 0x80;
            list.push_back({(v & topBit) != 0, v & (topBit - 1)});
        }
        map.entries.emplace_back(item, std::move(list));
    }
    return map;
}

Data serializeIpma(PropertyMap map) {
    for (const auto& [item, list] : map.entries)
        for (const auto& a : list)
            if (a.index > 127) map.flags |= 1;
    bool wide = map.flags & 1;
    int idBytes = map.version < 1 ? 2 : 4;
    Data out;
    appendBigEndian(out, 0, 4);
    out.insert(out.end(), {'i', 'p', 'm', 'a'});
    appendBigEndian(out, static_cast<std::uint64_t>(map.version) << 24 | map.flags, 4);
    appendBigEndian(out, map.entries.size(), 4);
    for (const auto& [item, list] : map.entries) {
        appendBigEndian(out, item, idBytes);
        appendBigEndian(out, list.size(), 1);
        for (const auto& a : list)
            appendBigEndian(out, (a.essential ? (wide ? 0x8000u : 0x80u) : 0u) | a.index, wide ? 2 : 1);
    }
    writeBigEndian(out, 0, out.size(), 4);
    return out;
}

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

// Shifts file offsets (construction method 0) at or beyond `threshold` by `delta`.
bool shiftItemLocations(Data& d, const IsoBox& iloc, std::size_t threshold, std::size_t delta) {
    std::size_t at = iloc.payload();
    int version = d[at];
    at += 4;
    int offsetSize = d[at] >> 4, lengthSize = d[at] & 15, baseSize = d[at + 1] >> 4;
    int indexSize = version >= 1 ? d[at + 1] & 15 : 0;
    at += 2;
    std::uint32_t count = readBigEndian(d, at, version < 2 ? 2 : 4);
    at += version < 2 ? 2 : 4;
    for (std::uint32_t i = 0; i < count; ++i) {
        at += version < 2 ? 2 : 4;  // item id
        int method = 0;
        if (version >= 1) {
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
        if (method == 0 && baseSize && base >= threshold) {
            writeBigEndian(d, baseAt, base + delta, baseSize);
            baseShifted = true;
        }
        for (std::uint32_t e = 0; e < extents; ++e) {
            at += indexSize;
            std::uint64_t offset = offsetSize ? readBigEndian(d, at, offsetSize) : 0;
            if (method == 0 && !baseShifted && offsetSize && base + offset >= threshold)
                writeBigEndian(d, at, offset + delta, offsetSize);
            at += offsetSize + lengthSize;
        }
        if (at > iloc.end()) return false;
    }
    return true;
}

}  // namespace

std::optional<Data> linkAuxiliaryItems(const Data& file, std::uint32_t primary,
                                       const std::map<std::uint32_t, AuxiliaryProperty>& auxiliaries) {
    auto meta = findIsoBox(file, 0, file.size(), "meta");
    if (!meta) return std::nullopt;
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
            auto map = parseIpma(file, *ipma);
            if (!map) return false;
            for (const auto& [item, property] : auxiliaries) {
                Data box = auxCBox(property);
                newIpco.insert(newIpco.end(), box.begin(), box.end());
                std::uint32_t index = ++propertyCount;
                auto entry = std::find_if(map->entries.begin(), map->entries.end(),
                                          [&](const auto& e) { return e.first == item; });
                if (entry == map->entries.end()) entry = map->entries.insert(map->entries.end(), {item, {}});
                entry->second.push_back({true, index});
            }
            writeBigEndian(newIpco, 0, newIpco.size(), 4);
            Data newIpma = serializeIpma(*map);
            newIprp = slice(file, child.offset, child.payload());
            forEachIsoBox(file, child.payload(), child.end(), [&](const IsoBox& p) {
                Data part = p.type == "ipco" ? newIpco : p.type == "ipma" ? newIpma : slice(file, p.offset, p.end());
                newIprp.insert(newIprp.end(), part.begin(), part.end());
                return true;
            });
            writeBigEndian(newIprp, 0, newIprp.size(), 4);
            if (child.headerSize != 8) return false;
            children.insert(children.end(), newIprp.begin(), newIprp.end());
            sawIprp = true;
        } else if (child.type == "iref") {
            Data iref = slice(file, child.offset, child.end());
            irefVersion = file[child.payload()];
            for (const auto& [item, property] : auxiliaries) {
                int idBytes = irefVersion == 0 ? 2 : 4;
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
    if (newMeta.size() < meta->size) return std::nullopt;
    std::size_t delta = newMeta.size() - meta->size;

    auto iloc = findIsoBox(newMeta, 12, newMeta.size(), "iloc");
    if (!iloc || !shiftItemLocations(newMeta, *iloc, meta->end(), delta)) return std::nullopt;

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
    auto map = parseIpma(file, *ipma);
    if (!map) return result;
    for (const auto& [item, list] : map->entries) {
        for (const auto& a : list) {
            if (a.index == 0 || a.index > properties.size()) continue;
            const IsoBox& box = properties[a.index - 1];
            if (box.type != "auxC" || box.payload() + 4 > box.end()) continue;
            std::size_t at = box.payload() + 4, end = box.end();
            std::size_t zero = at;
            while (zero < end && file[zero] != 0) ++zero;
            AuxiliaryProperty p;
            p.type.assign(file.begin() + at, file.begin() + zero);
            if (zero < end) p.subtype.assign(file.begin() + zero + 1, file.begin() + end);
            result[item] = std::move(p);
        }
    }
    return result;
}

}  // namespace imageio::detail
