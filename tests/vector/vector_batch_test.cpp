// The vector path of the float batches against the scalar path on the same
// CPU: random points, a guard so wide that nearly every lane goes to the
// scalar stage, and arguments the vector functions do not take. Every result
// must carry the scalar batch's bits.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "context/context.h"
#include "projection/vector_batch.h"
#include "support/lens_models.h"
#include "vantro.h"

namespace vantro {
namespace {

using projection::vector::force_scalar;
using projection::vector::set_guard_ulps;
using test::lens_models;

struct Context {
    vantro_context *ctx;
    Context() : ctx(context::create(true, context::Calibration::skip)) {}
    ~Context() { context::destroy(ctx); }
    Context(const Context &) = delete;
    Context &operator=(const Context &) = delete;
};

// The switches back to the library's own state however a test ends.
struct Restore {
    ~Restore()
    {
        force_scalar(false);
        set_guard_ulps(projection::vector::guard_ulps);
    }
};

class VectorBatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!projection::vector::cpu_has_vector())
            GTEST_SKIP() << "this CPU has no AVX2 and FMA: the batches run the scalar path only";
    }
    Restore restore;
};

uint32_t bits(float f) { return std::bit_cast<uint32_t>(f); }

struct Results {
    std::vector<float> sx, sy, off_screen, off_pixel;
    std::vector<int> px, py;
};

Results run(const vantro_context *c, const std::vector<float> &pan, const std::vector<float> &tilt)
{
    const size_t n = pan.size();
    Results r{std::vector<float>(n), std::vector<float>(n), std::vector<float>(n), std::vector<float>(n),
              std::vector<int>(n), std::vector<int>(n)};
    vantro_ptz_to_screen_batch(c, r.sx.data(), r.sy.data(), r.off_screen.data(), pan.data(), tilt.data(), n);
    vantro_to_pixel_f2_batch(c, r.px.data(), r.py.data(), r.off_pixel.data(), pan.data(), tilt.data(), n);
    return r;
}

// The first point where the vector and the scalar results part, or "".
std::string first_difference(const vantro_context *c, const std::vector<float> &pan,
                             const std::vector<float> &tilt)
{
    EXPECT_TRUE(projection::vector::enabled());
    const Results v = run(c, pan, tilt);
    force_scalar(true);
    EXPECT_FALSE(projection::vector::enabled());
    Results s = run(c, pan, tilt);
    force_scalar(false);
    for (size_t i = 0; i < pan.size(); ++i) {
        // A NaN must be the single call's, to the sign (which NaN a sum of
        // two NaNs gives depends on the compiled operand order).
        if (std::isnan(s.sx[i]) || std::isnan(s.sy[i]) || std::isnan(s.off_screen[i]))
            s.off_screen[i] = vantro_ptz_to_screen(c, &s.sx[i], &s.sy[i], pan[i], tilt[i]);
        if (std::isnan(s.off_pixel[i]))
            s.off_pixel[i] = vantro_to_pixel_f2(c, &s.px[i], &s.py[i], pan[i], tilt[i]);
        if (bits(v.sx[i]) != bits(s.sx[i]) || bits(v.sy[i]) != bits(s.sy[i]) ||
            bits(v.off_screen[i]) != bits(s.off_screen[i]) || bits(v.off_pixel[i]) != bits(s.off_pixel[i]) ||
            v.px[i] != s.px[i] || v.py[i] != s.py[i])
            return "point " + std::to_string(i) + " (" + std::to_string(pan[i]) + ", " + std::to_string(tilt[i]) +
                   "): screen " + std::to_string(v.sx[i]) + "," + std::to_string(v.sy[i]) + " vs " +
                   std::to_string(s.sx[i]) + "," + std::to_string(s.sy[i]);
    }
    return "";
}

// A camera of the given model and rotation, its direction and fields of view
// drawn from g.
void set_camera(vantro_context *c, std::mt19937_64 &g, int model, int rotation)
{
    auto in = [&](double lo, double hi) {
        return static_cast<float>(lo + (hi - lo) * static_cast<double>(g() >> 11) * 0x1p-53);
    };
    vantro_set_pantilt_f(c, in(-200, 200), in(-100, 100));
    vantro_set_horiz_fov_f(c, in(1, 170));
    vantro_set_vert_fov_f(c, in(1, 150));
    vantro_set_pic_dim(c, 1920, 1080);
    vantro_set_pic_rot(c, rotation);
    vantro_set_projection_type(c, model);
}

// A level camera at pan 0 of the given model, 60 x 40 degrees on 1920 x
// 1080, unrotated: the directions the tests below pick are relative to it.
void set_level_camera(vantro_context *c, int model)
{
    vantro_set_pantilt_f(c, 0.0f, 0.0f);
    vantro_set_horiz_fov_f(c, 60.0f);
    vantro_set_vert_fov_f(c, 40.0f);
    vantro_set_pic_dim(c, 1920, 1080);
    vantro_set_pic_rot(c, 0);
    vantro_set_projection_type(c, model);
}

// Points all round the sphere and near the camera's axis, in one batch per
// camera.
void random_points(const vantro_context *c, std::mt19937_64 &g, size_t n, std::vector<float> &pan,
                   std::vector<float> &tilt)
{
    auto in = [&](double lo, double hi) {
        return static_cast<float>(lo + (hi - lo) * static_cast<double>(g() >> 11) * 0x1p-53);
    };
    float cam_pan, cam_tilt;
    vantro_get_pantilt_f(c, &cam_pan, &cam_tilt);
    pan.resize(n);
    tilt.resize(n);
    for (size_t i = 0; i < n; ++i) {
        if (g() & 1) {
            pan[i] = in(-400, 400);
            tilt[i] = in(-100, 100);
        } else {
            pan[i] = cam_pan + in(-40, 40);
            tilt[i] = cam_tilt + in(-30, 30);
        }
    }
}

// Cameras of every model and rotation in turn, drawn from g, until 10^7
// points have run: each round draws a camera and gives run(c, n) about
// 25,000 points to check, which returns the first difference or "".
template <class Run>
void over_random_cameras(std::mt19937_64 &g, const Run &run)
{
    constexpr int rotations[] = {0, 90, 180, 270};
    constexpr size_t per_camera = 25'000;
    constexpr size_t total = 10'000'000;
    Context c;
    size_t done = 0;
    for (int round = 0; done < total; ++round) {
        const int model = lens_models[round % lens_models.size()].code;
        const int rotation = rotations[(round / lens_models.size()) % 4];
        set_camera(c.ctx, g, model, rotation);
        const size_t n = per_camera + static_cast<size_t>(round % 7);
        ASSERT_EQ(run(c.ctx, n), "") << "model " << model << " rotation " << rotation;
        done += n;
    }
}

// 10^7 points over every model and rotation, against the scalar batch.
TEST_F(VectorBatch, RandomPointsGiveTheScalarBits)
{
    std::mt19937_64 g(26);
    std::vector<float> pan, tilt;
    over_random_cameras(g, [&](vantro_context *c, size_t n) {
        random_points(c, g, n, pan, tilt);
        return first_difference(c, pan, tilt);
    });
}

// With a guard wider than a float's spacing nearly every lane takes the
// scalar stage: the fallback gives the scalar bits too.
TEST_F(VectorBatch, LanesThatFailTheGuardGiveTheScalarBits)
{
    std::mt19937_64 g(2026);
    Context c;
    std::vector<float> pan, tilt;
    for (const auto &model : lens_models) {
        set_camera(c.ctx, g, model.code, 0);
        random_points(c.ctx, g, 100'003, pan, tilt);
        set_guard_ulps(0x1p28);
        const std::string diff = first_difference(c.ctx, pan, tilt);
        set_guard_ulps(projection::vector::guard_ulps);
        ASSERT_EQ(diff, "") << model;
    }
}

// Arguments outside the reduction's range, infinities, NaN, signed zeros
// and the smallest floats, in every lane position.
TEST_F(VectorBatch, ArgumentsTheVectorFunctionsDoNotTakeGiveTheScalarBits)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float range_deg = static_cast<float>(projection::vector::sincos_range / 0.017453292f);
    const float odd[] = {0.0f,        -0.0f, 1e-45f, -1e-45f, 1e-30f, inf, -inf, nan, 1e30f, -1e30f,
                         range_deg,   -range_deg, std::nextafter(range_deg, inf), std::nextafter(-range_deg, -inf),
                         90.0f,       -90.0f, 180.0f, -180.0f, 360.0f, 540.0f};
    Context c;
    for (const auto &model : lens_models) {
        set_level_camera(c.ctx, model.code);
        std::vector<float> pan, tilt;
        for (float a : odd)
            for (float b : odd) {
                pan.push_back(a);
                tilt.push_back(b);
            }
        ASSERT_EQ(first_difference(c.ctx, pan, tilt), "") << model;
    }
}

// Directions (relative to a camera at pan 0, tilt 0) where a product of the
// vector sines and cosines narrows to a float other than the C library's:
// only the guard keeps their bits, and random points meet one in about 10^8.
TEST_F(VectorBatch, PointsNearARoundingBoundaryGiveTheScalarBits)
{
    struct Direction {
        float pan, tilt;
    };
    constexpr Direction near_boundary[] = {
        {0x1.519bd8p+7f, 0x1.60aa44p+6f},
        {-0x1.0f153ap+7f, -0x1.5381d6p+6f},
    };
    Context c;
    for (const auto &model : lens_models) {
        set_level_camera(c.ctx, model.code);
        for (const Direction &d : near_boundary)
            for (size_t lane = 0; lane < 4; ++lane) {
                std::vector<float> pan(4, 10.0f), tilt(4, 10.0f);
                pan[lane] = d.pan;
                tilt[lane] = d.tilt;
                ASSERT_EQ(first_difference(c.ctx, pan, tilt), "") << model << " lane " << lane;
            }
    }
}

// Directions about 90 degrees off the axis, on both sides of the
// near-right-angle window (1e-5 radians, about 5.7e-4 degrees) and behind
// the camera, every pan float there in turn: the tangent near its pole, the
// law the rectilinear row falls back to, the unlisted code's tangent at the
// float above pi/2, and the off-axis radius near 1. Then directions near the
// axis, across the small angle below which no law is applied.
TEST_F(VectorBatch, DirectionsNearARightAngleAndNearTheAxisGiveTheScalarBits)
{
    std::vector<float> pan, tilt;
    for (float t : {0.0f, 20.0f, -45.0f, 70.0f})
        for (float p : {90.0f, -90.0f}) {
            float q = p - 0.0015f;
            for (int k = 0; k < 400; ++k, q = std::nextafter(q, 1000.0f)) {
                pan.push_back(q);
                tilt.push_back(t);
            }
        }
    const float small_deg = projection::small_angle_rad * constants::rtod;
    for (float p = small_deg * 0.98f; p < small_deg * 1.02f; p += 1e-4f) {
        pan.push_back(p);
        tilt.push_back(0.0f);
        pan.push_back(0.0f);
        tilt.push_back(-p);
    }
    Context c;
    for (const auto &model : lens_models) {
        set_level_camera(c.ctx, model.code);
        ASSERT_EQ(first_difference(c.ctx, pan, tilt), "") << model;
    }
}

// ---- the inverse batches ----

struct Seen {
    std::vector<float> pan, tilt, dpan, dtilt;
};

Seen run_inverse(const vantro_context *c, const std::vector<int> &px, const std::vector<int> &py)
{
    const size_t n = px.size();
    Seen r{std::vector<float>(n), std::vector<float>(n), std::vector<float>(n), std::vector<float>(n)};
    vantro_to_ptz_f_batch(c, r.pan.data(), r.tilt.data(), px.data(), py.data(), n);
    vantro_to_ptz_f_rel_batch(c, r.dpan.data(), r.dtilt.data(), px.data(), py.data(), n);
    return r;
}

// The first pixel where the vector and the scalar results part, or "". A
// NaN must be the single call's, to the sign: which NaN a sum of two NaNs
// gives depends on the compiled operand order, not on the values, and the
// batches take such a point from the single call.
std::string first_inverse_difference(const vantro_context *c, const std::vector<int> &px, const std::vector<int> &py)
{
    EXPECT_TRUE(projection::vector::enabled());
    const Seen v = run_inverse(c, px, py);
    force_scalar(true);
    Seen s = run_inverse(c, px, py);
    force_scalar(false);
    for (size_t i = 0; i < px.size(); ++i) {
        if (std::isnan(s.pan[i]) || std::isnan(s.tilt[i]))
            vantro_to_ptz_f(c, &s.pan[i], &s.tilt[i], px[i], py[i]);
        if (std::isnan(s.dpan[i]) || std::isnan(s.dtilt[i]))
            vantro_to_ptz_f_rel(c, &s.dpan[i], &s.dtilt[i], px[i], py[i]);
        if (bits(v.pan[i]) != bits(s.pan[i]) || bits(v.tilt[i]) != bits(s.tilt[i]) ||
            bits(v.dpan[i]) != bits(s.dpan[i]) || bits(v.dtilt[i]) != bits(s.dtilt[i]))
            return "pixel " + std::to_string(i) + " (" + std::to_string(px[i]) + ", " + std::to_string(py[i]) +
                   "): bits " + std::to_string(bits(v.pan[i])) + "," + std::to_string(bits(v.tilt[i])) + " vs " +
                   std::to_string(bits(s.pan[i])) + "," + std::to_string(bits(s.tilt[i]));
    }
    return "";
}

// Pixels over the picture and somewhat beyond it (where orthographic
// corners have no direction), and a few far outside (equidistant angles
// beyond the vector sine's range).
void random_pixels(std::mt19937_64 &g, size_t n, std::vector<int> &px, std::vector<int> &py)
{
    auto in = [&](int lo, int hi) { return lo + static_cast<int>(g() % static_cast<uint64_t>(hi - lo + 1)); };
    px.resize(n);
    py.resize(n);
    for (size_t i = 0; i < n; ++i) {
        if (g() % 64 == 0) {
            px[i] = in(-3'000'000, 3'000'000);
            py[i] = in(-3'000'000, 3'000'000);
        } else {
            px[i] = in(-300, 1920 + 300);
            py[i] = in(-200, 1080 + 200);
        }
    }
}

// 10^7 pixels over every model and rotation, cameras tilted over the zenith
// and nadir among them, against the scalar batches.
TEST_F(VectorBatch, RandomPixelsGiveTheScalarBits)
{
    std::mt19937_64 g(126);
    std::vector<int> px, py;
    over_random_cameras(g, [&](vantro_context *c, size_t n) {
        random_pixels(g, n, px, py);
        return first_inverse_difference(c, px, py);
    });
}

// With a guard wider than a float's spacing nearly every lane of every
// vector function takes the C library's call: still the scalar bits.
TEST_F(VectorBatch, InverseLanesThatFailTheGuardGiveTheScalarBits)
{
    std::mt19937_64 g(2126);
    Context c;
    std::vector<int> px, py;
    for (const auto &model : lens_models)
        for (int rotation : {0, 90}) {
            set_camera(c.ctx, g, model.code, rotation);
            random_pixels(g, 100'003, px, py);
            set_guard_ulps(0x1p28);
            const std::string diff = first_inverse_difference(c.ctx, px, py);
            set_guard_ulps(projection::vector::guard_ulps);
            ASSERT_EQ(diff, "") << model;
        }
}

// Cameras whose pictures reach the poles and beyond, fields of view up to a
// half turn, tilts of exactly +-90 and beyond, unlisted codes: every pixel of
// a small picture, in every lane position (the picture's width is not a
// multiple of four).
TEST_F(VectorBatch, InverseEdgeCamerasGiveTheScalarBits)
{
    struct Camera {
        int model;
        float pan, tilt, hfov, vfov;
    };
    std::vector<Camera> cameras;
    for (const auto &model : lens_models)
        for (float tilt : {0.0f, 90.0f, -90.0f, 89.0f, 135.0f, -135.0f, 180.0f})
            for (float fov : {1e-3f, 60.0f, 179.0f, 180.0f, 360.0f})
                cameras.push_back({model.code, 170.0f, tilt, fov, fov * 0.75f});
    cameras.push_back({7, -10.0f, 30.0f, 90.0f, 60.0f});
    Context c;
    constexpr int width = 37, height = 23;
    std::vector<int> px, py;
    for (int y = -2; y <= height + 2; ++y)
        for (int x = -2; x <= width + 2; ++x) {
            px.push_back(x);
            py.push_back(y);
        }
    for (const Camera &cam : cameras) {
        vantro_set_pantilt_f(c.ctx, cam.pan, cam.tilt);
        vantro_set_horiz_fov_f(c.ctx, cam.hfov);
        vantro_set_vert_fov_f(c.ctx, cam.vfov);
        vantro_set_pic_dim(c.ctx, width, height);
        vantro_set_pic_rot(c.ctx, 0);
        vantro_set_projection_type(c.ctx, cam.model);
        ASSERT_EQ(first_inverse_difference(c.ctx, px, py), "")
            << "model " << cam.model << " tilt " << cam.tilt << " fov " << cam.hfov;
    }
    // A one-pixel picture and the farthest pixels: equidistant angles far
    // beyond the vector sine's range.
    const int far[] = {INT32_MIN, -(1 << 30), -1, 0, 1, 2, 1 << 30, INT32_MAX};
    px.clear();
    py.clear();
    for (int y : far)
        for (int x : far) {
            px.push_back(x);
            py.push_back(y);
        }
    for (const auto &model : lens_models) {
        vantro_set_pantilt_f(c.ctx, 10.0f, 20.0f);
        vantro_set_horiz_fov_f(c.ctx, 170.0f);
        vantro_set_vert_fov_f(c.ctx, 120.0f);
        vantro_set_pic_dim(c.ctx, 1, 1);
        vantro_set_projection_type(c.ctx, model.code);
        ASSERT_EQ(first_inverse_difference(c.ctx, px, py), "") << model;
    }
    // No picture: every position is infinite or NaN on the screen, in every
    // rotation.
    for (const auto &model : lens_models)
        for (int rotation : {0, 90, 180, 270}) {
            vantro_set_pic_dim(c.ctx, 0, 0);
            vantro_set_pic_rot(c.ctx, rotation);
            vantro_set_projection_type(c.ctx, model.code);
            ASSERT_EQ(first_inverse_difference(c.ctx, px, py), "") << model << " rotation " << rotation;
        }
}

}  // namespace
}  // namespace vantro
