/*
 * Checks the float conversions between pan/tilt directions and Cartesian vectors, and the mapping
 * from a panorama pixel to a remote camera's pan and tilt. The vector tests pin exact results
 * first, then feed the output of one conversion into the other to bound the error of a round trip.
 * The panorama tests share a fixture that holds one context per test: a test describes the picture
 * through it, then asks for the direction of a pixel. Where EXPECT_EQ compares floats, a change in
 * evaluation order or precision can fail a row even though the geometry is still right.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "vantro.h"

namespace vantro {
namespace {

// At tilt 0 the expected z is the float cosine of a quarter turn, -4.37e-08, and not the sine of
// 0, which would be exactly 0. Computing z from the sine of the tilt is the same mathematically
// but would break these rows.
TEST(PtzToCartesian, ExactVectors)
{
    struct Case {
        float pan, tilt, x, y, z;
    } cases[] = {
        // 90 degrees in float radians is slightly more than pi/2.
        {0, 0, 1, 0, -4.371139e-08f},
        {90, 0, -4.371139e-08f, 1, -4.371139e-08f},
        {0, 90, 0, 0, 1},
        {45, 30, 0.61237246f, 0.61237246f, 0.49999997f},
    };
    for (const Case &c : cases) {
        // No coordinate of a unit vector can be -9, so an output left unwritten cannot match.
        float x = -9, y = -9, z = -9;
        vantro_ptz_to_cartesian_f(&x, &y, &z, c.pan, c.tilt);
        EXPECT_EQ(x, c.x) << c.pan << " " << c.tilt;
        EXPECT_EQ(y, c.y) << c.pan << " " << c.tilt;
        EXPECT_EQ(z, c.z) << c.pan << " " << c.tilt;
    }
}

// The input need not have unit length: (0, 0, 5) points straight up and gives tilt 90. The pan is
// undefined on that axis and is expected to be 0. For (1, 1, 1) the tilt is asin(1 / sqrt(3)),
// about 35.264 degrees. The direction opposite to pan 0 comes out as +180, not -180.
TEST(CartesianToPtz, ExactDirections)
{
    struct Case {
        float x, y, z, pan, tilt;
    } cases[] = {
        {1, 0, 0, 0, 0}, {0, 0, 5, 0, 90}, {-1, 0, 0, 180, 0}, {1, 1, 1, 45, 35.264389f}, {0, -2, 0, -90, 0},
        {0, 0, -0.5f, 0, -90},
    };
    for (const Case &c : cases) {
        float pan = -999, tilt = -999;
        EXPECT_EQ(vantro_cartesian_to_ptz_f(&pan, &tilt, c.x, c.y, c.z), 0);
        EXPECT_EQ(pan, c.pan) << c.x << " " << c.y << " " << c.z;
        EXPECT_EQ(tilt, c.tilt) << c.x << " " << c.y << " " << c.z;
    }
}

TEST(CartesianToPtz, NoLengthLeavesTheOutputs)
{
    // The first pass is the zero vector; the second makes the length NaN, which a plain comparison
    // with 0 would let through. Both must return -1 and keep the caller's 7 and 8.
    for (float bad : {0.0f, NAN}) {
        float pan = 7, tilt = 8;
        EXPECT_EQ(vantro_cartesian_to_ptz_f(&pan, &tilt, bad, 0, bad), -1);
        EXPECT_EQ(pan, 7);
        EXPECT_EQ(tilt, 8);
    }
}

// Exact here means reproducible, not identical: a tilt of 30 comes back as 29.999996 and a pan of
// -120 as -120.00001, just past the input. Code that compares a direction with its round trip
// needs a tolerance.
TEST(Cartesian, DirectionRoundTripsAreExact)
{
    struct Case {
        float pan, tilt, pan_back, tilt_back;
    } cases[] = {
        {45, 30, 45, 29.999996f},
        {-120, -60, -120.00001f, -60},
    };
    for (const Case &c : cases) {
        float x, y, z, pan, tilt;
        vantro_ptz_to_cartesian_f(&x, &y, &z, c.pan, c.tilt);
        ASSERT_EQ(vantro_cartesian_to_ptz_f(&pan, &tilt, x, y, z), 0);
        EXPECT_EQ(pan, c.pan_back) << c.pan << " " << c.tilt;
        EXPECT_EQ(tilt, c.tilt_back) << c.pan << " " << c.tilt;
    }
}

// Any length: the direction of v, turned back into a vector, is v / |v|.
TEST(Cartesian, VectorDirectionVectorRoundTrips)
{
    std::mt19937 gen(21);
    std::uniform_real_distribution<float> coord(-3, 3);
    for (int i = 0; i < 5000; i++) {
        float vx = coord(gen), vy = coord(gen), vz = coord(gen);
        float len = std::sqrt(vx * vx + vy * vy + vz * vz);
        float pan, tilt, x, y, z;
        ASSERT_EQ(vantro_cartesian_to_ptz_f(&pan, &tilt, vx, vy, vz), 0);
        // A NaN makes these comparisons false, so the range check also catches it before the
        // vector is rebuilt.
        ASSERT_TRUE(pan >= -180 && pan <= 180 && tilt >= -90 && tilt <= 90) << pan << " " << tilt;
        vantro_ptz_to_cartesian_f(&x, &y, &z, pan, tilt);
        ASSERT_NEAR(x, vx / len, 2e-5f) << vx << " " << vy << " " << vz;
        ASSERT_NEAR(y, vy / len, 2e-5f) << vx << " " << vy << " " << vz;
        ASSERT_NEAR(z, vz / len, 2e-5f) << vx << " " << vy << " " << vz;
    }
}

class Panorama : public ::testing::Test {
protected:
    void SetUp() override { ctx_ = vantro_context_create_f(); }
    void TearDown() override { vantro_context_delete(ctx_); }

    // Sets each value that the case tables vary, so one context can serve a whole table without
    // carrying anything over from the previous row.
    void describe(float pan, float tilt, float hfov, float vfov, int width, int height)
    {
        vantro_set_pantilt_f(ctx_, pan, tilt);
        vantro_set_horiz_fov_f(ctx_, hfov);
        vantro_set_vert_fov_f(ctx_, vfov);
        vantro_set_pic_dim(ctx_, width, height);
    }

    vantro_context *ctx_ = nullptr;
};

// On the full panorama a pixel spans 0.1 degrees, so (900, 450) lies 90 degrees left of the centre
// and 45 above it. In the row for pixel (1920, 0) the offsets are 45 and 30 degrees. They are
// turned as a vector, not added: tilting by -20 gives azimuth 39.36 and tilt 15.09, and the pan of
// 10 then makes 49.36.
TEST_F(Panorama, PixelsToDirections)
{
    struct Case {
        float pan0, tilt0, hfov, vfov;
        int width, height, px, py;
        float pan, tilt;
        double tilt_tolerance;  // for tilts the text rounds to two digits
    } cases[] = {
        {0, 0, 360, 180, 3600, 1800, 1800, 900, 0, -0.0000025f, 5e-8},
        {0, 0, 360, 180, 3600, 1800, 2700, 900, 90, -0.0000025f, 5e-8},
        {0, 0, 360, 180, 3600, 1800, 900, 450, -90, 45, 0},
        {0, 0, 360, 180, 3600, 1800, 0, 0, 180, 90, 0},
        {40, 30, 360, 180, 3600, 1800, 1800, 900, 40, 29.999998f, 0},
        // The middle row at azimuth 90 stays on the horizon whatever the tilt.
        {40, 30, 360, 180, 3600, 1800, 2700, 900, 130, -0.0000034f, 5e-8},
        {10, -20, 90, 60, 1920, 1080, 1920, 0, 49.364689f, 15.09395f, 0},
        {10, -20, 90, 60, 1920, 1080, 960, 540, 10, -20.000002f, 0},
    };
    for (const Case &c : cases) {
        describe(c.pan0, c.tilt0, c.hfov, c.vfov, c.width, c.height);
        float pan = -999, tilt = -999;
        float ret = vantro_panorama_spherical_to_remote_ptz(ctx_, &pan, &tilt, c.px, c.py);
        EXPECT_EQ(pan, c.pan) << c.pan0 << " " << c.tilt0 << " (" << c.px << ", " << c.py << ")";
        // A tolerance of 0 selects the exact comparison.
        if (c.tilt_tolerance == 0)
            EXPECT_EQ(tilt, c.tilt) << c.pan0 << " " << c.tilt0 << " (" << c.px << ", " << c.py << ")";
        else
            EXPECT_NEAR(tilt, c.tilt, c.tilt_tolerance) << c.pan0 << " " << c.tilt0 << " (" << c.px << ", " << c.py << ")";
        EXPECT_EQ(ret, pan);
    }
}

// Tilting the panorama brings some pixel onto the zenith or nadir, where z'
// lies at the edge of the arc sine's domain: never NaN, never beyond +-90.
TEST_F(Panorama, TiltedOntoThePoleStaysFinite)
{
    // The base pan of 25 also exercises the pan wrap: azimuth 180 on the level panorama sums to
    // 205, outside the range asserted below.
    for (int tilt0 = -90; tilt0 <= 90; tilt0 += 5) {
        describe(25, static_cast<float>(tilt0), 360, 180, 3600, 1800);
        for (int py = 0; py <= 1800; py += 5) {
            for (int px : {0, 900, 1800, 2700, 3600}) {
                float pan, tilt;
                vantro_panorama_spherical_to_remote_ptz(ctx_, &pan, &tilt, px, py);
                ASSERT_TRUE(tilt >= -90 && tilt <= 90) << tilt0 << " (" << px << ", " << py << "): " << tilt;
                ASSERT_TRUE(pan >= -180 && pan <= 180) << tilt0 << " (" << px << ", " << py << "): " << pan;
            }
        }
    }
    describe(0, 30, 360, 180, 3600, 1800);
    float pan, tilt;
    vantro_panorama_spherical_to_remote_ptz(ctx_, &pan, &tilt, 1800, 300);  // elevation 60, tilted by 30
    // The arc sine is steep next to 1: a sine one float step below it already reads about 0.02
    // degrees short of 90, hence the wide tolerance.
    EXPECT_NEAR(tilt, 90, 0.05);
}

TEST_F(Panorama, FixedPointContextDescribesTheSamePanorama)
{
    // The fixture releases only its own context, so this second one is deleted at the end of the
    // test.
    vantro_context *fixed = vantro_context_create();
    ASSERT_NE(fixed, nullptr);
    describe(10, -20, 90, 60, 1920, 1080);
    vantro_set_pantilt_f(fixed, 10, -20);
    vantro_set_horiz_fov_f(fixed, 90);
    vantro_set_vert_fov_f(fixed, 60);
    vantro_set_pic_dim(fixed, 1920, 1080);
    float pan_f, tilt_f, pan_x, tilt_x;
    vantro_panorama_spherical_to_remote_ptz(ctx_, &pan_f, &tilt_f, 1920, 0);
    vantro_panorama_spherical_to_remote_ptz(fixed, &pan_x, &tilt_x, 1920, 0);
    EXPECT_EQ(pan_x, pan_f);  // every value here is a whole q16
    EXPECT_EQ(tilt_x, tilt_f);
    vantro_context_delete(fixed);
}

}  // namespace
}  // namespace vantro
