#include "platform/media/whole_fragments.h"

#include <array>
#include <cstring>
#include <fstream>
#include <system_error>

namespace media {

namespace {

// A top-level box's size and type, read from its header at the stream's
// position; none when the header is not all there or not a box.
struct BoxHeader {
    std::uint64_t size = 0;  // header included
    std::array<char, 4> type{};
};

std::optional<BoxHeader> readBoxHeader(std::ifstream& in, std::uint64_t at, std::uint64_t fileSize) {
    if (fileSize - at < 8) return std::nullopt;
    std::array<unsigned char, 16> bytes{};
    in.seekg(static_cast<std::streamoff>(at));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), 8)) return std::nullopt;
    auto bigEndian = [&](std::size_t from, std::size_t count) {
        std::uint64_t value = 0;
        for (std::size_t i = from; i < from + count; ++i) value = value << 8 | bytes[i];
        return value;
    };
    BoxHeader box;
    std::memcpy(box.type.data(), bytes.data() + 4, 4);
    box.size = bigEndian(0, 4);
    std::uint64_t headerSize = 8;
    if (box.size == 1) {  // a 64-bit size follows the type
        if (fileSize - at < 16 || !in.read(reinterpret_cast<char*>(bytes.data()) + 8, 8)) return std::nullopt;
        box.size = bigEndian(8, 8);
        headerSize = 16;
    } else if (box.size == 0) {  // the box runs to the end of the file
        box.size = fileSize - at;
    }
    if (box.size < headerSize) return std::nullopt;
    return box;
}

bool isType(const BoxHeader& box, const char* type) { return std::memcmp(box.type.data(), type, 4) == 0; }

}  // namespace

std::optional<std::uintmax_t> readableLength(const std::filesystem::path& file) {
    std::error_code ec;
    const std::uint64_t fileSize = std::filesystem::file_size(file, ec);
    if (ec) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    // Whole boxes one after the other; a fragment's index (moof) counts
    // only with the samples (mdat) that follow it.
    std::uint64_t at = 0, whole = 0;
    bool header = false, fragments = false;
    while (at < fileSize) {
        auto box = readBoxHeader(in, at, fileSize);
        if (box && isType(*box, "moof")) fragments = true;
        if (!box || box->size > fileSize - at) break;
        at += box->size;
        if (isType(*box, "moov")) header = true;
        if (!isType(*box, "moof")) whole = at;
    }
    // Only a movie in fragments is read short: any other file is the
    // reader's to judge as it is.
    if (at == fileSize && whole == fileSize) return fileSize;
    return header && fragments ? whole : fileSize;
}

bool cutToWholeFragments(const std::filesystem::path& file) {
    const auto length = readableLength(file);
    if (!length) return false;
    std::error_code ec;
    if (*length == std::filesystem::file_size(file, ec) && !ec) return true;
    std::filesystem::resize_file(file, *length, ec);
    return !ec;
}

}  // namespace media
