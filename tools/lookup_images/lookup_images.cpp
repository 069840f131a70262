// Build-time generator of the bundle's lookup and pattern images.
//
//   lookup_images <output folder> <description file>...
//
// A description file has one image per line:
//
//   <file name> <width> <height> <pattern> <arguments...>
//
// The file name's extension picks the encoding: ".png", ".jpg" (quality 92)
// or ".pvr" (uncompressed RGBA, version 3). '#' starts a comment. Patterns:
//
//   solid    COLOR
//   stripes  COLOR COLOR period=N      diagonal stripes, N pixels per pair;
//                                      tiles when the size is a multiple of N
//   checker  COLOR COLOR cell=N
//   gradient COLOR COLOR [vertical]    left to right (top to bottom)
//   radial   COLOR COLOR               centre colour to corner colour
//   lookup3d [saturation=S] [contrast=C]
//            a 3D colour lookup in the tile layout the kernels read (square:
//            sqrt(n) x sqrt(n) tiles of n x n for n levels, so 512 x 512 is
//            64 levels); with no arguments the identity
//   curves   [gamma=G] [contrast=C]    a tone curve table, one row
//
// COLOR is #rrggbb or #rrggbbaa. Files are written only when their bytes
// change, so a rebuild touches nothing it need not.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace {

struct Color {
    float r = 0, g = 0, b = 0, a = 1;
};

struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    void set(int x, int y, Color c) {
        auto* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
        auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
        p[0] = byte(c.r), p[1] = byte(c.g), p[2] = byte(c.b), p[3] = byte(c.a);
    }
};

Color mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

std::optional<Color> parseColor(const std::string& text) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
    auto channel = [&](std::size_t at) { return std::stoi(text.substr(at, 2), nullptr, 16) / 255.0f; };
    try {
        return Color{channel(1), channel(3), channel(5), text.size() == 9 ? channel(7) : 1.0f};
    } catch (...) {
        return std::nullopt;
    }
}

struct Line {
    std::string file;
    int width = 0, height = 0;
    std::string pattern;
    std::vector<Color> colors;
    std::map<std::string, float> options;
    std::vector<std::string> flags;
};

bool isColorWord(const std::string& word) {
    return word.size() > 1 && word[0] == '#' && std::isxdigit(static_cast<unsigned char>(word[1]));
}

// None for a blank or comment line; none with `error` set for a bad one.
std::optional<Line> parseLine(const std::string& text, std::string& error) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) {
        if (word[0] == '#' && !isColorWord(word)) break;  // a comment runs to the end of the line
        words.push_back(word);
    }
    if (words.empty()) return std::nullopt;
    Line line;
    line.file = words[0];
    try {
        if (words.size() < 4) throw std::invalid_argument("short");
        line.width = std::stoi(words[1]);
        line.height = std::stoi(words[2]);
    } catch (...) {
        error = "expected: <file> <width> <height> <pattern> ...";
        return std::nullopt;
    }
    if (line.width < 1 || line.height < 1 || line.width > 8192 || line.height > 8192) {
        error = "size out of range";
        return std::nullopt;
    }
    line.pattern = words[3];
    for (std::size_t i = 4; i < words.size(); ++i) {
        const auto& word = words[i];
        if (isColorWord(word)) {
            auto c = parseColor(word);
            if (!c) {
                error = "bad colour " + word;
                return std::nullopt;
            }
            line.colors.push_back(*c);
        } else if (auto eq = word.find('='); eq != std::string::npos) {
            try {
                line.options[word.substr(0, eq)] = std::stof(word.substr(eq + 1));
            } catch (...) {
                error = "bad number in " + word;
                return std::nullopt;
            }
        } else {
            line.flags.push_back(word);
        }
    }
    return line;
}

float option(const Line& l, const char* name, float fallback) {
    auto it = l.options.find(name);
    return it == l.options.end() ? fallback : it->second;
}

// Coverage of pattern `inside(x, y)` over a pixel, 4 x 4 samples.
template <class F>
float coverage(int x, int y, F inside) {
    int hits = 0;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) hits += inside(x + (i + 0.5f) / 4, y + (j + 0.5f) / 4) ? 1 : 0;
    return hits / 16.0f;
}

std::optional<Image> render(const Line& l, std::string& error) {
    Image img{l.width, l.height, std::vector<std::uint8_t>(static_cast<std::size_t>(l.width) * l.height * 4)};
    auto need = [&](std::size_t n) {
        if (l.colors.size() < n) error = l.pattern + " needs " + std::to_string(n) + " colours";
        return l.colors.size() >= n;
    };
    if (l.pattern == "solid") {
        if (!need(1)) return std::nullopt;
        for (int y = 0; y < l.height; ++y)
            for (int x = 0; x < l.width; ++x) img.set(x, y, l.colors[0]);
    } else if (l.pattern == "stripes") {
        if (!need(2)) return std::nullopt;
        float period = std::max(2.0f, option(l, "period", 16));
        for (int y = 0; y < l.height; ++y)
            for (int x = 0; x < l.width; ++x) {
                float t = coverage(x, y, [&](float px, float py) { return std::fmod(px + py, period) >= period / 2; });
                img.set(x, y, mix(l.colors[0], l.colors[1], t));
            }
    } else if (l.pattern == "checker") {
        if (!need(2)) return std::nullopt;
        int cell = std::max(1, static_cast<int>(option(l, "cell", 8)));
        for (int y = 0; y < l.height; ++y)
            for (int x = 0; x < l.width; ++x) img.set(x, y, l.colors[((x / cell) + (y / cell)) % 2]);
    } else if (l.pattern == "gradient") {
        if (!need(2)) return std::nullopt;
        bool vertical = std::find(l.flags.begin(), l.flags.end(), "vertical") != l.flags.end();
        for (int y = 0; y < l.height; ++y)
            for (int x = 0; x < l.width; ++x) {
                float t = vertical ? (l.height > 1 ? y / float(l.height - 1) : 0) : (l.width > 1 ? x / float(l.width - 1) : 0);
                img.set(x, y, mix(l.colors[0], l.colors[1], t));
            }
    } else if (l.pattern == "radial") {
        if (!need(2)) return std::nullopt;
        float cx = l.width / 2.0f, cy = l.height / 2.0f, corner = std::hypot(cx, cy);
        for (int y = 0; y < l.height; ++y)
            for (int x = 0; x < l.width; ++x)
                img.set(x, y, mix(l.colors[0], l.colors[1], std::hypot(x + 0.5f - cx, y + 0.5f - cy) / corner));
    } else if (l.pattern == "lookup3d") {
        int n = static_cast<int>(std::lround(std::cbrt(double(l.width) * l.width)));
        int tiles = static_cast<int>(std::lround(std::sqrt(double(n))));
        if (l.width != l.height || tiles * tiles != n || n * tiles != l.width || n < 2) {
            error = "lookup3d needs a square of sqrt(n) x sqrt(n) tiles of n x n (64 x 64, 512 x 512, ...)";
            return std::nullopt;
        }
        float saturation = option(l, "saturation", 1), contrast = option(l, "contrast", 1);
        for (int b = 0; b < n; ++b)
            for (int g = 0; g < n; ++g)
                for (int r = 0; r < n; ++r) {
                    Color c{r / float(n - 1), g / float(n - 1), b / float(n - 1), 1};
                    float luma = 0.2125f * c.r + 0.7154f * c.g + 0.0721f * c.b;
                    c = mix(Color{luma, luma, luma, 1}, c, saturation);
                    c = {(c.r - 0.5f) * contrast + 0.5f, (c.g - 0.5f) * contrast + 0.5f, (c.b - 0.5f) * contrast + 0.5f, 1};
                    img.set((b % tiles) * n + r, (b / tiles) * n + g, c);
                }
    } else if (l.pattern == "curves") {
        float gamma = option(l, "gamma", 1), contrast = option(l, "contrast", 1);
        for (int y = 0; y < l.height; ++y)
            for (int x = 0; x < l.width; ++x) {
                float v = l.width > 1 ? x / float(l.width - 1) : 0;
                v = (std::pow(v, 1.0f / gamma) - 0.5f) * contrast + 0.5f;
                img.set(x, y, {v, v, v, 1});
            }
    } else {
        error = "unknown pattern " + l.pattern;
        return std::nullopt;
    }
    return img;
}

std::vector<std::uint8_t> encodePNG(const Image& img) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(img.width);
    image.height = static_cast<png_uint_32>(img.height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, img.rgba.data(), 0, nullptr)) return {};
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, img.rgba.data(), 0, nullptr)) return {};
    out.resize(size);
    return out;
}

std::vector<std::uint8_t> encodeJPEG(const Image& img) {
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(img.width);
    info.image_height = static_cast<JDIMENSION>(img.height);
    info.input_components = 4;
    info.in_color_space = JCS_EXT_RGBA;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 92, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        auto* row = const_cast<std::uint8_t*>(&img.rgba[static_cast<std::size_t>(info.next_scanline) * img.width * 4]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<std::uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

std::vector<std::uint8_t> encodePVR(const Image& img) {
    std::vector<std::uint8_t> out;
    auto put = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    put(0x03525650);                            // version
    put(0);                                     // flags
    put('r' | 'g' << 8 | 'b' << 16 | 'a' << 24);  // channel order
    put(8 | 8 << 8 | 8 << 16 | 8 << 24);          // bits per channel
    put(0);                                     // linear colour space
    put(0);                                     // unsigned normalised bytes
    put(static_cast<std::uint32_t>(img.height));
    put(static_cast<std::uint32_t>(img.width));
    for (std::uint32_t v : {1u, 1u, 1u, 1u, 0u}) put(v);  // depth, surfaces, faces, mip levels, metadata
    out.insert(out.end(), img.rgba.begin(), img.rgba.end());
    return out;
}

bool writeIfChanged(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ifstream existing(path, std::ios::binary);
    if (existing) {
        std::vector<std::uint8_t> old((std::istreambuf_iterator<char>(existing)), {});
        if (old == bytes) return true;
    }
    auto temporary = path;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) return false;
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    return !ec;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: lookup_images <output folder> <description file>...\n";
        return 2;
    }
    std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    int failures = 0;
    for (int a = 2; a < argc; ++a) {
        std::ifstream in(argv[a]);
        if (!in) {
            std::cerr << argv[a] << ": cannot read\n";
            ++failures;
            continue;
        }
        std::string text;
        for (int number = 1; std::getline(in, text); ++number) {
            std::string error;
            auto line = parseLine(text, error);
            std::optional<Image> image;
            if (line) image = render(*line, error);
            std::string extension = line ? std::filesystem::path(line->file).extension().string() : "";
            std::vector<std::uint8_t> bytes;
            if (image) {
                if (extension == ".png") bytes = encodePNG(*image);
                else if (extension == ".jpg") bytes = encodeJPEG(*image);
                else if (extension == ".pvr") bytes = encodePVR(*image);
                else error = "unknown extension " + extension;
            }
            if (line && line->file.find('/') != std::string::npos) error = "a file name, not a path";
            if (!error.empty() || (image && bytes.empty())) {
                std::cerr << argv[a] << ":" << number << ": " << (error.empty() ? "could not encode" : error) << "\n";
                ++failures;
                continue;
            }
            if (line && !writeIfChanged(folder / line->file, bytes)) {
                std::cerr << argv[a] << ":" << number << ": could not write " << line->file << "\n";
                ++failures;
            }
        }
    }
    return failures == 0 ? 0 : 1;
}
