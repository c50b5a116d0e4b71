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
//  - file_lock, for every call that reads or writes the library's files: the
//    platform's configuration reader promises one current file, for the whole
//    process, in its sequential family, which the library reads with. (The
//    repository's stand-in keeps one per thread, a property of the stand-in
//    that the camera's reader need not share.)
//  - the lock of one context, shared by calls that only read it, exclusive
//    for calls that change it, since a context is used by one thread at a time.
//
// Binding a function of the library that maps arrays (say a new angle
// utility):
//   1. One line here, in its section of the module: m.def("NAME",
//      kernel(vantro_FUNCTION)) for the outputs-first pointer signature
//      (a lambda of that shape for anything else); kernel() checks the
//      buffers and runs the library's function once per element.
//   2. Its function in python/vantro/__init__.py, which converts and
//      broadcasts through _run and takes out=, with its docstring, and its
//      name in __all__.
//   3. Its stub in python/vantro/__init__.pyi (tests/test_stubs.py holds the
//      stubs to the package).
//   4. The tests' tables: python/tests/test_core.py's KERNELS (the buffer
//      checks), python/tests/test_out.py's FUNCTIONS (out=), and its results
//      in the test file of its kind (python/tests/test_utilities.py for the
//      angle utilities): against the library through ctypes, with the
//      function's signature in python/tests/conftest.py, for a function
//      libvantro.so exports; against values worked by hand for one that
//      vantro.h defines inline (vantro_pixel_in_view_f has no symbol).
//   5. Its name in README.md's list of the package's module functions.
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
#include <type_traits>
#include <utility>
#include <variant>

#include "files/paths.h"
#include "numbers/q16.h"
#include "ovra/config.h"
#include "projection/lens_models.h"
#include "vantro.h"

namespace py = pybind11;

void add_calibration(py::module_ &m, std::mutex &file_lock);  // calibrate.cpp

namespace {

// Binds a C library's view contexts and overview-lens records to Python classes, and its stateless
// functions to module functions over arrays that the caller allocated. An array call checks its
// arrays and takes raw pointers while it holds the GIL, then releases the GIL, takes the locks it
// needs and runs the library over the elements. Context and Ovra each own one library record and
// carry its shared mutex; short accesses go through with and its two wrappers, while array and
// file methods lock by hand. Python objects are created only with the GIL held, so the unlocked
// parts collect plain C++ values.
std::mutex file_lock;

// --- buffers -----------------------------------------------------------------

template <class T>
void check(const py::array &a, size_t n, const std::string &name)
{
    if (!py::isinstance<py::array_t<T, py::array::c_style>>(a))
        throw py::type_error(name + ": expected a C-contiguous array of " +
                             py::str(py::dtype::of<T>()).cast<std::string>());
    if (static_cast<size_t>(a.size()) != n)
        throw py::value_error(name + ": expected " + std::to_string(n) + " elements");
}

template <class T>
const T *in(const py::array &a, size_t n, const std::string &name)
{
    check<T>(a, n, name);
    return static_cast<const T *>(a.data());
}

template <class T>
T *out(py::array &a, size_t n, const std::string &name)
{
    check<T>(a, n, name);
    if (!a.writeable())
        throw py::value_error(name + ": output array is read-only");
    return static_cast<T *>(a.mutable_data());
}

size_t count_of(const py::array &a) { return static_cast<size_t>(a.size()); }

// --- records -----------------------------------------------------------------

struct Context {
    // Owned by this object and never null once the constructor has finished. Copying is disabled
    // because two owners would delete the record twice.
    vantro_context *c = nullptr;
    mutable std::shared_mutex m;

    explicit Context(bool float_mode)
    {
        py::gil_scoped_release nogil;
        // Creating a context reads the library's files, so it must not overlap with set_root or
        // another file call.
        std::lock_guard<std::mutex> files(file_lock);
        c = float_mode ? vantro_context_create_f() : vantro_context_create();
        // Becomes a MemoryError in Python. The destructor does not run for an object whose
        // constructor throws, so the null pointer never gets to vantro_context_delete.
        if (c == nullptr)
            throw std::bad_alloc();
    }
    Context(const Context &) = delete;
    Context &operator=(const Context &) = delete;
    // Takes no lock: a running method keeps its Python object alive, so none can still be using
    // the record here.
    ~Context() { vantro_context_delete(c); }

    vantro_context *get() const { return c; }

    std::shared_lock<std::shared_mutex> reading() const { return std::shared_lock<std::shared_mutex>(m); }
    std::unique_lock<std::shared_mutex> writing() const { return std::unique_lock<std::shared_mutex>(m); }
};

struct Ovra {
    // Not fixed for the life of the object: restore hands the library the address of this pointer,
    // so it must be read with the lock held.
    vantro_ovra_context *o = nullptr;
    mutable std::shared_mutex m;

    // Takes over the record; create calls this only with a pointer that is not null.
    explicit Ovra(vantro_ovra_context *o) : o(o) {}
    Ovra(const Ovra &) = delete;
    Ovra &operator=(const Ovra &) = delete;
    ~Ovra() { vantro_ovra_context_delete(o); }

    vantro_ovra_context *get() const { return o; }

    std::shared_lock<std::shared_mutex> reading() const { return std::shared_lock<std::shared_mutex>(m); }
    std::unique_lock<std::shared_mutex> writing() const { return std::unique_lock<std::shared_mutex>(m); }
};

// Runs a short access to a record with the GIL released and the record's
// lock held, exclusive when `write`.
template <class Record, class F>
auto with(const Record &r, bool write, F f)
{
    // Declared before the locks, so it is destroyed after them: the lock is given up first and the
    // GIL taken back second. In the other order a thread could wait for the GIL while holding a
    // lock. The callable runs without the GIL, so it must not touch Python objects, and neither
    // may its result.
    py::gil_scoped_release nogil;
    if (write) {
        // Needs a name: an unnamed lock would be released at the end of this statement, before f
        // runs.
        auto lock = r.writing();
        return f(r);
    }
    auto lock = r.reading();
    return f(r);
}

// The callable gets a non-const pointer in both modes, so the compiler does not catch a change
// made with write set to false. Pass false only for callables that leave the record alone.
template <class F>
auto with_context(const Context &ctx, bool write, F f)
{
    return with(ctx, write, [&](const Context &c) { return f(c.c); });
}

template <class F>
auto with_ovra(const Ovra &ovra, bool write, F f)
{
    // o.o is read inside the lambda, when the lock is already held, because restore may store
    // another pointer there.
    return with(ovra, write, [&](const Ovra &o) { return f(o.o); });
}

// Overview key `index` of ovra/config.h; IndexError outside the table, and
// TypeError for a setter of the other kind.
const vantro::ovra::OverviewKey &overview_key(unsigned index, std::optional<bool> is_int = std::nullopt)
{
    if (index >= std::size(vantro::ovra::overview_keys))
        throw py::index_error("no overview key " + std::to_string(index));
    const auto &k = vantro::ovra::overview_keys[index];
    if (is_int && *is_int != k.field.is_int())
        throw py::type_error(std::string(k.python_name) + " is not an " + (*is_int ? "int" : "float") + " key");
    return k;
}


// --- kernels -------------------------------------------------------------------
//
// A kernel is a library function (or a short adapter of one) that the binding
// hands its arrays to. Its parameters say what each Python argument is:
//  - a record pointer (vantro_context *, vantro_ovra_context *, const or not):
//    the Context or Ovra passed for it, locked for the call;
//  - Fixed<T>: one value for the whole call (a flag, a channel);
//  - float, int32_t or bool: an input array, one element per call;
//  - a pointer to one of them: an output array, written at that element
//    (const: an input array, whole, for a batch function);
//  - size_t: the element count, for a batch function, called once.
// Python passes them in that order of kinds: the records, the fixed values,
// the inputs, the outputs, each kind in the kernel's own order. A kernel
// without a size_t parameter is called once per element.
//
// A kernel's result is not used, except a Status, which stops the elements
// at the first that is not 0 and is returned to Python (0 otherwise).

template <class T>
struct Fixed {
    T value;
    operator T() const { return value; }
};

struct Status {
    int rc;
};

template <class T>
concept Element = std::is_same_v<T, float> || std::is_same_v<T, int32_t> || std::is_same_v<T, bool>;

enum class Kind { record, fixed, in, out, count };

// How a kernel's calls lock: file_lock or not, and the records shared
// (reading) or exclusive (writing).
struct Locks {
    bool files;
    bool write;
};
constexpr Locks reads{false, false};
constexpr Locks reads_files{true, false};
constexpr Locks writes_files{true, true};

struct RecordLock {
    std::shared_lock<std::shared_mutex> shared;
    std::unique_lock<std::shared_mutex> exclusive;
};
struct NoLock {};

template <class P>
struct Param;  // a parameter of no kind above does not compile

template <class Record, class Pointer>
struct RecordParam {
    static constexpr Kind kind = Kind::record;
    const Record *record;
    RecordParam(const py::object &h, size_t, size_t) : record(&h.cast<const Record &>()) {}
    Pointer at(size_t) const { return record->get(); }
    RecordLock lock(bool write) const
    {
        if (write)
            return {{}, record->writing()};
        return {record->reading(), {}};
    }
};

template <>
struct Param<vantro_context *> : RecordParam<Context, vantro_context *> {
    using RecordParam::RecordParam;
};
template <>
struct Param<const vantro_context *> : RecordParam<Context, const vantro_context *> {
    using RecordParam::RecordParam;
};
template <>
struct Param<const vantro_ovra_context *> : RecordParam<Ovra, const vantro_ovra_context *> {
    using RecordParam::RecordParam;
};

struct NoRecord {
    NoLock lock(bool) const { return {}; }
};

template <class T>
struct Param<Fixed<T>> : NoRecord {
    static constexpr Kind kind = Kind::fixed;
    Fixed<T> value;
    Param(const py::object &h, size_t, size_t) : value{h.cast<T>()} {}
    Fixed<T> at(size_t) const { return value; }
};

// An array argument, held for the call (a conversion by the caster would
// otherwise be freed under the pointer).
struct ArrayParam : NoRecord {
    py::array array;
    explicit ArrayParam(const py::object &h) : array(h.cast<py::array>()) {}
    static std::string name(const char *kind, size_t rank) { return kind + (" " + std::to_string(rank)); }
};

template <Element T>
struct Param<T> : ArrayParam {
    static constexpr Kind kind = Kind::in;
    const T *p;
    Param(const py::object &h, size_t n, size_t rank) : ArrayParam(h), p(in<T>(array, n, name("input", rank))) {}
    T at(size_t i) const { return p[i]; }
};

template <Element T>
struct Param<const T *> : ArrayParam {
    static constexpr Kind kind = Kind::in;
    const T *p;
    Param(const py::object &h, size_t n, size_t rank) : ArrayParam(h), p(in<T>(array, n, name("input", rank))) {}
    const T *at(size_t i) const { return p + i; }
};

template <Element T>
struct Param<T *> : ArrayParam {
    static constexpr Kind kind = Kind::out;
    T *p;
    Param(const py::object &h, size_t n, size_t rank) : ArrayParam(h), p(out<T>(array, n, name("output", rank))) {}
    T *at(size_t i) const { return p + i; }
};

template <>
struct Param<size_t> : NoRecord {
    static constexpr Kind kind = Kind::count;
    size_t n;
    Param(const py::object &, size_t n, size_t) : n(n) {}
    size_t at(size_t) const { return n; }
};

// Where each parameter's argument lies among Python's arguments.
template <class... P>
struct Layout {
    static constexpr Kind kinds[] = {Param<P>::kind...};
    static constexpr size_t of(Kind k)
    {
        size_t n = 0;
        for (Kind x : kinds)
            n += x == k;
        return n;
    }
    static constexpr bool batch = of(Kind::count) != 0;
    static constexpr size_t arguments = sizeof...(P) - of(Kind::count);
    static constexpr size_t first(Kind k)
    {
        size_t n = 0;
        for (Kind x : kinds)
            n += static_cast<int>(x) < static_cast<int>(k) && x != Kind::count;
        return n;
    }
    // Among the parameters of its kind.
    static constexpr size_t rank(size_t j)
    {
        size_t n = 0;
        for (size_t i = 0; i < j; ++i)
            n += kinds[i] == kinds[j];
        return n;
    }
    static constexpr size_t position(size_t j) { return first(kinds[j]) + rank(j); }
};

template <class R, class... P, size_t... J>
int call_kernel(R (*fn)(P...), Locks locks, const py::args &args, std::index_sequence<J...>)
{
    using L = Layout<P...>;
    static_assert(L::of(Kind::in) > 0, "a kernel takes at least one input array");
    static_assert(L::of(Kind::count) <= 1, "a batch kernel takes one count");
    if (args.size() != L::arguments)
        throw py::type_error("expected " + std::to_string(L::arguments) + " arguments: " +
                             std::to_string(L::of(Kind::record)) + " records, " +
                             std::to_string(L::of(Kind::fixed)) + " values, " +
                             std::to_string(L::of(Kind::in)) + " input arrays and " +
                             std::to_string(L::of(Kind::out)) + " output arrays");
    size_t n = count_of(args[L::first(Kind::in)].template cast<py::array>());
    auto argument = [&](size_t j) -> py::object {
        return L::kinds[j] == Kind::count ? py::none() : py::object(args[L::position(j)]);
    };
    // Braced: the arguments are checked, and the records later locked, in the
    // kernel's order.
    std::tuple<Param<P>...> params{Param<P>(argument(J), n, L::rank(J))...};
    py::gil_scoped_release nogil;
    std::unique_lock<std::mutex> files(file_lock, std::defer_lock);
    if (locks.files)
        files.lock();
    std::tuple<decltype(std::get<J>(params).lock(false))...> held{std::get<J>(params).lock(locks.write)...};
    (void)held;
    size_t calls = L::batch ? 1 : n;
    for (size_t i = 0; i < calls; ++i) {
        if constexpr (std::is_same_v<R, Status>) {
            Status s = fn(std::get<J>(params).at(i)...);
            if (s.rc != 0)
                return s.rc;
        } else {
            fn(std::get<J>(params).at(i)...);
        }
    }
    return 0;
}

// The Python function of a kernel; see above.
template <class R, class... P>
auto kernel(Locks locks, R (*fn)(P...))
{
    return [locks, fn](const py::args &args) {
        return call_kernel(fn, locks, args, std::index_sequence_for<P...>{});
    };
}

template <class R, class... P>
auto kernel(R (*fn)(P...))
{
    return kernel(reads, fn);
}

// Adapters of a library function into a kernel: its result written to one
// more output (the last), or taken as a Status.
template <auto F, class Fn = decltype(F)>
struct Adapt;
template <auto F, class R, class... A>
struct Adapt<F, R (*)(A...) noexcept> {
    static void returned(A... a, R *result) { *result = F(a...); }
    static Status status(A... a) { return {F(a...)}; }
};
template <auto F>
inline constexpr auto returned = &Adapt<F>::returned;
template <auto F>
inline constexpr auto status = &Adapt<F>::status;

// A float angle stored alone: both setters of a context set pan and tilt
// together, so the other angle is read and stored back in the form that
// keeps its stored bits (float in a float-mode context, q16 otherwise).
void set_one_angle_f(vantro_context *c, bool is_pan, float v)
{
    // In float mode the pair is read and stored back with one value replaced. With pan 10 and tilt
    // 20, setting pan to 15 stores (15, 20), and 20 goes through no conversion.
    if (c->flags & VANTRO_FLAG_FLOAT_MODE) {
        float pan = 0, tilt = 0;
        vantro_get_pantilt_f(c, &pan, &tilt);
        vantro_set_pantilt_f(c, is_pan ? v : pan, is_pan ? tilt : v);
        return;
    }
    // Saves both angles first, because the next store overwrites the two of them with v.
    q16 pan = 0, tilt = 0;
    vantro_get_pantilt_x(c, &pan, &tilt);
    vantro_set_pantilt_f(c, v, v);  // the library's own rounding of v into the q16 store
    q16 stored = 0, unused = 0;
    vantro_get_pantilt_x(c, &stored, &unused);
    // Puts the untouched angle back. With pan 10 and tilt 20, setting tilt to 5 first makes both
    // 5, and this line then stores pan 10 again with the converted 5. In between the context holds
    // a wrong pair, so the caller must hold the exclusive lock.
    vantro_set_pantilt_x(c, is_pan ? stored : pan, is_pan ? tilt : stored);
}

void set_one_angle_x(vantro_context *c, bool is_pan, q16 v)
{
    // The mirror image of set_one_angle_f: here v already has the stored form when the context is
    // not in float mode, so a plain read and store back is enough.
    if (!(c->flags & VANTRO_FLAG_FLOAT_MODE)) {
        q16 pan = 0, tilt = 0;
        vantro_get_pantilt_x(c, &pan, &tilt);
        vantro_set_pantilt_x(c, is_pan ? v : pan, is_pan ? tilt : v);
        return;
    }
    float pan = 0, tilt = 0;
    // Read as floats, because a detour through q16 could change the bits of the angle that is to
    // be kept.
    vantro_get_pantilt_f(c, &pan, &tilt);
    vantro_set_pantilt_x(c, v, v);  // the library's conversion of v into the float store
    float stored = 0, unused = 0;
    vantro_get_pantilt_f(c, &stored, &unused);
    // Stores in float form again, so that the converted angle and the kept one both go in as they
    // were read.
    vantro_set_pantilt_f(c, is_pan ? stored : pan, is_pan ? tilt : stored);
}

// An owned copy for the context's calibration texts, which the library
// releases with free.
char *c_copy(const std::optional<std::string> &s)
{
    // None stays a null pointer, which the record uses for an unset text. An empty string is
    // different: it becomes a one-byte allocation holding just the terminator.
    if (!s)
        return nullptr;
    // Must come from malloc to match the later free; memory from new could not be released that
    // way. The extra byte is for the terminator, which the copy below includes.
    char *p = static_cast<char *>(std::malloc(s->size() + 1));
    if (p == nullptr)
        throw std::bad_alloc();
    std::memcpy(p, s->c_str(), s->size() + 1);
    return p;
}

// Copies the characters, so the result no longer depends on the record once its lock is released.
std::optional<std::string> text_of(const char *p) { return p ? std::optional<std::string>(p) : std::nullopt; }

using Compensator = std::tuple<int, float, float, float, float>;

// The result of a file operation: the library's return code and the errno it
// left.
using FileResult = std::tuple<int, int>;

// The library's lens models, (name, code) in the list's order.
template <class... Models>
py::tuple lens_models(vantro::projection::ModelList<Models...>)
{
    return py::make_tuple(py::make_tuple(Models::name, Models::code)...);
}

}  // namespace

#ifndef VANTRO_VERSION
#error "VANTRO_VERSION: the build passes the project's version"
#endif

PYBIND11_MODULE(_core, m)
{
    add_calibration(m, file_lock);
    m.doc() = "The library's functions over numpy buffers (internal; use the vantro package).";
    m.attr("__version__") = VANTRO_VERSION;
    m.attr("LENS_MODELS") = lens_models(vantro::projection::LensModels{});
    // The overview file's keys (ovra/config.h) by index: the package's
    // property name, "float" or "int", and the help text; and the
    // compensators' property names and what each corrects.
    {
        py::list keys, comps;
        for (const auto &k : vantro::ovra::overview_keys)
            keys.append(py::make_tuple(k.python_name, k.field.is_int() ? "int" : "float", k.help));
        for (const auto &c : vantro::ovra::compensators)
            comps.append(py::make_tuple(c.python_name, c.help));
        m.attr("OVERVIEW_KEYS") = py::tuple(keys);
        m.attr("OVERVIEW_COMPENSATORS") = py::tuple(comps);
    }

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
#define VANTRO_FIXED_PATH(name, path) {#name, &vantro::paths::name},
        const std::pair<const char *, const Path *> roles[] = {VANTRO_FIXED_PATHS(VANTRO_FIXED_PATH)};
#undef VANTRO_FIXED_PATH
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
    m.def("q16_from_float", kernel(+[](float x, q16 *raw) { *raw = vantro::q16_from_float(x); }));
    m.def("q16_to_float", kernel(+[](q16 x, float *degrees) { *degrees = vantro::q16_to_float(x); }));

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
        .def("get_misalignment_offset_f", kernel(writes_files, vantro_get_misalignment_offset_f))
        .def("get_misalignment_offset_x", kernel(writes_files, vantro_get_misalignment_offset))
        .def("compensate_f", kernel(writes_files, +[](vantro_context *c, Fixed<int> flag, float zoom, float pan,
                                                      float tilt, float *pan_out, float *tilt_out) {
            vantro_compensate_misalignment_offset_f(c, zoom, flag, pan, tilt, pan_out, tilt_out);
        }))
        .def("compensate_x", kernel(writes_files, +[](vantro_context *c, Fixed<int> flag, q16 zoom, q16 pan, q16 tilt,
                                                      q16 *pan_out, q16 *tilt_out) {
            vantro_compensate_misalignment_offset(c, zoom, flag, pan, tilt, pan_out, tilt_out);
        }))

        // --- projections -------------------------------------------------------------
        .def("ptz_to_screen", kernel(vantro_ptz_to_screen_batch))
        .def("to_pixel_f2", kernel(vantro_to_pixel_f2_batch))
        .def("screen_to_ptz", kernel(vantro_screen_to_ptz))
        .def("to_ptz_f", kernel(+[](const vantro_context *c, Fixed<bool> relative, float *pan, float *tilt,
                                    const int *x, const int *y, size_t n) {
            (relative ? vantro_to_ptz_f_rel_batch : vantro_to_ptz_f_batch)(c, pan, tilt, x, y, n);
        }))
        .def("to_pixel_x2", kernel(vantro_to_pixel_x2_batch))
        .def("to_ptz_x", kernel(+[](const vantro_context *c, Fixed<bool> relative, q16 *pan, q16 *tilt,
                                    const int *x, const int *y, size_t n) {
            (relative ? vantro_to_ptz_x_rel_batch : vantro_to_ptz_x_batch)(c, pan, tilt, x, y, n);
        }))
        .def("panorama_to_ptz", kernel(vantro_panorama_spherical_to_remote_ptz))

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
        // remaining outputs unwritten). Wide lenses create contexts, which
        // read files.
        .def("to_remote_ptz", kernel(reads_files, status<vantro_to_remote_ptz>))
        .def("to_remote_zoom", kernel(returned<vantro_to_remote_zoom>))
        // The library's result per element into ok; -1 for the call when the
        // channel is not available at some element (the library leaves the
        // outputs untouched then, which the sentinel below shows: a failed
        // search writes -1 to both).
        .def("remote_to_pixel", kernel(writes_files, +[](vantro_context *c, Fixed<int> channel, q16 pan, q16 tilt,
                                                         int *x, int *y, bool *ok) -> Status {
            *x = INT_MIN;
            *y = INT_MIN;
            int rc = vantro_remote_to_pixel(c, x, y, pan, tilt, channel);
            if (rc != 0 && *x == INT_MIN && *y == INT_MIN)
                return {-1};
            *ok = rc == 0;
            return {0};
        }));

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
    m.def("pixels_to_screen", kernel(vantro_pixels_to_screen));
    m.def("screen_to_pixels", kernel(vantro_screen_to_pixels));

    // --- angle utilities -------------------------------------------------------------
    m.def("pan_delta_f", kernel(returned<vantro_get_pan_delta>));
    m.def("pan_delta_x", kernel(returned<vantro_get_pan_delta_x>));
    m.def("wrap_pan", kernel(returned<vantro_wrap_pan>));
    m.def("great_circle_f", kernel(returned<vantro_get_great_circle>));
    m.def("great_circle_x", kernel(returned<vantro_get_great_circle_x>));
    m.def("zoom_magnification_f", kernel(returned<vantro_get_zoom_magnification_f>));
    m.def("zoom_magnification_x", kernel(returned<vantro_get_zoom_magnification>));
    m.def("zoom_fov_f", kernel(vantro_get_zoom_fov));
    m.def("zoom_fov_x", kernel(vantro_get_zoom_fov_x));
    m.def("ptz_to_cartesian", kernel(vantro_ptz_to_cartesian_f));
    m.def("cartesian_to_ptz", kernel(+[](float *pan, float *tilt, bool *ok, float x, float y, float z) {
        *ok = vantro_cartesian_to_ptz_f(pan, tilt, x, y, z) == 0;
    }));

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
        // The backup file as the library's restore reads it, into a context of
        // its own, or None with the errno the library left.
        .def_static("load_backup", [] {
            vantro_ovra_context *o = nullptr;
            int err = 0;
            {
                py::gil_scoped_release nogil;
                std::lock_guard<std::mutex> files(file_lock);
                errno = 0;
                vantro::ovra::load(&o, vantro::paths::ovra_backup);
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
        // The field of overview key `index` (OVERVIEW_KEYS), as a float or an
        // int by the key's kind; set_key takes the value of a float key,
        // set_int_key that of an int key.
        .def("get_key", [](const Ovra &o, unsigned index) {
            const auto &k = overview_key(index);
            return with_ovra(o, false, [&](vantro_ovra_context *x) -> std::variant<float, int> {
                if (k.field.is_int())
                    return x->*k.field.whole;
                return x->*k.field.real;
            });
        })
        .def("set_key", [](Ovra &o, unsigned index, float value) {
            const auto &k = overview_key(index, false);
            with_ovra(o, true, [&](vantro_ovra_context *x) { x->*k.field.real = value; return 0; });
        })
        .def("set_int_key", [](Ovra &o, unsigned index, int value) {
            const auto &k = overview_key(index, true);
            with_ovra(o, true, [&](vantro_ovra_context *x) { x->*k.field.whole = value; return 0; });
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
        .def("to_ptz", kernel(+[](const vantro_ovra_context *o, const vantro_context *c, Fixed<bool> relative,
                                  float *pan, float *tilt, int x, int y) {
            (relative ? vantro_ovra_to_ptz_f_rel : vantro_ovra_to_ptz_f)(o, c, pan, tilt, x, y);
        }))
        .def("to_pixel", kernel(vantro_ovra_to_pixel_f));
}
