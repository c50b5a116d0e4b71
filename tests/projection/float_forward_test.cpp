#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "angles/pan.h"
#include "float_test_support.h"
#include "projection/forward.h"
#include "vantro.h"

namespace vantro::test {
namespace {

constexpr auto off_axis_radius = projection::Forward::off_axis_radius;
using angles::signed_pan_difference;

struct ForwardCase {
    View view;
    float pan, tilt;
    std::optional<float> x, y, angle;  // unset: not pinned by this case
};

// Values the firmware produces, bit for bit. Each runs on a float-mode and a
// q16-mode context: every camera value here is a whole number of 1/65536.
// A pan equal to the camera's folds to a difference of -0, hence x = -0.
const ForwardCase forward_cases[] = {
    {{}, 0.0f, 0.0f, -0.0f, 0.0f, 0.0f},
    {{}, 30.0f, 0.0f, 1.0f, 0.0f, 30.000002f},
    {{}, 0.0f, 20.0f, -0.0f, 1.0f, 20.000004f},
    // One direction under the three models and the rotations.
    {{}, 10.0f, 5.0f, 0.30540729f, 0.24408126f, 11.168954f},
    {{.model = 1}, 10.0f, 5.0f, 0.33248326f, 0.25127113f, 11.168954f},
    {{.model = 0}, 10.0f, 5.0f, 0.34597477f, 0.25482634f, 11.168954f},
    {{.rot = 90}, 10.0f, 5.0f, 0.24408126f, -0.30540729f, 11.168954f},
    {{.rot = 180}, 10.0f, 5.0f, -0.30540729f, -0.24408126f, 11.168954f},
    {{.rot = 270}, 10.0f, 5.0f, -0.24408126f, 0.30540729f, 11.168954f},
    {{.rot = 360}, 10.0f, 5.0f, 0.30540729f, 0.24408126f, 11.168954f},
    // An unsupported rotation gives the centre but still the true angle.
    {{.rot = 45}, 10.0f, 5.0f, 0.0f, 0.0f, 11.168954f},
    // Below 0.1 rad the sine law replaces every model's own.
    {{}, 3.0f, 0.0f, 0.09064854f, 0.0f, {}},
    {{.model = 1}, 3.0f, 0.0f, 0.099954315f, 0.0f, {}},
    {{.model = 0}, 3.0f, 0.0f, 0.10467192f, 0.0f, {}},
    // Code 2 turns equidistant at 90 degrees off axis; other codes do not.
    // The angle comes out one float below pi/2, so x is just under 3.
    {{}, 90.0f, 0.0f, 2.9999998f, 0.0f, 90.0f},
    // The band is 1e-5 rad wide: 9.6e-6 rad off 90 degrees is still
    // equidistant; 1.01e-5 and 5.2e-5 rad off are rectilinear, far out.
    {{}, 89.999435f, 0.0f, 2.9999816f, 0.0f, {}},
    {{}, 89.99943f, 0.0f, 171675.83f, 0.0f, {}},
    {{}, 89.997f, 0.0f, 33200.156f, 0.0f, {}},
    // Behind the camera: the mirror image's position, angle 180 - alpha.
    {{}, 170.0f, 0.0f, 0.30540749f, 0.0f, 169.99998f},
    // The pan difference is folded across the seam: 20, not -340.
    {{.pan = 170.0f}, -170.0f, 0.0f, 0.6304149f, {}, {}},
    // Camera looking straight down: the picture's top points along pan 0.
    {{.tilt = -90.0f}, 0.0f, -80.0f, {}, 0.48445466f, {}},
    {{.tilt = -90.0f}, 90.0f, -80.0f, 0.30540738f, {}, {}},
    // A panned and tilted camera, above and below the small-angle threshold,
    // and looking down from the other side of the seam.
    {{.pan = 20.0f, .tilt = 30.0f, .model = 0}, 35.0f, 40.0f, 0.396533817f, 0.545872271f, 15.8032618f},
    {{.pan = 20.0f, .tilt = 30.0f, .model = 1}, 35.0f, 40.0f, 0.38350603f, 0.54169637f, 15.8032618f},
    {{.pan = 20.0f, .tilt = 30.0f, .model = 2}, 35.0f, 40.0f, 0.356898189f, 0.533102036f, 15.8032618f},
    {{.pan = 20.0f, .tilt = 30.0f, .model = 0}, 22.0f, 31.0f, 0.0598294139f, 0.0517906882f, 1.99233699f},
    {{.pan = 20.0f, .tilt = 30.0f, .model = 1}, 22.0f, 31.0f, 0.0571328811f, 0.0507453196f, 1.99233699f},
    {{.pan = 20.0f, .tilt = 30.0f, .model = 2}, 22.0f, 31.0f, 0.0518137924f, 0.0486673266f, 1.99233699f},
    {{.pan = -150.0f, .tilt = -60.0f, .model = 0}, 170.0f, -75.0f, -0.332731336f, -0.910059512f, 20.666626f},
    {{.pan = -150.0f, .tilt = -60.0f, .model = 1}, 170.0f, -75.0f, -0.324730903f, -0.911323667f, 20.666626f},
    {{.pan = -150.0f, .tilt = -60.0f, .model = 2}, 170.0f, -75.0f, -0.307971865f, -0.913991809f, 20.666626f},
    {{.pan = 0.0f, .tilt = 30.0f, .model = 2}, -32.0f, 10.0f, -1.11579502f, -0.906213999f, 35.8945312f},
    {{.pan = -170.0f, .tilt = 45.0f, .model = 2}, -133.0f, 15.0f, 1.38211215f, -1.36702585f, 43.2399712f},
    // A tilted-over camera sees the scene upside down.
    {{.pan = 20.0f, .tilt = 120.0f, .model = 2}, 40.0f, 115.0f, -0.254570365f, -0.305151701f, 10.4381056f},
    // Over the zenith and back down, 90 degrees off axis: code 2 turns
    // equidistant (4.5 = 90 / 20 up to rounding) like code 1.
    {{.pan = 20.0f, .tilt = 30.0f, .model = 1}, -160.0f, 60.0f, -1.31134158e-07f, 4.5f, 90.0f},
    {{.pan = 20.0f, .tilt = 30.0f, .model = 2}, -160.0f, 60.0f, -1.31134158e-07f, 4.5f, 90.0f},
    // Zero fields of view, set or derived from a zero picture height.
    {{.hfov = 0.0f}, 10.0f, 5.0f, 0.0f, 0.0f, 0.0f},
    {{.vfov = 0.0f}, 10.0f, 5.0f, 0.0f, 0.0f, 0.0f},
    {{.derive_vfov = true, .height = 0}, 10.0f, 5.0f, 0.0f, 0.0f, 0.0f},
    // Narrow fields of view sit below the small-angle threshold: the edge
    // direction lands slightly inside the edge, except for the sine model.
    {{.hfov = 10.0f, .vfov = 6.0f}, 5.0f, 0.0f, 0.99619466f, {}, {}},
    {{.hfov = 10.0f, .vfov = 6.0f, .model = 1}, 5.0f, 0.0f, 0.9987312f, {}, {}},
    {{.hfov = 10.0f, .vfov = 6.0f, .model = 0}, 5.0f, 0.0f, 1.0f, {}, {}},
};

void expect_bits(std::optional<float> want, float got, const char *what, const ForwardCase &c)
{
    if (want) {
        EXPECT_EQ(bits(got), bits(*want)) << what << " " << got << " want " << *want << " for (" << c.pan << ", "
                                          << c.tilt << ") " << c.view;
    }
}

TEST(PtzToScreen, KnownValuesInBothModes)
{
    for (bool float_mode : {true, false}) {
        SCOPED_TRACE(float_mode ? "float mode" : "q16 mode");
        for (const ForwardCase &c : forward_cases) {
            Context ctx = make_context(c.view, float_mode);
            float x = 99.0f, y = 99.0f;
            float angle = vantro_ptz_to_screen(ctx.get(), &x, &y, c.pan, c.tilt);
            expect_bits(c.x, x, "x", c);
            expect_bits(c.y, y, "y", c);
            expect_bits(c.angle, angle, "angle", c);
        }
    }
}

TEST(PtzToScreen, FieldOfViewNotAQ16Value)
{
    // Just above the threshold the rectilinear law is exact to the last bits.
    Context ctx = make_context({.hfov = 11.6f, .vfov = 6.0f});
    float x, y;
    vantro_ptz_to_screen(ctx.get(), &x, &y, 5.8f, 0.0f);
    EXPECT_EQ(bits(x), bits(1.0000005f)) << x;
}

TEST(PtzToScreen, UnprotectedRectilinearRunsAway)
{
    Context ctx = make_context({.model = 7});
    float x, y;
    float angle = vantro_ptz_to_screen(ctx.get(), &x, &y, 90.0f, 0.0f);
    EXPECT_NEAR(x, 2.29e7f, 0.01e7f);
    EXPECT_EQ(angle, 90.0f);
}

// Straight down, the picture's up is pan 0 and its right pan 90, so pan 180
// lies below the centre, mirrored from pan 0.
TEST(PtzToScreen, CameraStraightDownSeesPansAroundTheCentre)
{
    Context ctx = make_context({.tilt = -90.0f});
    float x0, y0, x180, y180;
    vantro_ptz_to_screen(ctx.get(), &x0, &y0, 0.0f, -80.0f);
    vantro_ptz_to_screen(ctx.get(), &x180, &y180, 180.0f, -80.0f);
    EXPECT_GT(y0, 0.4f);
    EXPECT_LT(y180, -0.4f);
    EXPECT_NEAR(x0, 0.0f, 1e-6f);
    EXPECT_NEAR(x180, 0.0f, 1e-6f);
}

TEST(PtzToScreen, BehindTheCameraMirrorsTheFrontDirection)
{
    // Pan 170 at tilt 0 is 10 degrees from the back of the axis: same place
    // as pan 10 up to rounding, only the angle differs.
    Context ctx = make_context({});
    float xb, yb, xf, yf;
    float back = vantro_ptz_to_screen(ctx.get(), &xb, &yb, 170.0f, 0.0f);
    float front = vantro_ptz_to_screen(ctx.get(), &xf, &yf, 10.0f, 0.0f);
    EXPECT_NEAR(xb, xf, 1e-6f);
    EXPECT_GT(back, 90.0f);
    EXPECT_LT(front, 90.0f);
    EXPECT_NEAR(back, 180.0f - front, 1e-4f);
}

TEST(PanDifference, FoldsOnceWithTheFirmwareSeam)
{
    struct Case {
        float pan, cam, want;
    } cases[] = {
        {10.0f, 0.0f, 10.0f},   {-10.0f, 0.0f, -10.0f}, {-170.0f, 170.0f, 20.0f},
        {170.0f, -170.0f, -20.0f}, {90.0f, -90.0f, -180.0f}, {-90.0f, 90.0f, 180.0f},
        {0.0f, 0.0f, -0.0f},    {350.0f, 0.0f, -10.0f},
    };
    for (const Case &c : cases)
        EXPECT_EQ(bits(signed_pan_difference(c.pan, c.cam)), bits(c.want)) << c.pan << " from " << c.cam;
}

// Exactly opposite pans: the sign of the fold decides the side, which shows
// as the sign of the tiny x of a direction straight behind.
TEST(PtzToScreen, OppositePansKeepTheFoldSign)
{
    Context ctx = make_context({.pan = -90.0f});
    float x1, y1;
    vantro_ptz_to_screen(ctx.get(), &x1, &y1, 90.0f, 0.0f);
    Context rev = make_context({.pan = 90.0f});
    float x2, y2;
    vantro_ptz_to_screen(rev.get(), &x2, &y2, -90.0f, 0.0f);
    EXPECT_TRUE(std::signbit(x1) != std::signbit(x2)) << x1 << " " << x2;
}

TEST(OffAxisRadius, AxialPartJustPastOneGivesZeroNotNan)
{
    EXPECT_EQ(off_axis_radius(1.0f), 0.0);
    EXPECT_EQ(off_axis_radius(std::nextafter(1.0f, 2.0f)), 0.0);
    EXPECT_EQ(off_axis_radius(-std::nextafter(1.0f, 2.0f)), 0.0);
    EXPECT_EQ(off_axis_radius(0.0f), 1.0);
    // Inside the domain nothing changes: z^2 in float, the rest in double.
    const float z = 0.8f;
    EXPECT_EQ(off_axis_radius(z), std::sqrt(1.0 - static_cast<double>(z * z)));
    EXPECT_TRUE(std::isnan(off_axis_radius(NAN)));
}

TEST(ToPixelF, PixelOfTheCameraPictureAndResults)
{
    Context ctx = make_context({});
    int px = -1, py = -1;
    float angle = vantro_to_pixel_f2(ctx.get(), &px, &py, 10.0f, 5.0f);
    EXPECT_EQ(px, 1253);
    EXPECT_EQ(py, 408);
    EXPECT_EQ(bits(angle), bits(11.168954f));
    px = py = -1;
    EXPECT_EQ(vantro_to_pixel_f(ctx.get(), &px, &py, 10.0f, 5.0f), 1253);
    EXPECT_EQ(px, 1253);
    EXPECT_EQ(py, 408);
}

TEST(ToPixelF, QuarterTurnsKeepTheCameraPictureSize)
{
    // Rotated screen (0.24408126, -0.30540729) scaled by 1920 x 1080, not by
    // the displayed 1080 x 1920.
    Context ctx = make_context({.rot = 90});
    int px, py;
    vantro_to_pixel_f2(ctx.get(), &px, &py, 10.0f, 5.0f);
    EXPECT_EQ(px, 1194);
    EXPECT_EQ(py, 705);
}

TEST(ToPixelF, ZeroFieldOfViewGivesTheCentre)
{
    Context ctx = make_context({.hfov = 0.0f});
    int px, py;
    EXPECT_EQ(vantro_to_pixel_f2(ctx.get(), &px, &py, 10.0f, 5.0f), 0.0f);
    EXPECT_EQ(px, 960);
    EXPECT_EQ(py, 540);
}

}  // namespace
}  // namespace vantro::test
