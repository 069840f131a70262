/*
 * Draws simple pictures with bright discs and checks that the saliency requests find them, respect
 * the orientation and refuse input they cannot read. A handler takes the picture and fills in the
 * results of the requests passed to it. Pixels and heat maps count rows from the top, while the
 * boxes count from the bottom, so expected points are flipped with 1 - y.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/vision/saliency.h"

namespace {

// A plain grey picture with bright discs (x, y, radius in pixels, top-left origin).
struct Disc {
    int x, y, r;
};
// Each pixel has four bytes in the order blue, green, red, alpha, so 20, 40, 240 gives red on the
// grey of 110. A pixel exactly at the radius stays grey, and an empty list gives an even grey
// picture.
pix::PixelBufferRef picture(int w, int h, std::vector<Disc> discs) {
    auto b = pix::PixelBuffer::create(w, h, pix::PixelFormat::bgra32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = b->row(y) + x * 4;
            p[0] = p[1] = p[2] = 110;
            p[3] = 255;
            for (const auto& d : discs) {
                if ((x - d.x) * (x - d.x) + (y - d.y) * (y - d.y) < d.r * d.r) p[0] = 20, p[1] = 40, p[2] = 240;
            }
        }
    }
    return b;
}

// Points on the edge count as inside. The y runs upwards, as in the boxes.
bool inside(const vision::NormalizedRect& r, double x, double y) {
    return x >= r.x && x <= r.x + r.width && y >= r.y && y <= r.y + r.height;
}

TEST(Saliency, BothRequestsFindTheObjectThatStandsOut) {
    // A red disc in the upper left of a 640 x 480 picture: normalised with the
    // origin at the bottom left its centre is at (0.25, 0.6875).
    auto buffer = picture(640, 480, {{160, 150, 50}});
    vision::AttentionBasedSaliencyImageRequest attention;
    vision::ObjectnessBasedSaliencyImageRequest objectness;
    vision::ImageRequestHandler handler(buffer);
    // The call returns an error or nothing, so false means success. One call serves both requests.
    ASSERT_FALSE(handler.perform({&attention, &objectness}));
    for (auto* request : std::vector<vision::SaliencyImageRequest*>{&attention, &objectness}) {
        ASSERT_EQ(request->results().size(), 1u);
        const auto& observation = request->results().front();
        const auto& map = *observation.pixelBuffer();
        EXPECT_EQ(map.width(), vision::kSaliencyMapSize);
        EXPECT_EQ(map.format(), pix::PixelFormat::oneComponentFloat32);
        ASSERT_FALSE(observation.salientObjects().empty());
        EXPECT_TRUE(inside(observation.salientObjects().front().boundingBox, 0.25, 0.6875));
        // The heat map is hotter on the disc than in the far corner.
        auto at = [&](double x, double yFromTop) {
            return reinterpret_cast<const float*>(map.row(int(yFromTop * map.height())))[int(x * map.width())];
        };
        // The map is read from the top, so the disc's y is 150 / 480 = 0.3125 here and 1 - 0.3125
        // = 0.6875 in the box.
        EXPECT_GT(at(0.25, 0.3125), at(0.9, 0.9) + 0.2f);
    }
    EXPECT_EQ(attention.results().front().salientObjects().size(), 1u);
}

TEST(Saliency, ObjectnessFindsSeveralObjectsAndTheOrientationTurnsTheBoxes) {
    auto buffer = picture(640, 480, {{130, 120, 45}, {500, 360, 45}});
    vision::ObjectnessBasedSaliencyImageRequest objectness;
    ASSERT_FALSE(vision::ImageRequestHandler(buffer).perform({&objectness}));
    const auto& objects = objectness.results().front().salientObjects();
    ASSERT_GE(objects.size(), 2u);
    // Searches the whole list, because the test does not rely on the order in which the objects
    // are reported.
    auto found = [&](const std::vector<vision::RectangleObservation>& list, double x, double y) {
        return std::any_of(list.begin(), list.end(), [&](const auto& o) { return inside(o.boundingBox, x, y); });
    };
    EXPECT_TRUE(found(objects, 130 / 640.0, 1 - 120 / 480.0));
    EXPECT_TRUE(found(objects, 500 / 640.0, 1 - 360 / 480.0));

    // Stored turned (EXIF 6: turn a quarter clockwise to stand up), the first
    // disc lands at the upper right of the upright picture.
    vision::ObjectnessBasedSaliencyImageRequest turned;
    ASSERT_FALSE(vision::ImageRequestHandler(buffer, 6).perform({&turned}));
    // A clockwise quarter turn takes (x, y from the top) to (1 - y, x). The disc at (0.203, 0.25)
    // moves to (0.75, 0.203), which is about 0.797 from the bottom.
    EXPECT_TRUE(found(turned.results().front().salientObjects(), 1 - 120 / 480.0, 1 - 130 / 640.0));
}

TEST(Saliency, PicturesItCannotReadAreRefused) {
    vision::AttentionBasedSaliencyImageRequest request;
    // Each case has one reason to be refused. The last picture is readable, but 9 lies outside the
    // EXIF orientations 1 to 8.
    struct Case {
        pix::PixelBufferRef buffer;
        int orientation;
        vision::VisionError::Code code;
    } cases[] = {
        {nullptr, 1, vision::VisionError::Code::invalidImage},
        {pix::PixelBuffer::create(64, 64, pix::PixelFormat::depthFloat32), 1, vision::VisionError::Code::unsupportedFormat},
        {picture(64, 64, {}), 9, vision::VisionError::Code::invalidImage},
    };
    // The same request serves every case and must have no results after each failure.
    for (const auto& c : cases) {
        auto error = vision::ImageRequestHandler(c.buffer, c.orientation).perform({&request});
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code, c.code);
        EXPECT_TRUE(request.results().empty());
    }
}

}  // namespace
