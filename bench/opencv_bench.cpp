// OpenCV's equivalents of the pinhole (rectilinear) and equidistant
// projections, one point and batches, and the pan/tilt conversion a user of
// OpenCV has to add to get directions in and out. Built only when OpenCV is
// installed; the library never depends on it.
#ifdef VANTRO_BENCH_OPENCV

#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>

#include <cmath>
#include <vector>

#include "bench_support.h"
#include "numbers/float_math.h"

namespace bench {
namespace {

namespace fm = vantro::fm;
constexpr double rad = 3.14159265358979323846 / 180.0;

// The benchmark camera: focal lengths from the fields of view, the tilt as
// a rotation about x (OpenCV's y points down).
struct Camera {
    cv::Matx33d K;
    cv::Vec3d rvec, tvec{0, 0, 0};
    cv::Vec4d fisheye_d{0, 0, 0, 0};
    bool equidistant;
    explicit Camera(bool equidistant_) : equidistant(equidistant_)
    {
        const double hh = cam_hfov * 0.5 * rad, hv = cam_vfov * 0.5 * rad;
        const double fx = (width / 2.0) / (equidistant ? hh : std::tan(hh));
        const double fy = (height / 2.0) / (equidistant ? hv : std::tan(hv));
        K = cv::Matx33d(fx, 0, width / 2.0, 0, fy, height / 2.0, 0, 0, 1);
        rvec = cv::Vec3d(cam_tilt * rad, 0, 0);
    }
};

// Directions as the unit vectors OpenCV takes: x right, y down, z forward,
// relative to the camera's pan: two sincos per point.
void directions_to_vectors(const Directions &d, size_t n, std::vector<cv::Point3f> &out)
{
    out.resize(n);
    for (size_t i = 0; i < n; ++i) {
        double sp, cp, st, ct;
        fm::sincos((d.pan[i] - cam_pan) * rad, &sp, &cp);
        fm::sincos(d.tilt[i] * rad, &st, &ct);
        out[i] = cv::Point3f(static_cast<float>(sp * ct), static_cast<float>(-st), static_cast<float>(cp * ct));
    }
}

// Normalised image points back to pan and tilt: undo the camera tilt, then
// one sqrt, atan2 and asin per point.
void normalised_to_directions(const std::vector<cv::Point2f> &in, std::vector<float> &pan, std::vector<float> &tilt)
{
    const double ck = std::cos(cam_tilt * rad), sk = std::sin(cam_tilt * rad);
    pan.resize(in.size());
    tilt.resize(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        const double x = in[i].x, y = -in[i].y, z = 1.0;
        const double up = y * ck + z * sk, fwd = z * ck - y * sk;
        const double n = std::sqrt(x * x + y * y + z * z);
        pan[i] = static_cast<float>(cam_pan + std::atan2(x, fwd) / rad);
        tilt[i] = static_cast<float>(std::asin(up / n) / rad);
    }
}

void project(const Camera &c, const std::vector<cv::Point3f> &in, std::vector<cv::Point2f> &out)
{
    if (c.equidistant)
        cv::fisheye::projectPoints(in, out, c.rvec, c.tvec, c.K, c.fisheye_d);
    else
        cv::projectPoints(in, c.rvec, c.tvec, c.K, cv::noArray(), out);
}

void unproject(const Camera &c, const std::vector<cv::Point2f> &in, std::vector<cv::Point2f> &out)
{
    if (c.equidistant)
        cv::fisheye::undistortPoints(in, out, c.K, c.fisheye_d);
    else
        cv::undistortPoints(in, out, c.K, cv::noArray());
}

// state.range(0): 1 equidistant, 2 pinhole, as the library's model codes.
void opencv_project(benchmark::State &state)
{
    const Camera c(state.range(0) == 1);
    std::vector<cv::Point3f> all;
    directions_to_vectors(directions(), inputs, all);
    std::vector<cv::Point3f> one(1);
    std::vector<cv::Point2f> out;
    unsigned i = 0;
    for (auto _ : state) {
        one[0] = all[i++ & (inputs - 1)];
        project(c, one, out);
        benchmark::DoNotOptimize(out.data());
    }
}

void opencv_unproject(benchmark::State &state)
{
    const Camera c(state.range(0) == 1);
    const Pixels &p = pixels();
    std::vector<cv::Point2f> one(1), out;
    unsigned i = 0;
    for (auto _ : state) {
        const unsigned k = i++ & (inputs - 1);
        one[0] = cv::Point2f(static_cast<float>(p.x[k]), static_cast<float>(p.y[k]));
        unproject(c, one, out);
        benchmark::DoNotOptimize(out.data());
    }
}

const Directions &batch_directions()
{
    static const Directions d(batch_points, 13);
    return d;
}

void opencv_project_batch(benchmark::State &state)
{
    const Camera c(state.range(0) == 1);
    std::vector<cv::Point3f> in;
    directions_to_vectors(batch_directions(), batch_points, in);
    std::vector<cv::Point2f> out;
    for (auto _ : state) {
        project(c, in, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * batch_points);
}

void opencv_unproject_batch(benchmark::State &state)
{
    const Camera c(state.range(0) == 1);
    const Pixels p(batch_points, 17);
    std::vector<cv::Point2f> in(batch_points), out;
    for (int i = 0; i < batch_points; ++i)
        in[i] = cv::Point2f(static_cast<float>(p.x[i]), static_cast<float>(p.y[i]));
    for (auto _ : state) {
        unproject(c, in, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * batch_points);
}

// What an OpenCV user adds per point: directions to vectors before the
// forward projection, normalised points to directions after the inverse.
void opencv_user_directions_to_vectors(benchmark::State &state)
{
    std::vector<cv::Point3f> out;
    for (auto _ : state) {
        directions_to_vectors(batch_directions(), batch_points, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * batch_points);
}

void opencv_user_points_to_directions(benchmark::State &state)
{
    const Camera c(false);
    const Pixels p(batch_points, 17);
    std::vector<cv::Point2f> in(batch_points), normalised;
    for (int i = 0; i < batch_points; ++i)
        in[i] = cv::Point2f(static_cast<float>(p.x[i]), static_cast<float>(p.y[i]));
    unproject(c, in, normalised);
    std::vector<float> pan, tilt;
    for (auto _ : state) {
        normalised_to_directions(normalised, pan, tilt);
        benchmark::DoNotOptimize(pan.data());
    }
    state.SetItemsProcessed(state.iterations() * batch_points);
}

}  // namespace

VANTRO_BENCH(opencv_project)->Apply(opencv_models);
VANTRO_BENCH(opencv_unproject)->Apply(opencv_models);
VANTRO_BENCH(opencv_project_batch)->Apply(opencv_models);
VANTRO_BENCH(opencv_unproject_batch)->Apply(opencv_models);
VANTRO_BENCH(opencv_user_directions_to_vectors);
VANTRO_BENCH(opencv_user_points_to_directions);

}  // namespace bench
#endif
