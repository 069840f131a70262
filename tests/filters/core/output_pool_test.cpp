// The output pool builder: BGRA only, colour tags carried forward, the
// colour space chosen from the tags, and the pool filled in advance.
#include <gtest/gtest.h>

#include "filters/core/filter_output_pool.h"
#include "platform/foundation/console.h"

namespace {

namespace key = pix::attachment;
using foundation::PlistDict;

TEST(FilterOutputPool, ChoosesColourSpaceAndPropagatesColourTags) {
    // The cases pin down two rules. An explicit colour space tag wins; without one, P3 primaries
    // give Display P3 and everything else device RGB. Transfer function and matrix are carried
    // only together with primaries, so a lone matrix yields no tags, and the colour space tag
    // itself is not among those carried.
    struct Case {
        const char* name;
        PlistDict extensions;
        const char* colorSpace;
        PlistDict propagated;
    } cases[] = {
        {"no extensions", {}, key::colorSpaceDeviceRGB, {}},
        {"P3 primaries",
         {{key::colorPrimaries, key::primariesP3D65}, {key::transferFunction, key::transferITU709}},
         key::colorSpaceDisplayP3,
         {{key::colorPrimaries, key::primariesP3D65}, {key::transferFunction, key::transferITU709}}},
        {"colour space wins over primaries",
         {{key::colorPrimaries, key::primariesP3D65}, {key::colorSpace, "ITUR_2100_HLG"}},
         "ITUR_2100_HLG",
         {{key::colorPrimaries, key::primariesP3D65}}},
        {"709 primaries keep device RGB",
         {{key::colorPrimaries, key::primariesITU709}, {key::yCbCrMatrix, key::matrixITU709}},
         key::colorSpaceDeviceRGB,
         {{key::colorPrimaries, key::primariesITU709}, {key::yCbCrMatrix, key::matrixITU709}}},
        {"matrix without primaries is not carried", {{key::yCbCrMatrix, key::matrixITU709}}, key::colorSpaceDeviceRGB, {}},
    };
    for (const auto& c : cases) {
        auto made = quorin::makeFilterOutputPool(pix::makeVideoFormatDescription(pix::PixelFormat::bgra32, 32, 18, c.extensions), 3);
        ASSERT_TRUE(made.pool) << c.name;
        EXPECT_EQ(made.colorSpace, c.colorSpace) << c.name;
        EXPECT_EQ(made.pool->attributes().width, 32);
        EXPECT_EQ(made.pool->attributes().height, 18);
        EXPECT_EQ(made.pool->attributes().format, pix::PixelFormat::bgra32);
        // The tags are read from a buffer the pool hands out, since that is where a render's
        // output would get them.
        auto buffer = made.pool->createPixelBuffer();
        // The loop below looks only for the expected tags, so the count is what catches an extra
        // one, such as a matrix carried without primaries.
        EXPECT_EQ(buffer->attachments().size(), c.propagated.size()) << c.name;
        for (const auto& [k, v] : c.propagated) {
            // Fatal because the next line dereferences the result.
            ASSERT_TRUE(buffer->attachmentText(k)) << c.name << " " << k;
            EXPECT_EQ(*buffer->attachmentText(k), *v.get<std::string>());
        }
        ASSERT_TRUE(made.outputFormatDescription);
        EXPECT_EQ(made.outputFormatDescription->pixelFormat(), pix::PixelFormat::bgra32);
        EXPECT_EQ(made.outputFormatDescription->width, 32);
    }
}

TEST(FilterOutputPool, PrintsTheFormatAndRefusesNonBGRA) {
    foundation::ConsoleCapture console;
    auto yuv = pix::makeVideoFormatDescription(pix::PixelFormat::yuv420Full, 64, 48);
    auto made = quorin::makeFilterOutputPool(yuv, 3);
    EXPECT_FALSE(made.pool);
    EXPECT_FALSE(made.colorSpace);
    EXPECT_FALSE(made.outputFormatDescription);
    // The format line is printed even though the format is refused, so the console shows what was
    // passed in.
    EXPECT_EQ(console.lines(), std::vector<std::string>{"inputFormatDescription :  " + yuv->text()});

    console.clear();
    // The quiet setting suppresses the format line for an accepted format.
    quorin::makeFilterOutputPool(pix::makeVideoFormatDescription(pix::PixelFormat::bgra32, 8, 8), 2, quorin::PoolLog::quiet);
    EXPECT_TRUE(console.lines().empty());
    // A null description is refused like a wrong format, with no pool in the result.
    EXPECT_FALSE(quorin::makeFilterOutputPool(nullptr, 3).pool);
}

TEST(FilterOutputPool, IsPrimedWithTheHintsWorthOfBuffers) {
    auto made = quorin::makeFilterOutputPool(pix::makeVideoFormatDescription(pix::PixelFormat::bgra32, 16, 16), 3);
    ASSERT_TRUE(made.pool);
    EXPECT_EQ(made.pool->attributes().minimumBufferCount, 3);
    EXPECT_EQ(made.pool->buffersFree(), 3);  // made, handed back, waiting
    EXPECT_EQ(made.pool->buffersOut(), 0);
    // Renders take buffers without a threshold: a fourth in flight is made.
    std::vector<pix::PixelBufferRef> inFlight;
    // The vector keeps every buffer alive, so none returns to the pool. The first three use up the
    // primed ones and the fourth has to be made on demand, which leaves none free.
    for (int i = 0; i < 4; ++i) inFlight.push_back(made.pool->createPixelBuffer());
    EXPECT_TRUE(inFlight.back());
    EXPECT_EQ(made.pool->buffersFree(), 0);

    // This pool asks for a minimum of 0 buffers, so the five free ones counted below come from the
    // priming call alone.
    auto pool = pix::PixelBufferPool::create({4, 4, pix::PixelFormat::bgra32, 0, {}});
    quorin::primeFilterOutputPool(pool, 5);
    EXPECT_EQ(pool->buffersFree(), 5);
}

}  // namespace
