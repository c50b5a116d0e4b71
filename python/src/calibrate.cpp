// vantro._core's calibration functions: the fit and the save of the
// calibration library, the same code as vantro calibrate.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

#include "calibration.h"

namespace py = pybind11;
namespace cal = vantro::calibration;

namespace {

// Fetches one named column as a contiguous array of T. An input of another dtype or layout is
// converted into a new array, so fractional landmark values would be truncated. The returned
// handle keeps that array alive while the caller reads it.
template <class T>
py::array_t<T, py::array::c_style | py::array::forcecast> column(const py::dict &c, const char *name, size_t n)
{
    auto a = py::array_t<T, py::array::c_style | py::array::forcecast>::ensure(c[name]);
    // ensure clears the Python error and returns an empty handle when conversion fails, so that
    // case ends in the same ValueError as a wrong shape. With n = 3, a pan column of 4 values
    // gives "pan: expected a one-dimensional array of 3 values".
    if (!a || a.ndim() != 1 || static_cast<size_t>(a.shape(0)) != n)
        throw py::value_error(std::string(name) + ": expected a one-dimensional array of " + std::to_string(n) +
                              " values");
    return a;
}

// Builds Python objects, so the caller must hold the GIL. The keys are what Python code looks up
// and often differ from the field names: pan_deg carries pan_offset_deg, and hfov_sd carries
// hfov_sd_deg.
py::dict zoom_dict(const cal::ZoomResult &z)
{
    py::dict d;
    d["zoom"] = z.zoom;
    d["rows"] = z.rows;
    d["pinned"] = z.pinned;
    d["pan_deg"] = z.pan_offset_deg;
    d["tilt_deg"] = z.tilt_offset_deg;
    d["pan_sd_deg"] = z.pan_sd_deg;
    d["tilt_sd_deg"] = z.tilt_sd_deg;
    d["pan_steps"] = z.pan_offset_steps;
    d["tilt_steps"] = z.tilt_offset_steps;
    d["pan_steps_written"] = z.pan_steps_written;
    d["tilt_steps_written"] = z.tilt_steps_written;
    d["pan_written_deg"] = z.pan_written_deg;
    d["tilt_written_deg"] = z.tilt_written_deg;
    d["hfov"] = z.hfov_deg;
    d["vfov"] = z.vfov_deg;
    d["fov_fitted"] = z.fov_fitted;
    d["hfov_sd"] = z.hfov_sd_deg;
    d["vfov_sd"] = z.vfov_sd_deg;
    d["rms_px"] = z.rms_px;
    d["max_px"] = z.max_px;
    d["half_pan_step_deg"] = z.half_pan_step_deg;
    d["half_tilt_step_deg"] = z.half_tilt_step_deg;
    d["half_pan_step_px"] = z.half_pan_step_px;
    d["half_tilt_step_px"] = z.half_tilt_step_px;
    return d;
}

}  // namespace

// Called from vantro._core's module definition, with its lock of the
// library's file paths (the fit's contexts look up the projection marker).
void add_calibration(py::module_ &m, std::mutex &file_lock)
{
    // The lambda keeps a reference to the mutex, which must therefore outlive the module. No
    // argument names are registered, so Python passes these by position, with None for an unset
    // relative_to.
    m.def("calibrate", [&file_lock](const py::dict &columns, size_t n, const py::tuple &camera, uint32_t pan_steps,
                                    uint32_t tilt_steps, bool fit_fov, std::optional<float> relative_to,
                                    long max_iterations) {
        auto zoom = column<float>(columns, "zoom", n), pan = column<float>(columns, "pan", n),
             tilt = column<float>(columns, "tilt", n), hfov = column<float>(columns, "hfov", n),
             vfov = column<float>(columns, "vfov", n);
        auto x = column<double>(columns, "x", n), y = column<double>(columns, "y", n);
        auto landmark = column<long long>(columns, "landmark", n);
        // Allocated after the columns have passed their length checks, so a mismatched n is
        // rejected first. The copy into plain structs lets the fit run without touching Python
        // objects.
        std::vector<cal::Observation> rows(n);
        for (size_t i = 0; i < n; ++i) {
            cal::Observation &o = rows[i];
            // The zero-based row index, not a line number in a file.
            o.line = static_cast<long>(i);
            o.zoom = zoom.at(i);
            o.pan_deg = pan.at(i);
            o.tilt_deg = tilt.at(i);
            o.landmark = static_cast<long>(landmark.at(i));
            o.x_px = x.at(i);
            o.y_px = y.at(i);
            o.hfov_deg = hfov.at(i);
            o.vfov_deg = vfov.at(i);
        }
        // The tuple is read by position: width, height, rotation, model, hfov, vfov. A shorter one
        // raises IndexError.
        cal::Camera c;
        c.width = camera[0].cast<int>();
        c.height = camera[1].cast<int>();
        c.rotation = camera[2].cast<int>();
        c.model = camera[3].cast<int>();
        c.hfov_deg = camera[4].cast<float>();
        c.vfov_deg = camera[5].cast<float>();
        cal::Options o;
        o.pan_steps = pan_steps;
        o.tilt_steps = tilt_steps;
        o.fit_fov = fit_fov;
        o.relative_to = relative_to;
        o.max_iterations = max_iterations;
        cal::Outcome out;
        std::string text;
        {
            // The GIL goes first, so other Python threads keep running while this one waits for
            // the files or fits. On leaving the block the mutex is released before the GIL is
            // retaken, so this thread does not wait for the GIL while holding the mutex.
            py::gil_scoped_release nogil;
            std::lock_guard<std::mutex> files(file_lock);
            out = cal::fit(rows, c, o);
            if (out.problem == cal::Problem::none)
                text = cal::file_text(out.result);
        }
        if (out.problem != cal::Problem::none)
            throw py::value_error(out.message);
        const cal::Result &r = out.result;
        py::list zooms, landmarks;
        for (const auto &z : r.zooms)
            zooms.append(zoom_dict(z));
        for (const auto &l : r.landmarks) {
            py::dict d;
            d["landmark"] = l.landmark;
            d["rows"] = l.rows;
            d["pan"] = l.pan_deg;
            d["tilt"] = l.tilt_deg;
            d["pan_sd"] = l.pan_sd_deg;
            d["tilt_sd"] = l.tilt_sd_deg;
            landmarks.append(d);
        }
        // One row per observation in input order, x then y, so 3 observations give shape (3, 2).
        // The unchecked writes below stay in range because the loop and the shape share n; r.rows
        // must hold at least n entries.
        py::array_t<double> residuals({static_cast<py::ssize_t>(n), static_cast<py::ssize_t>(2)});
        auto res = residuals.mutable_unchecked<2>();
        for (size_t i = 0; i < n; ++i) {
            res(i, 0) = r.rows[i].residual_x_px;
            res(i, 1) = r.rows[i].residual_y_px;
        }
        py::dict d;
        d["zooms"] = zooms;
        d["landmarks"] = landmarks;
        d["residuals"] = residuals;
        d["outliers"] = r.set_aside;
        d["cost"] = r.cost;
        d["text"] = text;
        return d;
    });
    m.def("calibration_path", [&file_lock](const std::string &root) {
        std::lock_guard<std::mutex> files(file_lock);
        return cal::path_under(root);
    });
    m.def("calibration_save", [&file_lock](const std::string &text, const std::string &path) {
        cal::SaveFailure f;
        {
            py::gil_scoped_release nogil;
            std::lock_guard<std::mutex> files(file_lock);
            f = cal::save(text, path);
        }
        // A null step means success. Otherwise step names what failed and error holds its errno
        // value, carried in f so that retaking the GIL cannot overwrite it.
        if (f.step != nullptr) {
            const std::string message = std::string(f.step) + ": " + std::strerror(f.error);
            // Python unpacks the tuple into OSError's arguments and picks the subclass from the
            // number, so ENOENT arrives as FileNotFoundError with filename set to path.
            // error_already_set then carries the pending exception out through pybind11.
            PyErr_SetObject(PyExc_OSError, py::make_tuple(f.error, message, path).ptr());
            throw py::error_already_set();
        }
    });
}
