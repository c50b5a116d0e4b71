#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "float_test_support.h"
#include "vantro.h"

namespace vantro::test {
namespace {

struct InverseCase {
    View view;
    float sx, sy;
    std::optional<float> pan, tilt;  // unset: not pinned by this case
};

void expect_direction(const InverseCase &c, float pan, float tilt)
{
    if (c.pan) {
        EXPECT_EQ(bits(pan), bits(*c.pan)) << "pan " << pan << " want " << *c.pan << " at (" << c.sx << ", " << c.sy
                                           << ") " << c.view;
    }
    if (c.tilt) {
        EXPECT_EQ(bits(tilt), bits(*c.tilt)) << "tilt " << tilt << " want " << *c.tilt << " at (" << c.sx << ", "
                                             << c.sy << ") " << c.view;
    }
}

// Bit for bit; every camera value is a whole number of 1/65536, so each case
// runs on a float-mode and a q16-mode context.
const InverseCase screen_cases[] = {
    {{}, 0.0f, 0.0f, 0.0f, 0.0f},
    {{}, 1.0f, 0.0f, 30.0f, 0.0f},
    {{}, 0.0f, 1.0f, 0.0f, 20.0f},
    {{}, 1.0f, 1.0f, 30.0f, 17.495239f},
    {{.model = 0}, 1.0f, 0.0f, 30.0f, 0.0f},
    {{.model = 0}, 0.0f, 1.0f, 0.0f, 20.0f},
    {{.model = 1}, 1.0f, 0.0f, 30.0f, 0.0f},
    {{.model = 1}, 0.0f, 1.0f, 0.0f, 20.0f},
    // Past the zenith the tilt runs beyond 90 at the camera's pan.
    {{.tilt = 80.0f}, 0.0f, 0.7361845f, 0.0f, 95.00002f},
    // Tilted over: the picture is upside down, the tilt stays continuous.
    {{.tilt = 170.0f}, 0.0f, 0.0f, 0.0f, 169.99998f},
    {{.tilt = 170.0f}, 0.0f, -0.2394584f, 0.0f, 164.99998f},
    {{.tilt = 100.0f}, 0.0f, 0.0f, 0.0f, 100.00001f},
    {{.tilt = -100.0f}, 0.0f, 0.0f, 0.0f, -100.00001f},
    // A panned and tilted camera: below the small-angle threshold, and in a
    // far corner across the pan seam.
    {{.pan = 20.0f, .tilt = 30.0f, .model = 0}, 0.1f, -0.05f, 23.2765942f, 28.9791622f},
    {{.pan = 20.0f, .tilt = 30.0f, .model = 1}, 0.1f, -0.05f, 23.4306221f, 28.9550209f},
    {{.pan = 20.0f, .tilt = 30.0f, .model = 2}, 0.1f, -0.05f, 23.7813759f, 28.9026375f},
    {{.pan = -170.0f, .tilt = -40.0f, .model = 0}, 0.9f, 0.8f, -141.450012f, -19.6831341f},
    {{.pan = -170.0f, .tilt = -40.0f, .model = 1}, 0.9f, 0.8f, -141.484375f, -20.2037506f},
    {{.pan = -170.0f, .tilt = -40.0f, .model = 2}, 0.9f, 0.8f, -141.404221f, -21.1377239f},
    {{.pan = 20.0f, .tilt = -75.0f, .model = 0}, -0.153f, 0.022f, 3.91616058f, -73.9706345f},
    {{.pan = 0.0f, .tilt = 20.0f, .model = 0}, 0.088f, -0.028f, 2.67425013f, 19.4311714f},
    {{.pan = 0.0f, .tilt = 30.0f, .model = 2}, -0.22f, -0.97f, -6.94627953f, 10.4786186f},
    {{.pan = 20.0f, .tilt = 60.0f, .model = 1}, -0.24f, -0.08f, 6.44992638f, 57.6650429f},
    // Straight up and straight down are not yet tilted over: up in the
    // picture points away from (up) or along (down) the camera's pan.
    {{.tilt = 90.0f}, 0.5f, 0.25f, -72.5047531f, 106.839821f},
    {{.tilt = -90.0f}, 0.5f, 0.25f, 72.5047684f, -73.1601791f},
    // Tilted over either way: right and left swap with the upside-down
    // picture, so the pan moves against the screen x.
    {{.pan = 100.0f, .tilt = 120.0f, .model = 0}, 0.3f, -0.6f, 73.8756027f, 109.917099f},
    {{.pan = 100.0f, .tilt = 120.0f, .model = 1}, 0.3f, -0.6f, 72.9139099f, 109.941078f},
    {{.pan = 100.0f, .tilt = 120.0f, .model = 2}, 0.3f, -0.6f, 70.8755188f, 110.047737f},
    {{.pan = -30.0f, .tilt = -150.0f, .model = 0}, -0.7f, 0.5f, -3.82605743f, -142.511444f},
    {{.pan = -30.0f, .tilt = -150.0f, .model = 1}, -0.7f, 0.5f, -3.36023331f, -142.670654f},
    {{.pan = -30.0f, .tilt = -150.0f, .model = 2}, -0.7f, 0.5f, -2.45996284f, -143.044342f},
    // Exact zeros of the elevation sine A and the forward component B, where
    // the quadrant rules decide: the horizon behind a tilted-over camera
    // (A = 0) is tilt +-180, not 540; straight up with B = 0 and x = 0 keeps
    // the camera's pan (and is corrected for a tilted-over camera only);
    // B = 0 beside the axis is a quarter turn to the correct side.
    {{.tilt = 170.0f, .model = 1}, 0.0f, 0.500000536f, 0.0f, 180.0f},
    {{.tilt = -170.0f, .model = 1}, 0.0f, -0.500000536f, 0.0f, -180.0f},
    {{.tilt = 100.0f, .model = 1}, 0.0f, -0.500000119f, 0.0f, 90.019783f},
    {{.tilt = -100.0f, .model = 1}, 0.0f, 0.500000119f, 0.0f, -90.019783f},
    {{.tilt = 80.0f, .model = 1}, 0.0f, 0.500000119f, 0.0f, 89.980217f},
    {{.tilt = 100.0f}, 0.5f, -0.484454572f, -90.0f, 105.869888f},
    {{.tilt = 80.0f}, 0.5f, 0.484454572f, 90.0f, 74.1301117f},
    // 170 + 16.10211 wrapped once.
    {{.pan = 170.0f}, 0.5f, 0.0f, -173.89789f, {}},
    // No field of view, or an unsupported rotation: the camera's direction.
    {{.pan = 10.0f, .tilt = 20.0f, .hfov = 0.0f}, 0.5f, -0.3f, 10.0f, 20.0f},
    {{.pan = 10.0f, .tilt = 20.0f, .vfov = 0.0f}, 0.5f, -0.3f, 10.0f, 20.0f},
    {{.rot = 45}, 0.5f, -0.3f, 0.0f, 0.0f},
};

TEST(ScreenToPtz, KnownValuesInBothModes)
{
    for (bool float_mode : {true, false}) {
        SCOPED_TRACE(float_mode ? "float mode" : "q16 mode");
        for (const InverseCase &c : screen_cases) {
            Context ctx = make_context(c.view, float_mode);
            float pan = 99.0f, tilt = 99.0f;
            vantro_screen_to_ptz(ctx.get(), &pan, &tilt, c.sx, c.sy);
            expect_direction(c, pan, tilt);
        }
    }
}

// Here sx, sy are pixel coordinates.
const InverseCase pixel_cases[] = {
    {{}, 1920, 540, 30.0f, 0.0f},
    // The rounded forward projection of the direction (10, 5).
    {{}, 1253, 408, 9.993616f, 5.0074992f},
    {{.rot = 90}, 1253, 408, -8.033104f, 6.277112f},
};

TEST(ToPtzF, KnownValuesInBothModes)
{
    for (bool float_mode : {true, false}) {
        SCOPED_TRACE(float_mode ? "float mode" : "q16 mode");
        for (const InverseCase &c : pixel_cases) {
            Context ctx = make_context(c.view, float_mode);
            float pan = 99.0f, tilt = 99.0f;
            float result = vantro_to_ptz_f(ctx.get(), &pan, &tilt, static_cast<int>(c.sx), static_cast<int>(c.sy));
            expect_direction(c, pan, tilt);
            EXPECT_EQ(bits(result), bits(pan));
        }
    }
}

TEST(ScreenToPtz, ResultIsThePanOrZeroWithoutFieldOfView)
{
    Context ctx = make_context({.pan = 170.0f});
    float pan, tilt;
    EXPECT_EQ(bits(vantro_screen_to_ptz(ctx.get(), &pan, &tilt, 0.5f, 0.0f)), bits(-173.89789f));
    Context blind = make_context({.pan = 10.0f, .tilt = 20.0f, .hfov = 0.0f});
    EXPECT_EQ(vantro_screen_to_ptz(blind.get(), &pan, &tilt, 0.5f, 0.0f), 0.0f);
    EXPECT_EQ(pan, 10.0f);
}

TEST(ScreenToPtz, OrthographicCornerWithoutDirectionIsNan)
{
    // sin^2 60 + sin^2 45 > 1: the corner lies outside the sphere's disc.
    Context ctx = make_context({.hfov = 120.0f, .vfov = 90.0f, .model = 0});
    float pan, tilt;
    vantro_screen_to_ptz(ctx.get(), &pan, &tilt, 1.0f, 1.0f);
    EXPECT_TRUE(std::isnan(pan));
    EXPECT_TRUE(std::isnan(tilt));
}

struct RelativeCase {
    View view;
    int px, py;
    float dpan, dtilt;
    std::optional<float> abs_pan;
};

const RelativeCase relative_cases[] = {
    // Across the pan seam the short difference comes shifted by 360.
    {{.pan = 170.0f}, 1440, 540, -343.89789f, 0.0f, -173.89789f},
    {{.pan = -170.0f}, 480, 540, 343.897888f, 0.0f, 173.897888f},
    // A camera pan beyond 180: the one-turn reduction acts.
    {{.pan = 300.0f}, 872, 540, -3.033722f, 0.0f, -63.033722f},
    {{.pan = 10.0f, .tilt = -30.0f}, 1440, 270, 16.785425f, 11.092106f, {}},
    {{.pan = 10.0f, .tilt = 20.0f, .hfov = 0.0f}, 1440, 270, 0.0f, 0.0f, 10.0f},
    // The tilt difference is reduced the same way (a camera tilt of 300 is
    // taken as -60 by the inverse).
    {{.tilt = 300.0f}, 960, 600, 0.0f, -2.31774902f, 0.0f},
    {{.tilt = -300.0f}, 960, 480, 0.0f, 2.31774902f, 0.0f},
};

TEST(ToPtzFRel, KnownValuesInBothModes)
{
    for (bool float_mode : {true, false}) {
        SCOPED_TRACE(float_mode ? "float mode" : "q16 mode");
        for (const RelativeCase &c : relative_cases) {
            Context ctx = make_context(c.view, float_mode);
            float dpan = 99.0f, dtilt = 99.0f;
            float abs_pan = vantro_to_ptz_f_rel(ctx.get(), &dpan, &dtilt, c.px, c.py);
            EXPECT_EQ(bits(dpan), bits(c.dpan)) << dpan << " " << c.view;
            EXPECT_EQ(bits(dtilt), bits(c.dtilt)) << dtilt << " " << c.view;
            if (c.abs_pan) {
                EXPECT_EQ(bits(abs_pan), bits(*c.abs_pan)) << abs_pan << " " << c.view;
            }
        }
    }
}

}  // namespace
}  // namespace vantro::test
