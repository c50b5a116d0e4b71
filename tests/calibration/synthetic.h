// Synthetic observations made with the library itself: a calibration file
// with known offsets, motor poses compensated with flag 1 into the optical
// poses, landmarks projected with vantro_to_pixel_f2, whole pixels kept.
// Only the public C functions are used, so that the tool's tests (which link
// the shared library's objects) and the calibration library's tests (which
// link its rooted copy) make the same rows.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "vantro.h"

namespace vantro::test::synthetic {

struct Zoom {
    float zoom;
    int pan_steps;   // the true offsets, in motor steps
    int tilt_steps;
    float hfov;
    float vfov;
};

struct Landmark {
    long id;
    float pan;
    float tilt;
};

// Where the motors point for one sighting: the landmark's direction moved
// by fractions of the half fields of view, on the front face, or on the
// back face (pan + 180, tilt mirrored past the zenith, or past the nadir
// below the horizon).
struct Pose {
    float across;  // fraction of the half horizontal field of view
    float up;      // fraction of the half vertical one
    bool back;
};

struct Row {
    float zoom, pan, tilt;
    long landmark;
    int x, y;
    float hfov, vfov;
};

struct Scene {
    std::vector<Zoom> zooms;
    std::vector<Landmark> landmarks;
    std::vector<Pose> poses;
    int width = 1920;
    int height = 1080;
    int model = 2;
    uint32_t steps = 36000;
};

// Three zooms, three landmarks, nine poses on each face: 54 rows per zoom.
inline Scene standard_scene()
{
    Scene s;
    s.zooms = {{1.0f, 50, -30, 60.0f, 36.0f}, {10.0f, 62, -21, 12.0f, 6.8f}, {30.0f, 71, -12, 4.0f, 2.25f}};
    s.landmarks = {{0, 10.0f, 5.0f}, {1, 40.0f, 20.0f}, {2, -30.0f, 35.0f}};
    for (bool back : {false, true})
        for (float a : {-0.6f, 0.0f, 0.6f})
            for (float b : {-0.6f, 0.0f, 0.6f})
                s.poses.push_back({a, b, back});
    return s;
}

inline std::string truth_file(const Scene &s)
{
    std::string opt;
    for (const Zoom &z : s.zooms)
        opt += (opt.empty() ? "" : ";") + std::to_string(static_cast<int>(z.zoom)) + "," +
               std::to_string(-z.pan_steps) + "," + std::to_string(-z.tilt_steps);
    return "[ptzcal]\nPTZCAL_MECH_OFFSET = 0,0\nPTZCAL_OPT_OFFSET = " + opt + "\nPAN_ROTATION_STEPS = " +
           std::to_string(s.steps) + "\nTILT_ROTATION_STEPS = " + std::to_string(s.steps) + "\n";
}

// The true offset of a zoom in degrees, as the library computes it.
inline float truth_deg(const Scene &s, int steps) { return (static_cast<float>(steps) * 360.0f) / s.steps; }

// The rows the camera of the scene gives: the calibration file is written to
// `calibration_path` (the library's path under the running test root),
// read by a new context, and removed again.
inline std::vector<Row> observe(const Scene &s, const std::string &calibration_path)
{
    write_file(calibration_path, truth_file(s));
    vantro_context *ctx = vantro_context_create_f();
    vantro_set_pic_dim(ctx, s.width, s.height);
    vantro_set_projection_type(ctx, s.model);
    std::vector<Row> rows;
    for (const Zoom &z : s.zooms)
        for (const Landmark &l : s.landmarks)
            for (const Pose &p : s.poses) {
                float pan = l.pan - p.across * z.hfov * 0.5f;
                float tilt = l.tilt - p.up * z.vfov * 0.5f;
                if (p.back) {
                    pan += 180.0f;
                    tilt = tilt < 0.0f ? -180.0f - tilt : 180.0f - tilt;
                }
                float opt_pan = 0, opt_tilt = 0;
                vantro_compensate_misalignment_offset_f(ctx, z.zoom, 1, pan, tilt, &opt_pan, &opt_tilt);
                vantro_set_pantilt_f(ctx, opt_pan, opt_tilt);
                vantro_set_horiz_fov_f(ctx, z.hfov);
                vantro_set_vert_fov_f(ctx, z.vfov);
                int x = 0, y = 0;
                const float angle = vantro_to_pixel_f2(ctx, &x, &y, l.pan, l.tilt);
                if (angle < 90.0f && x >= 0 && x <= s.width && y >= 0 && y <= s.height)
                    rows.push_back({z.zoom, pan, tilt, l.id, x, y, z.hfov, z.vfov});
            }
    vantro_context_delete(ctx);
    remove_file(calibration_path);
    return rows;
}

}  // namespace vantro::test::synthetic
