// vantro._core: the library's functions over numpy buffers.
//
// The Python layer (vantro/__init__.py) checks, converts and broadcasts the
// arguments and allocates the outputs; this module only checks that every
// buffer has the dtype, layout and length it is about to hand to the library,
// then calls the library: its batch functions where they exist, otherwise its
// single-point function once per element. Nothing here computes a result of
// its own.
//
// Locks, always taken after the GIL is released and in this order:
//  - file_lock, for every call that reads or writes the library's files (the
//    platform's configuration reader serves one file at a time per process);
//  - the lock of one context, shared by calls that only read it, exclusive
//    for calls that change it, since a context is used by one thread at a time.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>
#include <new>
#include <optional>
#include <shared_mutex>
#include <string>
#include <tuple>
#include <utility>

#include "files/paths.h"
#include "numbers/q16.h"
#include "vantro.h"

namespace py = pybind11;

void add_calibration(py::module_ &m, std::mutex &file_lock);  // calibrate.cpp

namespace {

std::mutex file_lock;

// --- buffers -----------------------------------------------------------------

template <class T>
void check(const py::array &a, size_t n, const char *name)
{
    if (!py::isinstance<py::array_t<T, py::array::c_style>>(a))
        throw py::type_error(std::string(name) + ": expected a C-contiguous array of " +
                             py::str(py::dtype::of<T>()).cast<std::string>());
    if (static_cast<size_t>(a.size()) != n)
        throw py::value_error(std::string(name) + ": expected " + std::to_string(n) + " elements");
}

template <class T>
const T *in(const py::array &a, size_t n, const char *name)
{
    check<T>(a, n, name);
    return static_cast<const T *>(a.data());
}

template <class T>
T *out(py::array &a, size_t n, const char *name)
{
    check<T>(a, n, name);
    if (!a.writeable())
        throw py::value_error(std::string(name) + ": output array is read-only");
    return static_cast<T *>(a.mutable_data());
}

size_t count_of(const py::array &a) { return static_cast<size_t>(a.size()); }

// A function of plain values over arrays: out[i] = fn(in_1[i], ..., in_k[i]),
// called with the k input arrays and then the output array.
template <class R, class... A, size_t... I>
void map_values(R (*fn)(A...), const py::args &args, std::index_sequence<I...>)
{
    if (args.size() != sizeof...(A) + 1)
        throw py::type_error("expected " + std::to_string(sizeof...(A)) + " input arrays and an output array");
    size_t n = count_of(args[0].cast<py::array>());
    std::tuple<const A *...> inputs{in<A>(args[I].cast<py::array>(), n, "input")...};
    py::array result = args[sizeof...(A)].cast<py::array>();
    R *o = out<R>(result, n, "out");
    py::gil_scoped_release nogil;
    for (size_t i = 0; i < n; ++i)
        o[i] = fn(std::get<I>(inputs)[i]...);
}

template <class R, class... A>
void def_map(py::module_ &m, const char *name, R (*fn)(A...))
{
    m.def(name, [fn](const py::args &args) { map_values(fn, args, std::index_sequence_for<A...>{}); });
}

// --- records -----------------------------------------------------------------

struct Context {
    vantro_context *c = nullptr;
    mutable std::shared_mutex m;

    explicit Context(bool float_mode)
    {
        py::gil_scoped_release nogil;
        std::lock_guard<std::mutex> files(file_lock);
        c = float_mode ? vantro_context_create_f() : vantro_context_create();
        if (c == nullptr)
            throw std::bad_alloc();
    }
    Context(const Context &) = delete;
    Context &operator=(const Context &) = delete;
    ~Context() { vantro_context_delete(c); }

    std::shared_lock<std::shared_mutex> reading() const { return std::shared_lock<std::shared_mutex>(m); }
    std::unique_lock<std::shared_mutex> writing() const { return std::unique_lock<std::shared_mutex>(m); }
};

struct Ovra {
    vantro_ovra_context *o = nullptr;
    mutable std::shared_mutex m;

    explicit Ovra(vantro_ovra_context *o) : o(o) {}
    Ovra(const Ovra &) = delete;
    Ovra &operator=(const Ovra &) = delete;
    ~Ovra() { vantro_ovra_context_delete(o); }

    std::shared_lock<std::shared_mutex> reading() const { return std::shared_lock<std::shared_mutex>(m); }
    std::unique_lock<std::shared_mutex> writing() const { return std::unique_lock<std::shared_mutex>(m); }
};

// Runs a short access to a record with the GIL released and the record's
// lock held, exclusive when `write`.
template <class Record, class F>
auto with(const Record &r, bool write, F f)
{
    py::gil_scoped_release nogil;
    if (write) {
        auto lock = r.writing();
        return f(r);
    }
    auto lock = r.reading();
    return f(r);
}

template <class F>
auto with_context(const Context &ctx, bool write, F f)
{
    return with(ctx, write, [&](const Context &c) { return f(c.c); });
}

template <class F>
auto with_ovra(const Ovra &ovra, bool write, F f)
{
    return with(ovra, write, [&](const Ovra &o) { return f(o.o); });
}


// A float angle stored alone: both setters of a context set pan and tilt
// together, so the other angle is read and stored back in the form that
// keeps its stored bits (float in a float-mode context, q16 otherwise).
void set_one_angle_f(vantro_context *c, bool is_pan, float v)
{
    if (c->flags & VANTRO_FLAG_FLOAT_MODE) {
        float pan = 0, tilt = 0;
        vantro_get_pantilt_f(c, &pan, &tilt);
        vantro_set_pantilt_f(c, is_pan ? v : pan, is_pan ? tilt : v);
        return;
    }
    q16 pan = 0, tilt = 0;
    vantro_get_pantilt_x(c, &pan, &tilt);
    vantro_set_pantilt_f(c, v, v);  // the library's own rounding of v into the q16 store
    q16 stored = 0, unused = 0;
    vantro_get_pantilt_x(c, &stored, &unused);
    vantro_set_pantilt_x(c, is_pan ? stored : pan, is_pan ? tilt : stored);
}

void set_one_angle_x(vantro_context *c, bool is_pan, q16 v)
{
    if (!(c->flags & VANTRO_FLAG_FLOAT_MODE)) {
        q16 pan = 0, tilt = 0;
        vantro_get_pantilt_x(c, &pan, &tilt);
        vantro_set_pantilt_x(c, is_pan ? v : pan, is_pan ? tilt : v);
        return;
    }
    float pan = 0, tilt = 0;
    vantro_get_pantilt_f(c, &pan, &tilt);
    vantro_set_pantilt_x(c, v, v);  // the library's conversion of v into the float store
    float stored = 0, unused = 0;
    vantro_get_pantilt_f(c, &stored, &unused);
    vantro_set_pantilt_f(c, is_pan ? stored : pan, is_pan ? tilt : stored);
}

// An owned copy for the context's calibration texts, which the library
// releases with free.
char *c_copy(const std::optional<std::string> &s)
{
    if (!s)
        return nullptr;
    char *p = static_cast<char *>(std::malloc(s->size() + 1));
    if (p == nullptr)
        throw std::bad_alloc();
    std::memcpy(p, s->c_str(), s->size() + 1);
    return p;
}

std::optional<std::string> text_of(const char *p) { return p ? std::optional<std::string>(p) : std::nullopt; }

using Compensator = std::tuple<int, float, float, float, float>;

// The result of a file operation: the library's return code and the errno it
// left.
using FileResult = std::tuple<int, int>;

}  // namespace

PYBIND11_MODULE(_core, m)
{
    add_calibration(m, file_lock);
    m.doc() = "The library's functions over numpy buffers (internal; use the vantro package).";

    // The root of the library's files. The path strings the library uses
    // are replaced by set_root, so it and every reader of them hold file_lock.
    m.def("set_root", [](const std::string &dir) {
        py::gil_scoped_release nogil;
        std::lock_guard<std::mutex> files(file_lock);
        vantro::paths::set_root(dir);
    });
    m.def("root", [] {
        std::string dir;
        {
            py::gil_scoped_release nogil;
            std::lock_guard<std::mutex> files(file_lock);
            dir = vantro::paths::root();
        }
        return dir;
    });
    m.def("paths", [] {
        using vantro::paths::Path;
        const std::pair<const char *, const Path *> roles[] = {
            {"projection_marker", &vantro::paths::projection_marker},
            {"misalignment_data", &vantro::paths::misalignment_data},
            {"config_dir", &vantro::paths::config_dir},
            {"remote_config", &vantro::paths::remote_config},
            {"ovra_config", &vantro::paths::ovra_config},
            {"ovra_backup", &vantro::paths::ovra_backup},
        };
        std::string full[std::size(roles)];
        {
            py::gil_scoped_release nogil;
            std::lock_guard<std::mutex> files(file_lock);
            for (size_t k = 0; k < std::size(roles); ++k)
                full[k] = roles[k].second->c_str();
        }
        py::dict d;
        for (size_t k = 0; k < std::size(roles); ++k)
            d[roles[k].first] = full[k];
        return d;
    });

    // --- q16 numbers -------------------------------------------------------------
    def_map(m, "q16_from_float", +[](float x) { return vantro::q16_from_float(x); });
    def_map(m, "q16_to_float", +[](q16 x) { return vantro::q16_to_float(x); });

    // --- the view context ---------------------------------------------------------
    py::class_<Context>(m, "Context")
        .def(py::init<bool>(), py::arg("float_mode"))
        .def_property_readonly("float_mode",
                               [](const Context &c) { return (c.c->flags & VANTRO_FLAG_FLOAT_MODE) != 0; })
        .def("get_pantilt_f", [](const Context &c) {
            return with_context(c, false, [](vantro_context *x) {
                float p = 0, t = 0;
                vantro_get_pantilt_f(x, &p, &t);
                return std::make_tuple(p, t);
            });
        })
        .def("get_pantilt_x", [](const Context &c) {
            return with_context(c, false, [](vantro_context *x) {
                q16 p = 0, t = 0;
                vantro_get_pantilt_x(x, &p, &t);
                return std::make_tuple(p, t);
            });
        })
        .def("set_pantilt_f", [](Context &c, float p, float t) {
            with_context(c, true, [=](vantro_context *x) { vantro_set_pantilt_f(x, p, t); return 0; });
        })
        .def("set_pantilt_x", [](Context &c, q16 p, q16 t) {
            with_context(c, true, [=](vantro_context *x) { vantro_set_pantilt_x(x, p, t); return 0; });
        })
        .def("set_angle_f", [](Context &c, bool is_pan, float v) {
            with_context(c, true, [=](vantro_context *x) { set_one_angle_f(x, is_pan, v); return 0; });
        })
        .def("set_angle_x", [](Context &c, bool is_pan, q16 v) {
            with_context(c, true, [=](vantro_context *x) { set_one_angle_x(x, is_pan, v); return 0; });
        })
        .def("get_hfov_f", [](const Context &c) {
            return with_context(c, false, [](vantro_context *x) { float v = 0; vantro_get_horiz_fov_f(x, &v); return v; });
        })
        .def("get_hfov_x", [](const Context &c) {
            return with_context(c, false, [](vantro_context *x) { q16 v = 0; vantro_get_horiz_fov_x(x, &v); return v; });
        })
        .def("set_hfov_f", [](Context &c, float v) {
            with_context(c, true, [=](vantro_context *x) { vantro_set_horiz_fov_f(x, v); return 0; });
        })
        .def("set_hfov_x", [](Context &c, q16 v) {
            with_context(c, true, [=](vantro_context *x) { vantro_set_horiz_fov_x(x, v); return 0; });
        })
        .def("get_vfov_f", [](const Context &c) {
            return with_context(c, false, [](vantro_context *x) { float v = 0; vantro_get_vert_fov_f(x, &v); return v; });
        })
        .def("get_vfov_x", [](const Context &c) {
            return with_context(c, false, [](vantro_context *x) { q16 v = 0; vantro_get_vert_fov_x(x, &v); return v; });
        })
        .def("set_vfov_f", [](Context &c, float v) {
            with_context(c, true, [=](vantro_context *x) { vantro_set_vert_fov_f(x, v); return 0; });
        })
        .def("set_vfov_x", [](Context &c, q16 v) {
            with_context(c, true, [=](vantro_context *x) { vantro_set_vert_fov_x(x, v); return 0; });
        })
        .def_property_readonly("vfov_set", [](const Context &c) {
            return with_context(c, false, [](vantro_context *x) { return x->vert_fov_set != 0; });
        })
        .def("get_pic_dim", [](const Context &c) {
            return with_context(c, false, [](vantro_context *x) {
                int w = 0, h = 0;
                vantro_get_pic_dim(x, &w, &h);
                return std::make_tuple(w, h);
            });
        })
        .def("set_pic_dim", [](Context &c, int w, int h) {
            with_context(c, true, [=](vantro_context *x) { vantro_set_pic_dim(x, w, h); return 0; });
        })
        // The library has no getter for the rotation and the dewarp status;
        // the record is public, and its fields hold them as set.
        .def("get_pic_rot", [](const Context &c) {
            return with_context(c, false, [](vantro_context *x) { return static_cast<int>(x->pic_rot); });
        })
        .def("set_pic_rot", [](Context &c, int r) {
            with_context(c, true, [=](vantro_context *x) { vantro_set_pic_rot(x, r); return 0; });
        })
        .def("get_projection_type", [](const Context &c) {
            return with_context(c, false, [](vantro_context *x) { return vantro_context_get_projection_type(x); });
        })
        .def("set_projection_type", [](Context &c, int t) {
            with_context(c, true, [=](vantro_context *x) { vantro_set_projection_type(x, t); return 0; });
        })
        .def("get_dewarp", [](const Context &c) {
            return with_context(c, false, [](vantro_context *x) { return (x->flags & VANTRO_FLAG_DEWARP_STATUS) != 0; });
        })
        .def("set_dewarp", [](Context &c, int s) {
            with_context(c, true, [=](vantro_context *x) { vantro_set_dewarp_status(x, s); return 0; });
        })

        // --- misalignment calibration ----------------------------------------------
        .def("misalignment", [](const Context &c) {
            return with_context(c, false, [](vantro_context *x) {
                return std::make_tuple(static_cast<int>(x->mo_status), text_of(x->opt_offset), text_of(x->mech_offset),
                                       x->pan_rotation_steps, x->tilt_rotation_steps);
            });
        })
        .def("misalignment_table", [](const Context &c) {
            py::gil_scoped_release nogil;
            auto lock = c.reading();
            std::vector<std::tuple<double, int32_t, int32_t>> rows;
            bool fm = (c.c->flags & VANTRO_FLAG_FLOAT_MODE) != 0;
            for (int32_t k = 0; k < c.c->mo_count; ++k) {
                const mo_entry &e = c.c->mo_table[k];
                double zoom = fm ? static_cast<double>(e.zoom.f) : static_cast<double>(e.zoom.x);
                rows.emplace_back(zoom, e.pan_offset, e.tilt_offset);
            }
            return rows;
        })
        .def("set_misalignment_status", [](Context &c, int status) {
            with_context(c, true, [=](vantro_context *x) { x->mo_status = status; return 0; });
        })
        .def("set_rotation_steps", [](Context &c, uint32_t pan, uint32_t tilt) {
            with_context(c, true, [=](vantro_context *x) {
                x->pan_rotation_steps = pan;
                x->tilt_rotation_steps = tilt;
                return 0;
            });
        })
        // Stores owned copies of the two texts (None leaves a text unset) and
        // builds the table from them; the library's result.
        .def("set_misalignment_texts",
             [](Context &c, std::optional<std::string> opt, std::optional<std::string> mech) {
                 char *o = c_copy(opt);
                 char *k = nullptr;
                 try {
                     k = c_copy(mech);
                 } catch (...) {
                     std::free(o);
                     throw;
                 }
                 return with_context(c, true, [=](vantro_context *x) {
                     std::free(x->opt_offset);
                     std::free(x->mech_offset);
                     x->opt_offset = o;
                     x->mech_offset = k;
                     return vantro_set_misalignment_data(x);
                 });
             })
        .def("get_misalignment_offset_f", [](Context &c, py::array zoom, py::array tilt, py::array po, py::array to) {
            size_t n = count_of(zoom);
            const float *z = in<float>(zoom, n, "zoom"), *t = in<float>(tilt, n, "tilt");
            float *p = out<float>(po, n, "pan_offset"), *q = out<float>(to, n, "tilt_offset");
            py::gil_scoped_release nogil;
            std::lock_guard<std::mutex> files(file_lock);
            auto lock = c.writing();
            for (size_t i = 0; i < n; ++i)
                vantro_get_misalignment_offset_f(c.c, z[i], t[i], &p[i], &q[i]);
        })
        .def("get_misalignment_offset_x", [](Context &c, py::array zoom, py::array tilt, py::array po, py::array to) {
            size_t n = count_of(zoom);
            const q16 *z = in<q16>(zoom, n, "zoom"), *t = in<q16>(tilt, n, "tilt");
            q16 *p = out<q16>(po, n, "pan_offset"), *q = out<q16>(to, n, "tilt_offset");
            py::gil_scoped_release nogil;
            std::lock_guard<std::mutex> files(file_lock);
            auto lock = c.writing();
            for (size_t i = 0; i < n; ++i)
                vantro_get_misalignment_offset(c.c, z[i], t[i], &p[i], &q[i]);
        })
        .def("compensate_f", [](Context &c, int flag, py::array zoom, py::array pan, py::array tilt, py::array po,
                                py::array to) {
            size_t n = count_of(zoom);
            const float *z = in<float>(zoom, n, "zoom"), *p = in<float>(pan, n, "pan"), *t = in<float>(tilt, n, "tilt");
            float *a = out<float>(po, n, "pan_out"), *b = out<float>(to, n, "tilt_out");
            py::gil_scoped_release nogil;
            std::lock_guard<std::mutex> files(file_lock);
            auto lock = c.writing();
            for (size_t i = 0; i < n; ++i)
                vantro_compensate_misalignment_offset_f(c.c, z[i], flag, p[i], t[i], &a[i], &b[i]);
        })
        .def("compensate_x", [](Context &c, int flag, py::array zoom, py::array pan, py::array tilt, py::array po,
                                py::array to) {
            size_t n = count_of(zoom);
            const q16 *z = in<q16>(zoom, n, "zoom"), *p = in<q16>(pan, n, "pan"), *t = in<q16>(tilt, n, "tilt");
            q16 *a = out<q16>(po, n, "pan_out"), *b = out<q16>(to, n, "tilt_out");
            py::gil_scoped_release nogil;
            std::lock_guard<std::mutex> files(file_lock);
            auto lock = c.writing();
            for (size_t i = 0; i < n; ++i)
                vantro_compensate_misalignment_offset(c.c, z[i], flag, p[i], t[i], &a[i], &b[i]);
        })

        // --- projections -------------------------------------------------------------
        .def("ptz_to_screen", [](const Context &c, py::array pan, py::array tilt, py::array sx, py::array sy,
                                 py::array off) {
            size_t n = count_of(pan);
            const float *p = in<float>(pan, n, "pan"), *t = in<float>(tilt, n, "tilt");
            float *x = out<float>(sx, n, "sx"), *y = out<float>(sy, n, "sy"), *o = out<float>(off, n, "off_axis");
            py::gil_scoped_release nogil;
            auto lock = c.reading();
            vantro_ptz_to_screen_batch(c.c, x, y, o, p, t, n);
        })
        .def("to_pixel_f2", [](const Context &c, py::array pan, py::array tilt, py::array px, py::array py_,
                               py::array off) {
            size_t n = count_of(pan);
            const float *p = in<float>(pan, n, "pan"), *t = in<float>(tilt, n, "tilt");
            int *x = out<int>(px, n, "x"), *y = out<int>(py_, n, "y");
            float *o = out<float>(off, n, "off_axis");
            py::gil_scoped_release nogil;
            auto lock = c.reading();
            vantro_to_pixel_f2_batch(c.c, x, y, o, p, t, n);
        })
        .def("screen_to_ptz", [](const Context &c, py::array sx, py::array sy, py::array pan, py::array tilt) {
            size_t n = count_of(sx);
            const float *x = in<float>(sx, n, "sx"), *y = in<float>(sy, n, "sy");
            float *p = out<float>(pan, n, "pan"), *t = out<float>(tilt, n, "tilt");
            py::gil_scoped_release nogil;
            auto lock = c.reading();
            for (size_t i = 0; i < n; ++i)
                vantro_screen_to_ptz(c.c, &p[i], &t[i], x[i], y[i]);
        })
        .def("to_ptz_f", [](const Context &c, bool relative, py::array px, py::array py_, py::array pan,
                            py::array tilt) {
            size_t n = count_of(px);
            const int *x = in<int>(px, n, "x"), *y = in<int>(py_, n, "y");
            float *p = out<float>(pan, n, "pan"), *t = out<float>(tilt, n, "tilt");
            py::gil_scoped_release nogil;
            auto lock = c.reading();
            if (relative)
                vantro_to_ptz_f_rel_batch(c.c, p, t, x, y, n);
            else
                vantro_to_ptz_f_batch(c.c, p, t, x, y, n);
        })
        .def("to_pixel_x2", [](const Context &c, py::array pan, py::array tilt, py::array px, py::array py_,
                               py::array off) {
            size_t n = count_of(pan);
            const q16 *p = in<q16>(pan, n, "pan"), *t = in<q16>(tilt, n, "tilt");
            int *x = out<int>(px, n, "x"), *y = out<int>(py_, n, "y");
            q16 *o = out<q16>(off, n, "off_axis");
            py::gil_scoped_release nogil;
            auto lock = c.reading();
            vantro_to_pixel_x2_batch(c.c, x, y, o, p, t, n);
        })
        .def("to_ptz_x", [](const Context &c, bool relative, py::array px, py::array py_, py::array pan,
                            py::array tilt) {
            size_t n = count_of(px);
            const int *x = in<int>(px, n, "x"), *y = in<int>(py_, n, "y");
            q16 *p = out<q16>(pan, n, "pan"), *t = out<q16>(tilt, n, "tilt");
            py::gil_scoped_release nogil;
            auto lock = c.reading();
            if (relative)
                vantro_to_ptz_x_rel_batch(c.c, p, t, x, y, n);
            else
                vantro_to_ptz_x_batch(c.c, p, t, x, y, n);
        })
        .def("panorama_to_ptz", [](const Context &c, py::array px, py::array py_, py::array pan, py::array tilt) {
            size_t n = count_of(px);
            const int *x = in<int>(px, n, "x"), *y = in<int>(py_, n, "y");
            float *p = out<float>(pan, n, "pan"), *t = out<float>(tilt, n, "tilt");
            py::gil_scoped_release nogil;
            auto lock = c.reading();
            for (size_t i = 0; i < n; ++i)
                vantro_panorama_spherical_to_remote_ptz(c.c, &p[i], &t[i], x[i], y[i]);
        })

        // --- remote camera -------------------------------------------------------------
        // 0, or -1 when the channel is not available (the context unchanged).
        .def("get_remote_center", [](Context &c, int channel) {
            py::gil_scoped_release nogil;
            std::lock_guard<std::mutex> files(file_lock);
            auto lock = c.writing();
            return vantro_get_remote_center(c.c, channel);
        })
        .def("get_remote_fov", [](Context &c) {
            py::gil_scoped_release nogil;
            std::lock_guard<std::mutex> files(file_lock);
            auto lock = c.writing();
            return vantro_get_remote_fov(c.c);
        })
        // 0, or -1 when a temporary context could not be allocated (the
        // remaining outputs unwritten).
        .def("to_remote_ptz", [](const Context &c, py::array px, py::array py_, py::array pan, py::array tilt) {
            size_t n = count_of(px);
            const int *x = in<int>(px, n, "x"), *y = in<int>(py_, n, "y");
            q16 *p = out<q16>(pan, n, "pan"), *t = out<q16>(tilt, n, "tilt");
            py::gil_scoped_release nogil;
            std::lock_guard<std::mutex> files(file_lock);  // wide lenses create contexts, which read files
            auto lock = c.reading();
            for (size_t i = 0; i < n; ++i)
                if (vantro_to_remote_ptz(c.c, &p[i], &t[i], x[i], y[i]) != 0)
                    return -1;
            return 0;
        })
        .def("to_remote_zoom", [](const Context &c, py::array px, py::array py_, py::array width, py::array angle) {
            size_t n = count_of(px);
            const int *x = in<int>(px, n, "x"), *y = in<int>(py_, n, "y"), *w = in<int>(width, n, "width");
            q16 *a = out<q16>(angle, n, "angle");
            py::gil_scoped_release nogil;
            auto lock = c.reading();
            for (size_t i = 0; i < n; ++i)
                a[i] = vantro_to_remote_zoom(c.c, x[i], y[i], w[i]);
        })
        // The library's result per element into ok; -1 for the call when the
        // channel is not available at some element (the library leaves the
        // outputs untouched then, which the sentinel below shows: a failed
        // search writes -1 to both).
        .def("remote_to_pixel", [](Context &c, int channel, py::array pan, py::array tilt, py::array px,
                                   py::array py_, py::array okay) {
            size_t n = count_of(pan);
            const q16 *p = in<q16>(pan, n, "pan"), *t = in<q16>(tilt, n, "tilt");
            int *x = out<int>(px, n, "x"), *y = out<int>(py_, n, "y");
            bool *ok = out<bool>(okay, n, "ok");
            py::gil_scoped_release nogil;
            std::lock_guard<std::mutex> files(file_lock);
            auto lock = c.writing();
            for (size_t i = 0; i < n; ++i) {
                x[i] = INT_MIN;
                y[i] = INT_MIN;
                int rc = vantro_remote_to_pixel(c.c, &x[i], &y[i], p[i], t[i], channel);
                if (rc != 0 && x[i] == INT_MIN && y[i] == INT_MIN)
                    return -1;
                ok[i] = rc == 0;
            }
            return 0;
        });

    m.def("set_remote_center", [](int channel, float pan, float tilt, int status, int automatic) {
        py::gil_scoped_release nogil;
        std::lock_guard<std::mutex> files(file_lock);
        errno = 0;
        int rc = vantro_set_remote_center(channel, pan, tilt, status, automatic);
        return FileResult(rc, errno);
    });
    m.def("get_remote_calibrated", [](int channel) -> std::optional<std::tuple<int, int>> {
        py::gil_scoped_release nogil;
        std::lock_guard<std::mutex> files(file_lock);
        int *r = vantro_get_remote_calibrated(channel);
        if (r == nullptr)
            return std::nullopt;
        std::tuple<int, int> v(r[0], r[1]);
        std::free(r);
        return v;
    });

    // --- context-free conversions --------------------------------------------------
    m.def("pixels_to_screen", [](py::array w, py::array h, py::array px, py::array py_, py::array sx, py::array sy) {
        size_t n = count_of(w);
        const int *a = in<int>(w, n, "width"), *b = in<int>(h, n, "height");
        const int *x = in<int>(px, n, "x"), *y = in<int>(py_, n, "y");
        float *u = out<float>(sx, n, "sx"), *v = out<float>(sy, n, "sy");
        py::gil_scoped_release nogil;
        for (size_t i = 0; i < n; ++i)
            vantro_pixels_to_screen(a[i], b[i], x[i], y[i], &u[i], &v[i]);
    });
    m.def("screen_to_pixels", [](py::array w, py::array h, py::array sx, py::array sy, py::array px, py::array py_) {
        size_t n = count_of(w);
        const int *a = in<int>(w, n, "width"), *b = in<int>(h, n, "height");
        const float *u = in<float>(sx, n, "sx"), *v = in<float>(sy, n, "sy");
        int *x = out<int>(px, n, "x"), *y = out<int>(py_, n, "y");
        py::gil_scoped_release nogil;
        for (size_t i = 0; i < n; ++i)
            vantro_screen_to_pixels(a[i], b[i], u[i], v[i], &x[i], &y[i]);
    });

    // --- angle utilities -------------------------------------------------------------
    def_map(m, "pan_delta_f", vantro_get_pan_delta);
    def_map(m, "pan_delta_x", vantro_get_pan_delta_x);
    def_map(m, "wrap_pan", vantro_wrap_pan);
    def_map(m, "great_circle_f", vantro_get_great_circle);
    def_map(m, "great_circle_x", vantro_get_great_circle_x);
    def_map(m, "zoom_magnification_f", vantro_get_zoom_magnification_f);
    def_map(m, "zoom_magnification_x", vantro_get_zoom_magnification);
    m.def("zoom_fov_f", [](py::array mag, py::array f0, py::array k, py::array h, py::array v) {
        size_t n = count_of(mag);
        const float *a = in<float>(mag, n, "magnification"), *b = in<float>(f0, n, "ref_fov");
        const float *c = in<float>(k, n, "aspect");
        float *x = out<float>(h, n, "hfov"), *y = out<float>(v, n, "vfov");
        py::gil_scoped_release nogil;
        for (size_t i = 0; i < n; ++i)
            vantro_get_zoom_fov(a[i], b[i], c[i], &x[i], &y[i]);
    });
    m.def("zoom_fov_x", [](py::array mag, py::array f0, py::array k, py::array h, py::array v) {
        size_t n = count_of(mag);
        const q16 *a = in<q16>(mag, n, "magnification"), *b = in<q16>(f0, n, "ref_fov");
        const q16 *c = in<q16>(k, n, "aspect");
        q16 *x = out<q16>(h, n, "hfov"), *y = out<q16>(v, n, "vfov");
        py::gil_scoped_release nogil;
        for (size_t i = 0; i < n; ++i)
            vantro_get_zoom_fov_x(a[i], b[i], c[i], &x[i], &y[i]);
    });
    m.def("ptz_to_cartesian", [](py::array pan, py::array tilt, py::array vx, py::array vy, py::array vz) {
        size_t n = count_of(pan);
        const float *p = in<float>(pan, n, "pan"), *t = in<float>(tilt, n, "tilt");
        float *x = out<float>(vx, n, "x"), *y = out<float>(vy, n, "y"), *z = out<float>(vz, n, "z");
        py::gil_scoped_release nogil;
        for (size_t i = 0; i < n; ++i)
            vantro_ptz_to_cartesian_f(&x[i], &y[i], &z[i], p[i], t[i]);
    });
    m.def("cartesian_to_ptz", [](py::array vx, py::array vy, py::array vz, py::array pan, py::array tilt,
                                 py::array okay) {
        size_t n = count_of(vx);
        const float *x = in<float>(vx, n, "x"), *y = in<float>(vy, n, "y"), *z = in<float>(vz, n, "z");
        float *p = out<float>(pan, n, "pan"), *t = out<float>(tilt, n, "tilt");
        bool *ok = out<bool>(okay, n, "ok");
        py::gil_scoped_release nogil;
        for (size_t i = 0; i < n; ++i)
            ok[i] = vantro_cartesian_to_ptz_f(&p[i], &t[i], x[i], y[i], z[i]) == 0;
    });

    // --- overview lens --------------------------------------------------------------
    py::class_<Ovra>(m, "Ovra")
        // A new context from the configuration file, or None with the errno
        // the library left.
        .def_static("create", [] {
            vantro_ovra_context *o = nullptr;
            int err = 0;
            {
                py::gil_scoped_release nogil;
                std::lock_guard<std::mutex> files(file_lock);
                errno = 0;
                o = vantro_ovra_context_create();
                err = errno;
            }
            if (o == nullptr)
                return py::make_tuple(py::none(), err);
            return py::make_tuple(py::cast(new Ovra(o), py::return_value_policy::take_ownership), 0);
        })
        .def("save", [](const Ovra &o, bool backup) {
            py::gil_scoped_release nogil;
            std::lock_guard<std::mutex> files(file_lock);
            auto lock = o.reading();
            errno = 0;
            int rc = backup ? vantro_ovra_context_backup(o.o) : vantro_ovra_context_save(o.o);
            return FileResult(rc, errno);
        })
        .def("restore", [](Ovra &o) {
            py::gil_scoped_release nogil;
            std::lock_guard<std::mutex> files(file_lock);
            auto lock = o.writing();
            errno = 0;
            vantro_ovra_context *before = o.o;
            int rc = vantro_ovra_context_restore(&o.o);
            return std::make_tuple(rc, errno, o.o != before);
        })
        .def("get_angles", [](const Ovra &o) {
            return with_ovra(o, false, [](vantro_ovra_context *x) {
                float p = 0, t = 0;
                vantro_get_ovra_angles(x, &p, &t);
                return std::make_tuple(p, t);
            });
        })
        .def("set_angles", [](Ovra &o, float p, float t) {
            with_ovra(o, true, [=](vantro_ovra_context *x) { vantro_set_ovra_angles(x, p, t); return 0; });
        })
        .def("get_lens", [](const Ovra &o) {
            return with_ovra(o, false, [](vantro_ovra_context *x) {
                float cx = 0, cy = 0, rx = 0, ry = 0, fa = 0;
                vantro_get_lens_characteristics(x, &cx, &cy, &rx, &ry, &fa);
                return std::make_tuple(cx, cy, rx, ry, fa);
            });
        })
        .def("set_lens", [](Ovra &o, float cx, float cy, float rx, float ry, float fa) {
            with_ovra(o, true, [=](vantro_ovra_context *x) {
                vantro_set_lens_characteristics(x, cx, cy, rx, ry, fa);
                return 0;
            });
        })
        // No getters in the library for these two; the record is public.
        .def("get_rotation", [](const Ovra &o) {
            return with_ovra(o, false, [](vantro_ovra_context *x) { return static_cast<int>(x->rotation); });
        })
        .def("set_rotation", [](Ovra &o, int r) {
            with_ovra(o, true, [=](vantro_ovra_context *x) { ptz_set_ovra_rotation(x, r); return 0; });
        })
        .def("get_mirror", [](const Ovra &o) {
            return with_ovra(o, false, [](vantro_ovra_context *x) { return static_cast<int>(x->mirror); });
        })
        .def("set_mirror", [](Ovra &o, int v) {
            with_ovra(o, true, [=](vantro_ovra_context *x) { ptz_set_ovra_mirror(x, v); return 0; });
        })
        .def("get_compensator", [](const Ovra &o, unsigned index) {
            return with_ovra(o, false, [=](vantro_ovra_context *x) {
                int type = 0;
                float a = 0, b = 0, c = 0, d = 0;
                vantro_get_ovra_compensator(x, index, &type, &a, &b, &c, &d);
                return Compensator(type, a, b, c, d);
            });
        })
        .def("set_compensator", [](Ovra &o, unsigned index, int type, float a, float b, float c, float d) {
            with_ovra(o, true, [=](vantro_ovra_context *x) {
                vantro_set_ovra_compensator(x, index, type, a, b, c, d);
                return 0;
            });
        })
        .def("to_ptz", [](const Ovra &o, const Context &c, bool relative, py::array px, py::array py_, py::array pan,
                          py::array tilt) {
            size_t n = count_of(px);
            const int *x = in<int>(px, n, "x"), *y = in<int>(py_, n, "y");
            float *p = out<float>(pan, n, "pan"), *t = out<float>(tilt, n, "tilt");
            py::gil_scoped_release nogil;
            auto lock = o.reading();
            auto clock = c.reading();
            for (size_t i = 0; i < n; ++i) {
                if (relative)
                    vantro_ovra_to_ptz_f_rel(o.o, c.c, &p[i], &t[i], x[i], y[i]);
                else
                    vantro_ovra_to_ptz_f(o.o, c.c, &p[i], &t[i], x[i], y[i]);
            }
        })
        .def("to_pixel", [](const Ovra &o, const Context &c, py::array pan, py::array tilt, py::array px,
                            py::array py_) {
            size_t n = count_of(pan);
            const float *p = in<float>(pan, n, "pan"), *t = in<float>(tilt, n, "tilt");
            int *x = out<int>(px, n, "x"), *y = out<int>(py_, n, "y");
            py::gil_scoped_release nogil;
            auto lock = o.reading();
            auto clock = c.reading();
            for (size_t i = 0; i < n; ++i)
                vantro_ovra_to_pixel_f(o.o, c.c, &x[i], &y[i], p[i], t[i]);
        });
}
