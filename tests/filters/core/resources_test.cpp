// The bundle images the framework's filters load exist and decode.
#include <gtest/gtest.h>

#include "filters/core/chroma_key_blend_filter.h"
#include "platform/foundation/bundle.h"
#include "platform/gpu/texture_loader.h"
#include "shaders/texture_access.h"

namespace {

TEST(FilterResources, EveryOverexposureMaskIsAStripedPatternOfItsColour) {
    struct Mask {
        std::int64_t setting;
        const char* name;
        // Components run from 0 to 1, as the texture view returns them.
        float r, g, b;  // the stripe colour, roughly
    } masks[] = {{0, "mask1", 0.9f, 0.1f, 0.15f},
                 {1, "maskGreen", 0.1f, 0.7f, 0.3f},
                 {2, "maskBlue", 0.1f, 0.35f, 0.95f},
                 {3, "maskOrange", 1.0f, 0.55f, 0.0f},
                 {4, "maskBlack", 0.0f, 0.0f, 0.0f}};
    gpu::TextureLoader loader(gpu::Device::systemDefault());
    for (const auto& m : masks) {
        auto image = quorin::ChromaKeyBlendFilter::maskImage(m.setting);
        // The name is spelled out in the table so that a setting mapped to another colour's mask
        // fails here, even if that file exists and decodes.
        EXPECT_EQ(image.name, m.name);
        EXPECT_EQ(image.extension, "jpg");
        auto path = foundation::Bundle::main().pathForResource(m.name, "jpg");
        ASSERT_TRUE(path) << m.name;
        auto texture = loader.newTexture(*foundation::readFile(*path));
        ASSERT_TRUE(texture) << m.name;
        shaders::Texture2D view(texture->get());
        EXPECT_EQ(view.width(), 64);
        // Pixel (1, 1) lies on a diagonal stripe and (12, 0) in the white gap between stripes, so
        // redrawn masks must keep both positions.
        auto stripe = view.read(1, 1), white = view.read(12, 0);
        // The tolerance of 0.1, about 25 of 255 levels, leaves room for JPEG loss and for the
        // rounded colours in the table.
        EXPECT_NEAR(stripe.r, m.r, 0.1f) << m.name;
        EXPECT_NEAR(stripe.g, m.g, 0.1f) << m.name;
        EXPECT_NEAR(stripe.b, m.b, 0.1f) << m.name;
        // The sum for pure white is 3, so 2.8 asks for an average of about 0.93 per channel.
        EXPECT_GT(white.r + white.g + white.b, 2.8f) << m.name;
        // Tiles seamlessly: the stripe continues across the wrap.
        EXPECT_NEAR(view.readWrapped(64, 0).r, view.read(0, 0).r, 0.1f);
    }
}

}  // namespace
