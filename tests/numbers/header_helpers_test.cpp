// The header's inline helpers give the library's own conversions and the
// tool's rule for a point in view.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

#include "support/test_support.h"
#include "vantro.h"

namespace {

using vantro::test::Context;

// A q16-mode context stores what its float setter is given as q16; a
// float-mode one stores what its q16 setter is given as float.
TEST(HeaderHelpers, DegreesToQ16IsTheAccessorsConversion)
{
    Context c(vantro_context_create());
    ASSERT_NE(c, nullptr);
    // Every 4099th float bit pattern (both signs, infinities and NaNs among
    // them), and the neighbours of 128 and 256 where the sum rounds.
    auto check = [&](float deg) {
        vantro_set_horiz_fov_f(c.get(), deg);
        q16 stored;
        vantro_get_horiz_fov_x(c.get(), &stored);
        ASSERT_EQ(vantro_deg_to_q16(deg), stored) << std::hexfloat << deg;
    };
    for (uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 4099)
        check(std::bit_cast<float>(static_cast<uint32_t>(bits)));
    for (float edge : {128.0f, 256.0f, -128.0f, -256.0f, 32768.0f, -32768.0f}) {
        float up = edge, down = edge;
        for (int i = 0; i < 1000; ++i) {
            check(up = std::nextafter(up, 1e9f));
            check(down = std::nextafter(down, -1e9f));
        }
    }
}

TEST(HeaderHelpers, DegreesToQ16AtTheStatedValues)
{
    struct Case {
        float deg;
        q16 raw;
    } cases[] = {
        {10.5f, 688128},
        {0.5f / 65536.0f, 1},            // a half away from zero
        {-0.5f / 65536.0f, -1},
        {1.5f / 65536.0f, 2},
        {127.99998474121094f, 8388607},  // 128 - 1/65536: nearest
        {128.0000152587890625f, 8388610},  // 128 + 1/65536: the sum rounds to even
        {-128.0000152587890625f, -8388610},
        {256.000030517578125f, 16777218},  // 256 + 2/65536: exact again
        {32768.0f, INT32_MAX},
        {-32768.0f, INT32_MIN},
        {1e6f, INT32_MAX},
        {-std::numeric_limits<float>::infinity(), INT32_MIN},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {0.0f, 0},
        {-0.0f, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(vantro_deg_to_q16(c.deg), c.raw) << std::hexfloat << c.deg;
}

TEST(HeaderHelpers, Q16ToDegreesIsTheAccessorsConversion)
{
    Context c(vantro_context_create_f());
    ASSERT_NE(c, nullptr);
    for (int64_t raw = INT32_MIN; raw <= INT32_MAX; raw += 65521) {
        vantro_set_horiz_fov_x(c.get(), static_cast<q16>(raw));
        float stored;
        vantro_get_horiz_fov_f(c.get(), &stored);
        ASSERT_EQ(std::bit_cast<uint32_t>(vantro_q16_to_deg(static_cast<q16>(raw))), std::bit_cast<uint32_t>(stored))
            << raw;
    }
    EXPECT_EQ(vantro_q16_to_deg(INT32_MIN), -32768.0f);
    EXPECT_EQ(vantro_q16_to_deg(1), 1.0f / 65536.0f);
}

TEST(HeaderHelpers, PixelInViewInFrontAndInsideOnly)
{
    struct Case {
        float off_axis;
        int px, py;
        int in_view;
    } cases[] = {
        {30.0f, 0, 0, 1},
        {30.0f, 1919, 1079, 1},
        {30.0f, 1920, 540, 0},  // the right edge is no column of the picture
        {30.0f, 960, 1080, 0},
        {30.0f, -1, 540, 0},
        {30.0f, 960, -1, 0},
        {90.0f, 960, 540, 1},
        {std::nextafter(90.0f, 91.0f), 960, 540, 0},  // behind: a mirror image
        {std::numeric_limits<float>::quiet_NaN(), 960, 540, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(vantro_pixel_in_view_f(c.off_axis, c.px, c.py, 1920, 1080), c.in_view)
            << c.off_axis << " at " << c.px << ", " << c.py;
        if (std::isnan(c.off_axis))
            continue;
        EXPECT_EQ(vantro_pixel_in_view_x(vantro_deg_to_q16(c.off_axis), c.px, c.py, 1920, 1080), c.in_view)
            << c.off_axis << " at " << c.px << ", " << c.py;
    }
    EXPECT_EQ(vantro_pixel_in_view_x(5898240, 0, 0, 1, 1), 1);
    EXPECT_EQ(vantro_pixel_in_view_x(5898241, 0, 0, 1, 1), 0);
}

// What the pixel functions give on a rotated picture: the float pixel is one
// of pic_width x pic_height, the fixed-point one of the displayed picture.
TEST(HeaderHelpers, PixelInViewTakesTheFrameOfEachFamily)
{
    Context c(vantro_context_create_f());
    vantro_set_pantilt_f(c.get(), 0.0f, 0.0f);
    vantro_set_horiz_fov_f(c.get(), 60.0f);
    vantro_set_vert_fov_f(c.get(), 40.0f);
    vantro_set_pic_dim(c.get(), 1920, 1080);
    vantro_set_pic_rot(c.get(), 90);
    vantro_set_projection_type(c.get(), 2);
    // 14 degrees up lies in the sensor's upper half, which the quarter turn
    // puts on the right half of the displayed 1080 x 1920 picture.
    int fx, fy, qx, qy;
    const float off = vantro_to_pixel_f2(c.get(), &fx, &fy, 0.0f, 14.0f);
    const q16 off_x = vantro_to_pixel_x2(c.get(), &qx, &qy, 0, vantro_deg_to_q16(14.0f));
    EXPECT_GT(fx, 1080);  // beyond the displayed width: a float pixel is no pixel of it
    EXPECT_TRUE(vantro_pixel_in_view_f(off, fx, fy, 1920, 1080));
    EXPECT_EQ(qx, 910);
    EXPECT_EQ(qy, 960);
    EXPECT_TRUE(vantro_pixel_in_view_x(off_x, qx, qy, 1080, 1920));
}

}  // namespace
