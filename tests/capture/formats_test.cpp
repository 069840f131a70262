/*
 * Checks how the capture code picks camera formats, frame rates, exposure times and buffer sizes,
 * and how it reads and mixes depth maps. The plain tests call free functions on hand-made formats,
 * values and small maps, with the expected results listed in tables. The ManagerTest ones drive a
 * manager from the fixture: it is made, its capture session is set up, and after each setter the
 * session queue is drained before the device, the output or the delegate's reports are read. Those
 * reports pile up within a test, so later checks index past the earlier ones.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "capture/depth_mix_filter.h"
#include "tests/capture/manager_fixture.h"

namespace {

using capturemgrtest::ManagerTest;
using pix::PixelFormat;
namespace S = quorin::MainSettings;

// Each call makes a new object, so two formats with equal arguments are still different ones to a
// search that compares references.
capture::DeviceFormatRef format(int width, int height, double maxRate, PixelFormat subtype) {
    auto f = std::make_shared<capture::DeviceFormat>();
    f->dimensions = {width, height};
    f->mediaSubType = subtype;
    f->videoSupportedFrameRateRanges = {{1, maxRate}};
    return f;
}

// The list is laid out so that a match lying before the active format, or beyond its size and
// rate, would show up as a wrong index. Starting at 1, the x420 at 0 is passed over and 4 is
// found.
TEST(FormatVariant, SearchesOnlyFromTheActiveFormatToTheEndOfItsSizeAndRate) {
    const auto v420 = PixelFormat::yuv420Video, x420 = PixelFormat::yuv420TenBit, x422 = PixelFormat::yuv422TenBit;
    const std::vector<capture::DeviceFormatRef> f = {
        format(1920, 1080, 30, x420),  // 0: before the active one
        format(1920, 1080, 30, v420),  // 1: active
        format(1920, 1080, 30, PixelFormat::yuv420Full),
        format(1920, 1080, 30, x422),  // 3
        format(1920, 1080, 30, x420),  // 4
        format(1920, 1080, 60, v420),  // 5: another rate ends the run
        format(1920, 1080, 60, x420),  // 6
        format(3840, 2160, 60, x420),  // 7: another size
        format(3840, 2160, 60, v420),  // 8
    };
    // The active format itself counts as a match (0 and 7 find themselves), while 8 finds nothing
    // because the only x420 of its size stands before it.
    struct Case {
        int active;
        PixelFormat target;
        int expected;  // -1: none in the run
    } cases[] = {{1, x420, 4}, {1, x422, 3}, {0, x420, 0}, {5, x420, 6}, {5, x422, -1}, {8, x420, -1}, {7, x420, 7}};
    // The result has two levels: it holds a value whenever the active format is in the list, and
    // that value is null when the run has no such variant.
    for (const auto& c : cases) {
        auto found = quorin::formatVariant(f, f[c.active], c.target);
        ASSERT_TRUE(found) << c.active;
        EXPECT_EQ(*found, c.expected < 0 ? nullptr : f[c.expected]) << c.active;
    }
    // This format equals entry 1 in every field but is not an element of the list, so there is no
    // starting point and the outer result is empty.
    EXPECT_FALSE(quorin::formatVariant(f, format(1920, 1080, 30, v420), x420));
}

// The slider value is raised to the fifth power and scaled between the bounds. At 0.5 the power is
// 1/32, so bounds of 0.001 and 0.5 s give 0.001 + 0.499 / 32, about 0.0166 s.
TEST(ExposureCurve, RisesWithTheFifthPowerBetweenBoundsOfAtLeastOneTwelveThousandth) {
    const double floor = 1.0 / 12000;
    struct Case {
        double value, min, max, expected;
    } cases[] = {
        {0, 1.0 / 24000, 1, floor},  // a shorter minimum is raised
        {1, 1.0 / 24000, 1, 1},
        {0.5, 0.001, 0.5, 0.001 + (0.5 - 0.001) / 32},
        {0.8, 0.0001, 0.1, 0.0001 + (0.1 - 0.0001) * std::pow(0.8, 5)},
        {0.3, 0, 0, floor},  // both bounds raised
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(quorin::exposureDurationForSliderValue(c.value, c.min, c.max), c.expected, 1e-7) << c.value;
        // With both bounds raised to the floor the range has no width, so no slider position can
        // be recovered from the duration. Near 0, an error of 1e-7 of the range would already move
        // the slider by about 0.04.
        if (c.max > floor && c.value > 0) {  // the fifth root magnifies rounding near 0
            EXPECT_NEAR(quorin::sliderValueForExposureDuration(c.expected, c.min, c.max), c.value, 1e-4) << c.value;
        }
    }
}

// Broadcast rates are rounded names for multiples of 1000/1001: 29.97 stands for 30000/1001, so
// one frame lasts exactly 1001/30000 s. Taking the decimal literally would let timestamps drift.
TEST(FrameDuration, IsExactForWholeAndBroadcastRates) {
    struct Case {
        double rate;
        std::int64_t value;
        std::int32_t timescale;
    } cases[] = {{30, 1, 30}, {29.97, 1001, 30000}, {59.94, 1001, 60000}, {23.976, 1001, 24000}, {240, 1, 240}};
    for (const auto& c : cases) {
        auto d = quorin::frameDurationForRate(c.rate);
        EXPECT_EQ(d.value, c.value) << c.rate;
        EXPECT_EQ(d.timescale, c.timescale) << c.rate;
    }
    // Zero and negative rates have no frame duration and give an invalid time.
    EXPECT_FALSE(quorin::frameDurationForRate(0).isValid());
    EXPECT_FALSE(quorin::frameDurationForRate(-5).isValid());
}

TEST_F(ManagerTest, FrameRatesSetTheExactDurationOrWarn) {
    auto& m = make();
    m.setUpCaptureSession();
    auto device = m.videoDeviceInput()->device();
    m.setFrameRate(29.97);
    drainSession();
    EXPECT_EQ(device->activeVideoMinFrameDuration(), pix::MediaTime::make(1001, 30000));
    EXPECT_EQ(device->activeVideoMaxFrameDuration(), pix::MediaTime::make(1001, 30000));
    EXPECT_TRUE(delegate->reports().empty());

    // No format reaches this rate, so the request ends in a warning, with the active format kept
    // and the device left unlocked.
    const auto active = device->activeFormat();
    m.setFrameRate(10000);
    drainSession();
    ASSERT_EQ(delegate->reports().size(), 1u);
    EXPECT_TRUE(delegate->reports()[0].warning);
    EXPECT_EQ(device->activeFormat(), active);
    EXPECT_FALSE(device->isLockedForConfiguration());

    // One refused configuration lock turns an otherwise valid rate into an error, not a warning,
    // that carries the device's own message.
    device->failLocksForTesting(1);
    m.setFrameRate(30);
    drainSession();
    ASSERT_EQ(delegate->reports().size(), 2u);
    EXPECT_FALSE(delegate->reports()[1].warning);
    EXPECT_NE(delegate->reports()[1].message.find("The device is in use"), std::string::npos);
}

// A rate the active format lacks moves the camera to the first format of the
// same size that has it (1080p: 30, 60, 120 and 240 fps formats, in that order).
TEST_F(ManagerTest, AFrameRateSwitchesToTheFirstFormatOfTheSameSizeThatHasIt) {
    quorin::MainSettings::defaultSettings.quorinModeTag = 5;
    quorin::MainSettings::runTimeValues.sessionPreset = std::string("high");
    auto& m = make();
    m.setUpCaptureSession();
    auto device = m.videoDeviceInput()->device();
    ASSERT_EQ(device->activeFormat()->dimensions, (capture::Dimensions{1920, 1080}));
    // The cases share one device, so each starts from the format the last one left. After 240,
    // asking for 100 moves down to the 120 format, the first whose top rate is high enough, and 25
    // goes back to the 30 one.
    struct Case {
        double rate;
        double formatTop;  // the top rate of the format it lands on
        std::int64_t durationValue, durationScale;
    } cases[] = {{240, 240, 1, 240}, {100, 120, 1, 100}, {50, 60, 1, 50}, {25, 30, 1, 25}, {59.94, 60, 1001, 60000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        m.setFrameRate(c.rate);
        drainSession();
        auto format = device->activeFormat();
        EXPECT_EQ(format->dimensions, (capture::Dimensions{1920, 1080}));
        EXPECT_EQ(format->maxFrameRate(), c.formatTop);
        EXPECT_EQ(format->mediaSubType, pix::PixelFormat::yuv420Video);  // the first of its rate
        EXPECT_EQ(device->activeVideoMinFrameDuration(), pix::MediaTime::make(c.durationValue, c.durationScale));
        EXPECT_EQ(device->activeVideoMaxFrameDuration(), pix::MediaTime::make(c.durationValue, c.durationScale));
        EXPECT_FALSE(device->isLockedForConfiguration());
    }
    EXPECT_TRUE(delegate->reports().empty());
}

TEST_F(ManagerTest, ExposureDurationNeedsACameraAndFollowsItsActiveFormat) {
    auto& m = make();
    EXPECT_FALSE(m.exposureDurationForSliderValue(0.5));
    m.setUpCaptureSession();
    auto format = m.videoDeviceInput()->device()->activeFormat();
    // Slider value 1 is the top of the curve, the longest exposure of the active format. The
    // result counts in nanoseconds, hence the tolerance of one tick.
    auto d = m.exposureDurationForSliderValue(1);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->timescale, 1000000000);
    EXPECT_NEAR(d->seconds(), format->maxExposureDuration.seconds(), 1e-9);
}

// The order of calls matters: asking for preview size changes nothing while the output sizes its
// buffers automatically, and takes effect only once full size has turned that off.
TEST_F(ManagerTest, BufferSizeSwitchesBetweenFullAndPreviewSize) {
    auto& m = make();
    m.setUpCaptureSession();
    auto& out = *m.videoDataOutput();
    m.setVideoBufferSize(false);  // automatic: nothing changes
    drainSession();
    EXPECT_TRUE(out.automaticallyConfiguresOutputBufferDimensions());
    m.setVideoBufferSize(true);
    drainSession();
    EXPECT_FALSE(out.automaticallyConfiguresOutputBufferDimensions());
    EXPECT_FALSE(out.deliversPreviewSizedOutputBuffers());
    m.setVideoBufferSize(false);
    drainSession();
    EXPECT_TRUE(out.deliversPreviewSizedOutputBuffers());
}

// Values run row by row and their number must be a multiple of the width: six values at width 3
// make two rows. Rows are copied one at a time because a buffer's rows may be padded.
pix::PixelBufferRef depthMap(std::vector<float> values, int width) {
    auto map = pix::PixelBuffer::create(width, static_cast<int>(values.size()) / width, PixelFormat::depthFloat32);
    for (int y = 0; y < map->height(); ++y) std::memcpy(map->row(y), &values[y * width], width * 4);
    return map;
}

TEST(DepthHelpers, MinMaxSkipsHolesAndAMapWithoutFiniteValuesHasNoRange) {
    const float inf = INFINITY, nan = NAN;
    auto range = quorin::minMaxDepthValues(*depthMap({2, nan, 0.5f, inf, 3, -inf}, 3), quorin::DepthTextureFormat::r32Float);
    ASSERT_TRUE(range);
    EXPECT_EQ(range->first, 0.5f);
    EXPECT_EQ(range->second, 3.f);
    EXPECT_FALSE(quorin::minMaxDepthValues(*depthMap({nan, inf, -inf, nan}, 2), quorin::DepthTextureFormat::r32Float));
    // The stated texture format must match the map: reading 32-bit floats as 16-bit ones is
    // refused with an empty result.
    EXPECT_FALSE(quorin::minMaxDepthValues(*depthMap({1, 2}, 2), quorin::DepthTextureFormat::r16Float));
    EXPECT_EQ(quorin::depthTextureFormat(PixelFormat::disparityFloat16), quorin::DepthTextureFormat::r16Float);
    EXPECT_FALSE(quorin::depthTextureFormat(PixelFormat::bgra32));
}

TEST(DepthHelpers, MixShowsTheEffectWhereTheDepthPassesTheIntensity) {
    auto camera = pix::PixelBuffer::create(4, 2, PixelFormat::bgra32);
    auto effect = pix::PixelBuffer::create(4, 2, PixelFormat::bgra32);
    for (int y = 0; y < 2; ++y) {
        std::memset(camera->row(y), 10, camera->bytesPerRow());
        std::memset(effect->row(y), 250, effect->bytesPerRow());
    }
    // The map is 2 x 1 for a 4 x 2 picture, so each depth value covers two columns. The checks
    // read columns 0 and 3, the ones farthest from the boundary between them.
    auto depth = depthMap({0, 1}, 2);  // left half near, right half far
    quorin::DepthMixFilter mix;
    EXPECT_FALSE(mix.render(camera, effect, depth, quorin::DepthTextureFormat::r32Float));
    mix.prepare(pix::makeFormatDescription(*camera), 3);
    ASSERT_TRUE(mix.isPrepared());
    // The pair is the depth range of this map, 0 to 1. The near half then keeps the camera's 10
    // and the far half takes the effect's 250.
    mix.depthRenderParameters = {0, 1};
    auto out = mix.render(camera, effect, depth, quorin::DepthTextureFormat::r32Float);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->row(0)[0], 10);
    EXPECT_EQ(out->row(0)[3 * 4], 250);
    // Flipping swaps the two sides, so the effect now shows in the near half, and it applies at
    // the next render without preparing again.
    mix.flipValue = 1;
    out = mix.render(camera, effect, depth, quorin::DepthTextureFormat::r32Float);
    EXPECT_EQ(out->row(1)[0], 250);
    EXPECT_EQ(out->row(1)[3 * 4], 10);
}

}  // namespace
