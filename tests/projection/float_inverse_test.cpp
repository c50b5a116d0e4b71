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
    // A camera pan beyond 180: the one-turn reduction acts.
    {{.pan = 300.0f}, 872, 540, -3.033722f, 0.0f, -63.033722f},
    {{.pan = 10.0f, .tilt = -30.0f}, 1440, 270, 16.785425f, 11.092106f, {}},
    {{.pan = 10.0f, .tilt = 20.0f, .hfov = 0.0f}, 1440, 270, 0.0f, 0.0f, 10.0f},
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
