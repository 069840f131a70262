// Checks shared by the look tests of filters/looks, filters/film_effects and
// filters/titles: what one render of a look binds where, on both paths.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "filters/core/filter_renderer.h"
#include "filters/looks/filter_catalogue.h"
#include "filters/looks/look_filter.h"
#include "platform/gpu/trace.h"
#include "tests/filters/core/frames.h"

namespace lookchecks {

using Bytes = std::vector<std::uint8_t>;

template <class T>
Bytes bytesOf(const T& value) {
    Bytes out(sizeof value);
    std::memcpy(out.data(), &value, sizeof value);
    return out;
}

// A look's row as the tables give it: images by name, "name.pvr" for a PVR
// image, separated by blanks.
struct Expected {
    int code;
    std::string className;
    std::string kernel;
    std::string images;
    std::vector<Bytes> buffers = {bytesOf(1.0f)};  // `intensity` alone by default
    std::string label = {};                        // the class name unless given

    std::vector<std::string> imageNames() const {
        std::istringstream in(images);
        std::vector<std::string> names;
        for (std::string word; in >> word;) names.push_back(word.substr(0, word.rfind(".pvr")));
        return names;
    }
    std::string encoderLabel() const { return label.empty() ? className : label; }
};

// A row of a test table: what a look should be, and how to make one.
struct Row {
    Expected expected;
    std::function<std::unique_ptr<quorin::LookFilter>()> make;
};

template <class Look>
Row row(Expected e) {
    return {std::move(e), [] { return std::make_unique<Look>(); }};
}

// The pass of one render: label, kernel, texture 0 the output, 1 the input,
// the images from 2 (each decoded, so found under its extension), nothing
// above them, and the buffers by index.
inline void expectPass(const gpu::TracedPass& pass, const Expected& e, const void* output, const void* input) {
    SCOPED_TRACE(e.className);
    EXPECT_EQ(pass.label, e.encoderLabel());
    EXPECT_EQ(pass.kernel, e.kernel);
    ASSERT_TRUE(pass.texture(0) && pass.texture(1));
    EXPECT_EQ(pass.texture(0)->contents ? static_cast<const void*>(pass.texture(0)->contents)
                                        : static_cast<const void*>(pass.texture(0)->texture),
              output);
    EXPECT_EQ(pass.texture(1)->contents ? static_cast<const void*>(pass.texture(1)->contents)
                                        : static_cast<const void*>(pass.texture(1)->texture),
              input);
    auto names = e.imageNames();
    ASSERT_EQ(pass.textures.size(), names.size() + 2);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto* texture = pass.texture(static_cast<int>(i) + 2);
        ASSERT_TRUE(texture) << names[i];
        EXPECT_EQ(texture->label, names[i]);
    }
    ASSERT_EQ(pass.buffers.size(), e.buffers.size());
    for (std::size_t i = 0; i < e.buffers.size(); ++i) {
        EXPECT_EQ(pass.buffers[i].index, static_cast<int>(i));
        EXPECT_EQ(pass.buffers[i].bytes, e.buffers[i]) << "buffer " << i;
    }
}

// Renders a small frame through the pixel-buffer path and a small texture
// through the texture path, and checks both passes.
inline void expectBindings(quorin::FilterRenderer& look, const Expected& e) {
    look.prepareFilter(testframes::bgra(5, 3), 3);
    auto frame = testframes::solid(5, 3, {180, 120, 60, 255});
    {
        gpu::TraceRecorder trace;
        auto output = look.renderPixelBuffer(frame);
        ASSERT_TRUE(output) << e.className;
        auto passes = trace.passes();
        ASSERT_FALSE(passes.empty());
        expectPass(passes.front(), e, passes.size() == 1 ? output->baseAddress() : passes.front().texture(0)->contents,
                   frame->baseAddress());
    }
    look.prepareTextures();
    auto still = testframes::rgbaTexture(5, 3, [](int x, int y) {
        return testframes::RGBA{std::uint8_t(40 * x), std::uint8_t(60 * y), 90, 255};
    });
    gpu::TraceRecorder trace;
    auto output = look.renderTexture(still);
    ASSERT_TRUE(output) << e.className;
    auto passes = trace.passes();
    ASSERT_EQ(passes.size(), 1u) << e.className << ": the texture path is one pass";
    expectPass(passes.front(), e, output.get(), still.get());
    EXPECT_EQ(output->pixelFormat(), gpu::PixelFormat::rgba32);
}

// Every row: its class's description, code, common defaults and bindings.
inline void expectEveryRow(const std::vector<Row>& rows) {
    for (const auto& r : rows) {
        auto look = r.make();
        EXPECT_EQ(look->description(), r.expected.className + " (Metal)");
        EXPECT_EQ(look->filterCode(), r.expected.code) << r.expected.className;
        EXPECT_EQ(float(look->threshold), 0.2f);
        EXPECT_EQ(float(look->quantizationLevels), 15.0f);
        EXPECT_FALSE(look->unavailableReason()) << r.expected.className;
        expectBindings(*look, r.expected);
    }
}

// A folder's catalogue lists the classes of the coded rows, in order.
inline void expectCatalogue(const std::vector<quorin::FilterCatalogueEntry>& entries, const std::vector<Row>& rows) {
    ASSERT_LE(entries.size(), rows.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].code, rows[i].expected.code);
        EXPECT_EQ(entries[i].className, rows[i].expected.className);
        auto made = entries[i].make();
        auto expected = rows[i].make();
        EXPECT_EQ(typeid(*made), typeid(*expected)) << rows[i].expected.className;
    }
}

}  // namespace lookchecks
