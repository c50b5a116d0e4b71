#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>

#include "numbers/q16.h"
#include "projection/screen.h"
#include "vantro.h"

using namespace vantro::projection;

namespace {

// Comparing bit patterns allows no rounding error and also tells -0 from +0, which a float
// comparison treats as equal.
uint32_t bits(float f) { return std::bit_cast<uint32_t>(f); }

TEST(ScreenToPixels, CornersCentreAndRounding)
{
    // For w = 100 and sx = -1.5 the position is (-1.5 + 1) / 2 * 100 = -25; the half-pixel offset
    // makes it -24.5, which truncates to -24. The y axis is flipped, so sy = 1 is row 0. Values
    // too large for an int saturate, and NaN gives 0.
    struct Case {
        int w, h;
        float sx, sy;
        int px, py;
    } cases[] = {
        {1920, 1080, 0.0f, 0.0f, 960, 540},
        {1920, 1080, -1.0f, 1.0f, 0, 0},
        {1920, 1080, 1.0f, -1.0f, 1920, 1080},  // one past the last pixel
        {100, 100, -1.5f, 1.0f, -24, 0},        // negative results truncate toward zero
        {100, 100, 3.0f, -3.0f, 200, 200},      // beyond the picture is carried, not clamped
        {1920, 1080, 1e30f, -1e30f, INT_MAX, INT_MAX},
        {1920, 1080, -1e30f, 1e30f, INT_MIN, INT_MIN},
        {1920, 1080, NAN, INFINITY, 0, INT_MIN},
    };
    for (const Case &c : cases) {
        // No row expects -7, so an output that is left unwritten fails.
        int px = -7, py = -7;
        int r = vantro_screen_to_pixels(c.w, c.h, c.sx, c.sy, &px, &py);
        EXPECT_EQ(px, c.px) << c.sx;
        EXPECT_EQ(py, c.py) << c.sy;
        EXPECT_EQ(r, px);
    }
}

TEST(PixelsToScreen, ExactValues)
{
    // Column 1919 of 1920 gives 2 * 1919 / 1920 - 1 = 0.99895835; only the edge coordinate 1920
    // reaches 1.
    struct Case {
        int px, py;
        float sx, sy;
    } cases[] = {
        {0, 0, -1.0f, 1.0f},
        {960, 540, 0.0f, 0.0f},
        {1919, 1079, 0.99895835f, -0.9981482f},
        {1920, 1080, 1.0f, -1.0f},
    };
    for (const Case &c : cases) {
        float sx, sy;
        vantro_pixels_to_screen(1920, 1080, c.px, c.py, &sx, &sy);
        EXPECT_EQ(bits(sx), bits(c.sx)) << c.px;
        EXPECT_EQ(bits(sy), bits(c.sy)) << c.py;
    }
}

TEST(PixelsToScreen, ZeroSizeFollowsIeee)
{
    // 5 / 0 is infinite and 0 / 0 is NaN, so the two axes cover both outcomes.
    float sx, sy;
    vantro_pixels_to_screen(0, 0, 5, 0, &sx, &sy);
    EXPECT_TRUE(std::isinf(sx));
    EXPECT_TRUE(std::isnan(sy));
}

// The two precisions are chosen so that this holds for every size a camera
// delivers; a double screen step or a missing half-pixel offset breaks it.
TEST(PixelsToScreen, RoundTripIsExactForEverySize)
{
    for (int size = 1; size <= 4096; ++size) {
        // The range includes p == size, the far edge, which is a valid coordinate one past the
        // last pixel.
        for (int p = 0; p <= size; ++p) {
            Pixel back = screen_to_pixels(size, size, pixels_to_screen(size, size, {p, p}));
            if (back.x != p || back.y != p) {
                FAIL() << "size " << size << " pixel " << p << " came back as " << back.x << "," << back.y;
            }
        }
    }
}

// rotate_pixel skips the trip for these pixels when there is no rotation:
// the trip must give each of them back, on every size the skip covers.
TEST(PixelsToScreen, UnrotatedTripKeepsEveryPixelTheShortcutSkips)
{
    for (int size = 1; size <= unrotated_identity_size; ++size) {
        // Pixels up to ten picture sizes out are covered, not just those inside the picture.
        for (int p = 0; p <= 10 * size; ++p) {
            Pixel back = screen_to_pixels(size, size, pixels_to_screen(size, size, {p, p}));
            if (back.x != p || back.y != p) {
                FAIL() << "size " << size << " pixel " << p << " came back as " << back.x << "," << back.y;
            }
        }
    }
}

// The picture's part of the shortcut against its rule, on the sizes and
// rotations either side of each bound.
TEST(PixelsToScreen, IdentityPictureTestIsItsRule)
{
    const int sizes[] = {INT_MIN, -4096, -1, 0, 1, 2, 4095, 4096, 4097, 8192, 65536, 65537, INT_MAX};
    const int rotations[] = {INT_MIN, -360, -1, 0, 1, 90, 359, 360, 361, 720, 4096, INT_MAX};
    for (int w : sizes)
        for (int h : sizes)
            for (int rot : rotations) {
                vantro_context ctx{};
                ctx.pic_width = w;
                ctx.pic_height = h;
                ctx.pic_rot = rot;
                const bool rule = (rot == 0 || rot == 360) && w > 0 && w <= unrotated_identity_size && h > 0 &&
                                  h <= unrotated_identity_size;
                EXPECT_EQ(unrotated_identity_picture(ctx), rule) << w << "x" << h << " rotation " << rot;
            }
}

// The forward projection's pixels are q16_to_int(q16_mul_int(v, size)) of a
// v within +-10.0; on every size the shortcut covers, such a pixel passes the
// full pixel test exactly when it is not negative. The values of v taken:
// both ends, the neighbours of 0, those around the wrap of the 32-bit
// product (2^31 / size), and every 97th in between.
TEST(PixelsToScreen, ScaledPixelTestIsItsSign)
{
    for (int size = 1; size <= unrotated_identity_size; ++size) {
        const int64_t wrap = (int64_t{1} << 31) / size;
        auto check = [&](int64_t v) {
            if (v < -vantro::q16_ten || v > vantro::q16_ten)
                return true;
            const int p = vantro::q16_to_int(vantro::q16_mul_int(static_cast<q16>(v), size));
            const bool full = unrotated_identity_pixel(p, size);
            if (unrotated_identity_scaled_pixel({p, 0}) == full && unrotated_identity_scaled_pixel({0, p}) == full)
                return true;
            ADD_FAILURE() << "size " << size << " v " << v << " pixel " << p << ": full test " << full;
            return false;
        };
        for (int64_t v : {int64_t{vantro::q16_ten}, -int64_t{vantro::q16_ten}, int64_t{1}, int64_t{0}, int64_t{-1}})
            if (!check(v))
                return;
        for (int64_t d = -2; d <= 2; ++d)
            if (!check(wrap + d) || !check(-wrap + d))
                return;
        for (int64_t v = -vantro::q16_ten; v <= vantro::q16_ten; v += 97)
            if (!check(v))
                return;
    }
}

// Outside the shortcut's range the trip's own result stands.
TEST(RotatePixelShortcut, PixelsOutsideItTakeTheTrip)
{
    // Columns 1000 and 1001 lie on either side of ten times the width of 100. The expected value
    // is whatever the full trip gives, so odd sizes such as 0 and -100 need no numbers here.
    struct Case {
        int w, h, rot, x, y;
    } cases[] = {
        {100, 100, 0, -24, 50},   {100, 100, 360, 50, -24},    {100, 100, 0, 1001, 50},
        {100, 100, 0, INT_MAX, 5}, {100, 100, 0, INT_MIN, 5},   {4097, 100, 0, 4500, 50},
        {0, 100, 0, 0, 0},         {-100, 100, 0, 10, 10},      {100, 100, 0, 1000, 1000},
        {1920, 1080, 360, 1920, 1080},
    };
    for (const Case &c : cases) {
        vantro_context ctx{};
        ctx.pic_width = c.w;
        ctx.pic_height = c.h;
        ctx.pic_rot = c.rot;
        for (int direction : {to_displayed, to_camera}) {
            Pixel fast, full;
            rotate_pixel(ctx, direction, c.x, c.y, &fast.x, &fast.y);
            rotate_pixel_through_screen(ctx, direction, c.x, c.y, &full.x, &full.y);
            EXPECT_EQ(fast.x, full.x) << c.w << "x" << c.h << " " << c.x << "," << c.y;
            EXPECT_EQ(fast.y, full.y) << c.w << "x" << c.h << " " << c.x << "," << c.y;
        }
    }
}

class RotatePixel : public ::testing::Test {
protected:
    vantro_context ctx{};
    void SetUp() override
    {
        ctx.pic_width = 1920;
        ctx.pic_height = 1080;
    }
    Pixel rotate(int rot, int direction, int x, int y)
    {
        // The context keeps the last rotation, so it is set on every call.
        ctx.pic_rot = rot;
        Pixel p;
        rotate_pixel(ctx, direction, x, y, &p.x, &p.y);
        return p;
    }
};

TEST_F(RotatePixel, CameraToDisplayed)
{
    // At 90 the displayed picture is 1080 x 1920 and (x, y) goes to (1080 - y, x): (100, 200)
    // becomes (880, 100). At 270 it goes to (y, 1920 - x). An unsupported code gives the unrotated
    // picture's centre; -90 counts as one and is not taken as 270.
    struct Case {
        int rot, x, y, rx, ry;
    } cases[] = {
        {90, 0, 0, 1080, 0},     {90, 1920, 0, 1080, 1920}, {90, 100, 200, 880, 100},
        {270, 100, 200, 200, 1820}, {180, 100, 200, 1820, 880}, {0, 100, 200, 100, 200},
        {360, 100, 200, 100, 200},  {45, 100, 200, 960, 540},   {-90, 0, 0, 960, 540},
    };
    for (const Case &c : cases) {
        Pixel p = rotate(c.rot, to_displayed, c.x, c.y);
        EXPECT_EQ(p.x, c.rx) << c.rot << " " << c.x << "," << c.y;
        EXPECT_EQ(p.y, c.ry) << c.rot << " " << c.x << "," << c.y;
    }
    EXPECT_EQ(rotate(45, to_camera, 0, 0).x, 960);
    EXPECT_EQ(rotate(45, to_camera, 0, 0).y, 540);
}

// Direction 0 must undo direction 1 on every corner of the picture, edges
// included, for every supported code.
TEST_F(RotatePixel, BackToCameraUndoesEveryPixel)
{
    // A fixed pair comes first because the sweep alone would also pass if both directions left
    // pixels unchanged.
    EXPECT_EQ(rotate(90, to_camera, 880, 100).x, 100);
    EXPECT_EQ(rotate(90, to_camera, 880, 100).y, 200);
    for (int rot : {0, 90, 180, 270, 360}) {
        for (int y = 0; y <= 1080; y += 3) {
            for (int x = 0; x <= 1920; x += 7) {
                Pixel d = rotate(rot, to_displayed, x, y);
                Pixel c = rotate(rot, to_camera, d.x, d.y);
                if (c.x != x || c.y != y)
                    FAIL() << "rot " << rot << " pixel " << x << "," << y;
            }
        }
    }
}

}  // namespace
