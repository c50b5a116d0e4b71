// Calibration of the misalignment table (and, if asked, the fields of view)
// from what an installer observes at the camera, and the calibration file
// that makes the library give the fitted offsets.
//
// The convention the fit builds on: at zoom z the picture centre looks along
// the motor direction compensated with flag 1 (vantro_compensate_misalignment_
// offset_f(ctx, z, 1, pan, tilt, ...)) by that zoom's offsets. A table entry's
// offsets are mech/2 - opt in motor steps; the file written holds the
// mechanical offset 0,0 and each optical item as the negated offset, so that
// the table is the fitted offsets themselves, rounded to whole steps.
//
// The model of one observation is the library's own code: the offsets faded
// by the motor tilt as the lookup fades them, the compensation, then the
// float projection (vantro_ptz_to_screen) of the landmark's direction into
// the picture of a camera looking along the compensated direction. The float
// projection is the one that takes a camera tilted past the zenith (the
// other face: pan + 180, tilt beyond 90, the picture upside down).
//
// Used by the vantro tool (vantro calibrate) and the Python package
// (vantro.calibrate). Nothing here throws; failures come back as values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "files/atomic_save.h"

namespace vantro::calibration {

// One row of observations: at `zoom`, with the motors at (pan, tilt) as the
// camera reports them, landmark `landmark` is seen at pixel (x, y).
struct Observation {
    long line = 0;  // where the row came from (a line of the CSV file), for messages
    float zoom = 0;
    float pan_deg = 0;
    float tilt_deg = 0;
    long landmark = 0;
    double x_px = 0;
    double y_px = 0;
    // The fields of view at this row's zoom when they are neither fitted nor
    // given by the camera; NaN when not given. A vertical field of view not
    // given is derived from the horizontal one as the library derives it.
    float hfov_deg = __builtin_nanf("");
    float vfov_deg = __builtin_nanf("");
};

// The camera's picture and lens. Fields of view given here hold for every
// zoom and take precedence over those of the rows; with fit_fov they are
// where the fit starts.
struct Camera {
    int width = 0;
    int height = 0;
    int rotation = 0;
    int model = 2;  // projection type code
    float hfov_deg = __builtin_nanf("");
    float vfov_deg = __builtin_nanf("");
};

struct Options {
    uint32_t pan_steps = 0;   // motor steps of a full pan turn
    uint32_t tilt_steps = 0;  // and of a full tilt turn
    bool fit_fov = false;     // fit the horizontal and vertical field of view of each zoom
    // Pin this zoom's offsets to 0: the others come out relative to it.
    std::optional<float> relative_to;
    // Evaluations of all residuals the solver may spend on one solve before
    // it counts as not converging.
    long max_iterations = 500;
};

struct ZoomResult {
    float zoom = 0;
    long rows = 0;
    // The fitted offsets, and their standard deviations from the residuals.
    double pan_offset_deg = 0, tilt_offset_deg = 0;
    double pan_sd_deg = 0, tilt_sd_deg = 0;
    // The same in motor steps, and the whole steps the file holds.
    double pan_offset_steps = 0, tilt_offset_steps = 0;
    int pan_steps_written = 0, tilt_steps_written = 0;
    // What the library makes of the whole steps at this zoom (the offset
    // lookup at tilt 0).
    float pan_written_deg = 0, tilt_written_deg = 0;
    bool pinned = false;  // the --relative-to zoom
    // The fields of view used (fitted or given); NaN for a vertical one
    // derived row by row.
    float hfov_deg = 0, vfov_deg = 0;
    double hfov_sd_deg = 0, vfov_sd_deg = 0;
    bool fov_fitted = false;
    // Residuals of the rows kept, in pixels.
    double rms_px = 0, max_px = 0;
    // Half a motor step, in degrees and in pixels at the picture centre:
    // how far the whole steps of the file may lie from the fitted offsets.
    double half_pan_step_deg = 0, half_tilt_step_deg = 0;
    double half_pan_step_px = 0, half_tilt_step_px = 0;
};

struct LandmarkResult {
    long landmark = 0;
    long rows = 0;
    double pan_deg = 0, tilt_deg = 0;
    double pan_sd_deg = 0, tilt_sd_deg = 0;
};

struct RowResult {
    long line = 0;
    double residual_x_px = 0, residual_y_px = 0;  // model minus observed
    bool set_aside = false;                       // by the robust loss
};

struct Result {
    std::vector<ZoomResult> zooms;  // increasing zoom
    std::vector<LandmarkResult> landmarks;
    std::vector<RowResult> rows;  // in the order given
    std::vector<long> set_aside;  // lines
    double cost = 0;              // half the sum of squared residuals of the rows kept, px^2
    long evaluations = 0;         // model evaluations of all solves
    uint32_t pan_steps = 0, tilt_steps = 0;
};

// Why there is no result: bad input (a message for the user, exit status 2
// in the tool) in every case.
enum class Problem {
    none,
    bad_value,            // steps, camera or a row value out of range
    too_few_rows,         // a zoom has too few rows for what is fitted
    one_pose,             // every landmark is seen from one pose only
    one_face,             // no landmark from both faces, and no zoom pinned
    not_determined,       // a quantity the data do not determine
    not_converged,        // the solver stopped before converging
};

struct Outcome {
    Problem problem = Problem::none;
    std::string message;  // for anything but none
    Result result;
};

Outcome fit(const std::vector<Observation> &rows, const Camera &camera, const Options &options);

// The calibration file's text, exactly as the library reads it: the four
// keys, each "KEY = value" on its own line under one group.
std::string file_text(const Result &result);

// The calibration file's path under a root directory: root followed by the
// camera's path, as the tool's --root makes it.
std::string path_under(const std::string &root);

// Saves the text atomically at `path` with the steps of the library's own
// saves, each through `ops`: the directory's lock, a temporary file beside
// the target (path + ".tmp"), its lines, its mode, flush, fsync, close,
// rename over the target, fsync of the directory. A failure leaves the old
// file as it was and the temporary file removed.
struct SaveFailure {
    const char *step = nullptr;  // null when saved
    int error = 0;               // errno of that step
};
SaveFailure save(const std::string &text, const std::string &path,
                 const files::FileOps &ops = files::system_file_ops);

}  // namespace vantro::calibration
