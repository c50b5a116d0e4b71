// Geometric properties that both projection twins must have, each table run
// through the float functions and through the q16 functions (twins.h). Where
// the q16 twin differs on purpose the adaptor says so and the row carries the
// q16 expectation.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "twins.h"
#include "vantro.h"

namespace vantro::test {
namespace {

// Largest angle one pixel spans on the 60 x 40 degree, 1920 x 1080 camera
// for directions within 25 degrees of its axis, over the three models:
// vertically 20 / 540 degrees at most, with the orthographic stretch at 25
// degrees, 1 / cos 25.
constexpr double pixel_deg = 20.0 / 540.0 / 0.9063;

const Camera cameras[] = {
    {40.0, 0.0, 2},   {40.0, 35.0, 0},  {40.0, -60.0, 1}, {40.0, 80.0, 2},
    {40.0, -88.0, 0}, {40.0, 100.0, 1}, {40.0, 170.0, 2}, {40.0, -135.0, 0},
};

// Offsets from the camera's direction: below the 0.1 rad threshold and above
// it, in all four quadrants of the picture.
const double offsets[][2] = {{2.0, 1.0}, {-1.5, -3.0}, {10.0, 5.0}, {-20.0, 12.0}, {14.0, -9.0}};

bool tilted_over(const Camera &c) { return std::fabs(c.tilt) > 90.0; }

template <class T>
class TwinProperties : public ::testing::Test {};
using Twins = ::testing::Types<FloatTwin, FixedTwin>;
struct TwinNames {
    template <class T>
    static std::string GetName(int) { return T::name; }
};
TYPED_TEST_SUITE(TwinProperties, Twins, TwinNames);

// The camera's own direction lands on the centre pixel, and the centre pixel
// gives the camera's direction. In q16 both are exact by construction: the
// pan difference 0 makes the right and up components exactly 0, and a zero
// picture-plane point leaves the pan untouched; the tilt comes back through
// the 1144 radian factor, 0.016 % large, and a square root of 1 - cos^2.
TYPED_TEST(TwinProperties, CentreMapsToCentre)
{
    for (const Camera &c : cameras) {
        TypeParam twin(c);
        Pixel p = twin.forward({c.pan, c.tilt});
        EXPECT_EQ(p.x, c.width / 2) << c;
        EXPECT_EQ(p.y, c.height / 2) << c;
        // A rounding of two raw in the axial component of 1 leaves an
        // off-axis angle of at most asin(sqrt(4 / 65536)), 0.45 degrees.
        EXPECT_NEAR(p.off_axis_deg, 0.0, TypeParam::pixel_steps == 1.0 ? 0.45 : 1e-2) << c;

        Dir d = twin.inverse(c.width / 2, c.height / 2);
        EXPECT_NEAR(d.pan, c.pan, TypeParam::pixel_steps == 1.0 ? 0.0 : 1e-4) << c;
        EXPECT_NEAR(d.tilt, c.tilt, 1.6e-4 * std::fabs(c.tilt) + 2 * TypeParam::angle_tol) << c;
        Dir r = twin.relative(c.width / 2, c.height / 2);
        EXPECT_NEAR(r.pan, 0.0, TypeParam::pixel_steps == 1.0 ? 0.0 : 1e-4) << c;
        EXPECT_NEAR(r.tilt, 0.0, 1.6e-4 * std::fabs(c.tilt) + 2 * TypeParam::angle_tol) << c;
    }
    // Without a field of view every direction gives the centre, rounded the
    // twin's own way on an odd-sized picture.
    Camera odd{10.0, 20.0, 2, 0.0, 40.0, 641, 481};
    TypeParam twin(odd);
    Pixel want = TypeParam::zero_fov_centre(odd);
    Pixel p = twin.forward({50.0, -30.0});
    EXPECT_EQ(p.x, want.x);
    EXPECT_EQ(p.y, want.y);
    EXPECT_EQ(p.off_axis_deg, 0.0);
}

// Mirroring a direction across the camera's vertical plane mirrors its pixel
// about the centre column, for every camera tilt.
TYPED_TEST(TwinProperties, LeftRightMirror)
{
    for (const Camera &c : cameras) {
        TypeParam twin(c);
        for (const auto &o : offsets) {
            const double t = c.tilt + o[1];
            Pixel right = twin.forward({c.pan + o[0], t});
            Pixel left = twin.forward({c.pan - o[0], t});
            // floor(a) + floor(W - a) is W - 1 unless a is whole; a raw of
            // rounding either way widens that to W - 2 .. W. Rounding to the
            // nearest gives W - 1 .. W + 1.
            const int lo = TypeParam::pixel_steps == 1.0 ? c.width - 2 : c.width - 1;
            const int hi = TypeParam::pixel_steps == 1.0 ? c.width : c.width + 1;
            EXPECT_GE(right.x + left.x, lo) << o[0] << ", " << t << " " << c;
            EXPECT_LE(right.x + left.x, hi) << o[0] << ", " << t << " " << c;
            EXPECT_NEAR(right.y, left.y, 1) << o[0] << ", " << t << " " << c;
            EXPECT_NEAR(right.off_axis_deg, left.off_axis_deg, TypeParam::angle_tol) << c;
        }
        for (int x : {0, 300, 700, 950}) {
            for (int y : {100, 540, 900}) {
                Dir a = twin.relative(x, y), b = twin.relative(c.width - x, y);
                EXPECT_NEAR(a.pan, -b.pan, 2 * TypeParam::angle_tol) << x << ", " << y << " " << c;
                EXPECT_NEAR(a.tilt, b.tilt, 2 * TypeParam::angle_tol) << x << ", " << y << " " << c;
            }
        }
    }
}

// A camera tilted over by K at pan P sees what a camera at 180 - K and pan
// P + 180 sees, upside down: pixel (x, y) of the one is (W - x, H - y) of
// the other.
TYPED_TEST(TwinProperties, TiltedOverIsTheUprightCameraTurnedRound)
{
    for (const Camera &over : cameras) {
        if (!tilted_over(over))
            continue;
        Camera upright = over;
        upright.pan = over.pan + 180.0;
        upright.tilt = (over.tilt > 0 ? 180.0 : -180.0) - over.tilt;
        TypeParam a(over), b(upright);
        for (int x : {100, 700, 960, 1500}) {
            for (int y : {60, 540, 1000}) {
                Dir da = a.inverse(x, y), db = b.inverse(over.width - x, over.height - y);
                EXPECT_LT(separation(da, db), 2 * TypeParam::angle_tol)
                    << x << ", " << y << " gave " << da.pan << ", " << da.tilt << " and " << db.pan << ", "
                    << db.tilt << " " << over;
            }
        }
    }
}

// Direction -> pixel -> direction comes back within the pixel's rounding,
// with the tilt beyond 90 where it went in beyond 90; pixel -> direction ->
// pixel gives the pixel (rounding down may give the one before).
TYPED_TEST(TwinProperties, RoundTrips)
{
    for (const Camera &c : cameras) {
        TypeParam twin(c);
        for (const auto &o : offsets) {
            Dir d{c.pan + o[0], c.tilt + o[1]};
            Pixel p = twin.forward(d);
            Dir back = twin.inverse(p.x, p.y);
            EXPECT_LT(separation(back, d), TypeParam::pixel_steps * std::sqrt(2.0) * pixel_deg + TypeParam::angle_tol)
                << d.pan << ", " << d.tilt << " via " << p.x << ", " << p.y << " gave " << back.pan << ", "
                << back.tilt << " " << c;
            EXPECT_EQ(std::fabs(back.tilt) > 90.0, std::fabs(d.tilt) > 90.0) << d.tilt << " " << c;
        }
        for (int x : {10, 480, 961, 1700}) {
            for (int y : {30, 541, 1000}) {
                Dir d = twin.inverse(x, y);
                Pixel p = twin.forward(d);
                const int slack = TypeParam::pixel_steps == 1.0 ? 1 : 0;
                EXPECT_LE(p.x, x) << x << ", " << y << " " << c;
                EXPECT_GE(p.x, x - slack) << x << ", " << y << " " << c;
                EXPECT_LE(p.y, y) << x << ", " << y << " " << c;
                EXPECT_GE(p.y, y - slack) << x << ", " << y << " " << c;
            }
        }
    }
}

// Pan grows to the right and tilt upwards; a camera tilted over is upside
// down looking backwards, so there pan grows to the left while tilt still
// grows upwards.
TYPED_TEST(TwinProperties, Monotonic)
{
    for (const Camera &c : cameras) {
        TypeParam twin(c);
        const int side = tilted_over(c) ? -1 : 1;
        int last = 0;
        for (int step = -25; step <= 25; ++step) {
            Pixel p = twin.forward({c.pan + step, c.tilt + 5.0});
            if (step > -25) {
                EXPECT_GT(side * (p.x - last), 0) << step << " " << c;
            }
            last = p.x;
        }
        for (int step = -15; step <= 15; ++step) {
            Pixel p = twin.forward({c.pan + 3.0, c.tilt + step});
            if (step > -15) {
                EXPECT_LT(p.y, last) << step << " " << c;
            }
            last = p.y;
        }
        double last_pan = 0.0, last_tilt = 0.0;
        // A picture that holds the zenith or nadir has no one pan order.
        const bool holds_pole = std::fabs(std::fabs(c.tilt) - 90.0) < c.vfov / 2;
        for (int x = 0; x <= c.width && !holds_pole; x += 64) {
            Dir d = twin.relative(x, 700);
            if (x > 0) {
                EXPECT_GT(side * (d.pan - last_pan), 0.0) << x << " " << c;
            }
            last_pan = d.pan;
        }
        for (int y = 0; y <= c.height; y += 36) {
            Dir d = twin.relative(1100, y);
            if (y > 0) {
                EXPECT_LT(d.tilt, last_tilt) << y << " " << c;
            }
            last_tilt = d.tilt;
        }
    }
}

// Near the horizon, a direction more than a quarter turn to the side: the
// float twin places it as its mirror image in front of the camera, the q16
// twin takes the pan difference as 89 degrees and limits the position to
// ten picture widths (rotate_pixel truncates the negative one toward zero).
TYPED_TEST(TwinProperties, BeyondAQuarterTurnAtTheHorizon)
{
    const Camera c{0.0, 0.0, 2};
    TypeParam twin(c);
    for (double d : {100.0, 135.0, 170.0}) {
        for (double t : {0.0, 15.0, -29.0}) {
            Pixel right = twin.forward({d, t});
            Pixel left = twin.forward({-d, t});
            if (TypeParam::clamps_at_the_horizon()) {
                EXPECT_EQ(right.x, 10 * c.width) << d << ", " << t;
                EXPECT_EQ(left.x, -10 * c.width + 1) << d << ", " << t;
                EXPECT_NEAR(right.off_axis_deg, std::acos(std::cos(89.0 * rad) * std::cos(t * rad)) / rad, 0.05)
                    << d << ", " << t;
            } else {
                Pixel front = twin.forward({180.0 - d, t});
                EXPECT_NEAR(right.x, front.x, 1) << d << ", " << t;
                EXPECT_NEAR(right.y, front.y, 1) << d << ", " << t;
                EXPECT_NEAR(right.off_axis_deg, 180.0 - front.off_axis_deg, 1e-3) << d << ", " << t;
                EXPECT_GT(right.off_axis_deg, 90.0);
            }
        }
    }
}

}  // namespace
}  // namespace vantro::test
