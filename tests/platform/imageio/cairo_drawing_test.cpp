// The drawing context over a Cairo context someone else owns (the view
// renderer hands one to each view that draws itself).
#include <gtest/gtest.h>

#include <cairo.h>

#include "platform/imageio/cairo_drawing.h"
#include "platform/imageio/graphics_context.h"

namespace {

using imageio::Image;
namespace drawing = imageio::drawing;

TEST(ContextOverCairo, DrawsUnderTheOwnersTransformAndHandsItsStateBack) {
    drawing::SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 20, 10));
    drawing::ContextPtr cr(cairo_create(surface.get()));
    // Together these map a point (x, y) to the pixel (10 + 2x, 2y).
    cairo_translate(cr.get(), 10, 0);  // the owner has moved to a view's corner
    cairo_scale(cr.get(), 2, 2);       // at two pixels a point
    cairo_set_line_width(cr.get(), 3);
    {
        // The inner scope ends the context before the owner's state is examined, because its
        // destructor is what hands that state back.
        auto context = drawing::contextOver(cr.get(), 2);
        ASSERT_TRUE(context);
        EXPECT_EQ(drawing::cairoOf(*context), cr.get());
        // The destructor has to undo this extra save too, or the owner would be left with the
        // moved origin and the line width of 9.
        context->saveState();  // left unbalanced on purpose
        context->translate(1, 0);
        context->setLineWidth(9);
        context->setFillColor({0, 1, 0, 1});
        // The left edge is 10 + 2 * (1 + 0) = 12 and the right edge 10 + 2 * (1 + 2) = 16.
        context->fillRect({0, 0, 2, 5});  // device x 12..16, the full height
        EXPECT_FALSE(context->makeImage());
    }
    cairo_matrix_t m;
    cairo_get_matrix(cr.get(), &m);
    EXPECT_EQ(drawing::fromCairo(m), (graphics::AffineTransform{2, 0, 0, 2, 10, 0}));
    EXPECT_EQ(cairo_get_line_width(cr.get()), 3);

    auto picture = drawing::imageFromSurface(surface.get());
    ASSERT_TRUE(picture);
    const Image::RGBA green{0, 255, 0, 255}, clear{0, 0, 0, 0};
    // Columns 11 and 16 lie just outside the fill, 12 and 15 just inside. The edges fall on whole
    // pixels, so exact colours can be expected.
    EXPECT_EQ(picture->pixel(11, 5), clear);
    EXPECT_EQ(picture->pixel(12, 0), green);
    EXPECT_EQ(picture->pixel(15, 9), green);
    EXPECT_EQ(picture->pixel(16, 5), clear);
}

TEST(ContextOverCairo, ImagesOfSurfacesCarryTheSameBytes) {
    drawing::SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2, 1));
    {
        drawing::ContextPtr cr(cairo_create(surface.get()));
        cairo_rectangle(cr.get(), 0, 0, 1, 1);
        cairo_set_source_rgba(cr.get(), 1, 0, 0, 1);
        cairo_fill(cr.get());
        cairo_rectangle(cr.get(), 1, 0, 1, 1);
        // Cairo stores this blue multiplied by its alpha, about 128; colorAt() must divide it out
        // again to give 1.
        cairo_set_source_rgba(cr.get(), 0, 0, 1, 0.5);
        cairo_fill(cr.get());
    }
    auto back = drawing::imageFromSurface(surface.get(), 2);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixel(0, 0), (Image::RGBA{255, 0, 0, 255}));
    EXPECT_NEAR(back->colorAt(1, 0).alpha, 0.5, 0.01);
    EXPECT_NEAR(back->colorAt(1, 0).blue, 1, 0.01);
    EXPECT_EQ(back->scale(), 2);
    // An alpha-only surface has no colour to make an image from, so it is refused.
    drawing::SurfacePtr grey(cairo_image_surface_create(CAIRO_FORMAT_A8, 2, 2));
    EXPECT_FALSE(drawing::imageFromSurface(grey.get()));
}

}  // namespace
