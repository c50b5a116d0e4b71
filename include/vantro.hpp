// vantro.hpp - a C++17 interface over vantro.h, header-only.
//
// Every call here is one call of the C function it names, with the same
// arguments in the same units: the results are that function's own, bit for
// bit. The header adds no symbol to libvantro.so; a program that includes it
// links the library exactly as a C program does (pkg-config vantro, or the
// CMake package's vantro::vantro).
//
// Usable without exceptions and RTTI (-fno-exceptions -fno-rtti), as
// firmware is built: nothing here throws. Where the C function can fail, the
// result is a std::optional (the remote calls, the vector conversion, the
// creation of a context) or a bool marked [[nodiscard]] (calls that only
// change a context or a file).
//
//   - Q16 is a Q16.16 fixed-point value (degrees unless a call says
//     otherwise). It is made only from a raw value, Q16::from_raw(raw), so
//     that a plain int is never taken for degrees.
//   - Direction is (pan, tilt) in float degrees, DirectionQ16 in q16;
//     overloads on the two pick the float or the fixed-point function.
//   - View owns one vantro_context and releases it; it moves and does not
//     copy. View::create() stores the angles as float, View::create_q16() as
//     q16. Both take either family of setters, converting as vantro.h says.
//   - Batch overloads take Span<T>: a pointer and a size, made from any
//     contiguous container (std::vector, std::array, a C array, std::span).
//     They do the C batch function's work and return false, writing nothing,
//     when the spans' sizes differ.
//
// A View, like its context, is used by one thread at a time. A view that was
// moved from or released holds no context: only get(), assignment and
// destruction may be used on it, as the C functions take no null context.
#ifndef VANTRO_HPP
#define VANTRO_HPP

#if __cplusplus < 201703L
#error "vantro.hpp needs C++17"
#endif

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <type_traits>
#include <utility>

#include "vantro.h"

namespace vantro {

// ---------------------------------------------------------------------------
// Value types
// ---------------------------------------------------------------------------

// A Q16.16 fixed-point value: raw / 65536. Its layout is that of q16, so
// that spans of Q16 reach the C batch functions without a copy.
class Q16 {
public:
    constexpr Q16() noexcept = default;
    static constexpr Q16 from_raw(::q16 raw) noexcept { return Q16(raw); }
    // Degrees by the accessors' own rounding (vantro_deg_to_q16), so that a
    // value set through a Q16 gives the bits the float setter gives.
    static Q16 from_degrees(float deg) noexcept { return Q16(::vantro_deg_to_q16(deg)); }
    constexpr ::q16 raw() const noexcept { return raw_; }
    // The value as float, as the float getters give it (vantro_q16_to_deg).
    float degrees() const noexcept { return ::vantro_q16_to_deg(raw_); }
    // The exact value: every q16 is a double without rounding.
    constexpr double value() const noexcept { return raw_ / 65536.0; }
    friend constexpr bool operator==(Q16 a, Q16 b) noexcept { return a.raw_ == b.raw_; }
    friend constexpr bool operator!=(Q16 a, Q16 b) noexcept { return a.raw_ != b.raw_; }

private:
    explicit constexpr Q16(::q16 raw) noexcept : raw_(raw) {}
    ::q16 raw_ = 0;
};
static_assert(sizeof(Q16) == sizeof(::q16) && alignof(Q16) == alignof(::q16));
static_assert(std::is_standard_layout_v<Q16> && std::is_trivially_copyable_v<Q16>);

struct Direction {
    float pan;
    float tilt;
};
struct DirectionQ16 {
    Q16 pan;
    Q16 tilt;
};
// A pixel corner, from the top-left corner of the picture.
struct Pixel {
    int x;
    int y;
};
// A normalised screen position: -1 to +1 from left to right and bottom to top.
struct Screen {
    float x;
    float y;
};
// A conversion's result with the off-axis angle it returns (degrees, 0 to
// 180; above 90 the direction lies behind the camera).
struct ScreenAt {
    Screen screen;
    float off_axis;
};
struct PixelAt {
    Pixel pixel;
    float off_axis;
};
struct PixelAtQ16 {
    Pixel pixel;
    Q16 off_axis;
};
struct Size {
    int width;
    int height;
};
// The fields of view at a magnification (vantro_get_zoom_fov).
struct Fov {
    float horizontal;
    float vertical;
};
struct FovQ16 {
    Q16 horizontal;
    Q16 vertical;
};
// A unit vector of vantro_ptz_to_cartesian_f.
struct Vector {
    float x;
    float y;
    float z;
};
// The record of vantro_get_remote_calibrated.
struct RemoteCalibration {
    int calibration_status;
    int auto_calibrated;
};

// The lens models of vantro_set_projection_type. The setter stores any
// code; these are the three vantro.h names.
enum class Model : int { orthographic = 0, equidistant = 1, rectilinear = 2 };

// ---------------------------------------------------------------------------
// Span: contiguous elements, a pointer and a size
// ---------------------------------------------------------------------------

template <class T>
class Span {
    template <class C>
    using data_of = decltype(std::data(std::declval<C &>()));

public:
    constexpr Span() noexcept = default;
    constexpr Span(T *data, std::size_t size) noexcept : data_(data), size_(size) {}
    template <std::size_t N>
    constexpr Span(T (&array)[N]) noexcept : data_(array), size_(N) {}
    // Any contiguous container whose elements are T (or, for a Span of
    // const T, T without const): std::vector, std::array, std::span, Span.
    template <class C, class = std::enable_if_t<!std::is_array_v<std::remove_reference_t<C>> &&
                                                std::is_convertible_v<data_of<C>, T *> &&
                                                std::is_same_v<std::remove_cv_t<std::remove_pointer_t<data_of<C>>>,
                                                               std::remove_cv_t<T>>>>
    constexpr Span(C &&c) noexcept : data_(std::data(c)), size_(std::size(c)) {}

    constexpr T *data() const noexcept { return data_; }
    constexpr std::size_t size() const noexcept { return size_; }
    constexpr bool empty() const noexcept { return size_ == 0; }
    constexpr T &operator[](std::size_t i) const noexcept { return data_[i]; }
    constexpr T *begin() const noexcept { return data_; }
    constexpr T *end() const noexcept { return data_ + size_; }

private:
    T *data_ = nullptr;
    std::size_t size_ = 0;
};

namespace detail {
// The C functions take q16 arrays; a Q16 is pointer-interconvertible with its
// one q16 member and has its size, so the elements line up.
inline const ::q16 *raw(Span<const Q16> s) noexcept { return reinterpret_cast<const ::q16 *>(s.data()); }
inline ::q16 *raw(Span<Q16> s) noexcept { return reinterpret_cast<::q16 *>(s.data()); }
// An optional output: empty, or of the batch's size.
template <class T>
inline bool fits_optional(Span<T> s, std::size_t n) noexcept { return s.empty() || s.size() == n; }
template <class T>
inline T *optional_data(Span<T> s) noexcept { return s.empty() ? nullptr : s.data(); }
}  // namespace detail

// ---------------------------------------------------------------------------
// View: one vantro_context
// ---------------------------------------------------------------------------

class View {
public:
    // A context storing its angles as float (vantro_context_create_f) or as
    // q16 (vantro_context_create); it reads the fixed files as vantro.h says.
    // Empty when memory is exhausted.
    static std::optional<View> create() noexcept { return adopt(vantro_context_create_f()); }
    static std::optional<View> create_q16() noexcept { return adopt(vantro_context_create()); }
    // Takes ownership of a context from vantro_context_create(_f); empty for null.
    static std::optional<View> adopt(vantro_context *ctx) noexcept
    {
        if (ctx == nullptr)
            return std::nullopt;
        return View(ctx);
    }

    View(View &&other) noexcept : ctx_(std::exchange(other.ctx_, nullptr)) {}
    View &operator=(View &&other) noexcept
    {
        if (this != &other) {
            reset();
            ctx_ = std::exchange(other.ctx_, nullptr);
        }
        return *this;
    }
    View(const View &) = delete;
    View &operator=(const View &) = delete;
    ~View() { reset(); }

    // The context, for the C functions this header does not cover. Null only
    // after a move or release().
    vantro_context *get() noexcept { return ctx_; }
    const vantro_context *get() const noexcept { return ctx_; }
    // Gives up ownership: the caller releases it with vantro_context_delete.
    vantro_context *release() noexcept { return std::exchange(ctx_, nullptr); }

    bool stores_float() const noexcept { return (ctx_->flags & VANTRO_FLAG_FLOAT_MODE) != 0; }

    // --- setters and getters ------------------------------------------------
    void set_pantilt(Direction d) noexcept { vantro_set_pantilt_f(ctx_, d.pan, d.tilt); }
    void set_pantilt(DirectionQ16 d) noexcept { vantro_set_pantilt_x(ctx_, d.pan.raw(), d.tilt.raw()); }
    Direction pantilt() const noexcept
    {
        Direction d{};
        vantro_get_pantilt_f(ctx_, &d.pan, &d.tilt);
        return d;
    }
    DirectionQ16 pantilt_q16() const noexcept
    {
        ::q16 pan = 0, tilt = 0;
        vantro_get_pantilt_x(ctx_, &pan, &tilt);
        return {Q16::from_raw(pan), Q16::from_raw(tilt)};
    }
    void set_horiz_fov(float fov) noexcept { vantro_set_horiz_fov_f(ctx_, fov); }
    void set_horiz_fov(Q16 fov) noexcept { vantro_set_horiz_fov_x(ctx_, fov.raw()); }
    float horiz_fov() const noexcept
    {
        float fov = 0;
        vantro_get_horiz_fov_f(ctx_, &fov);
        return fov;
    }
    Q16 horiz_fov_q16() const noexcept
    {
        ::q16 fov = 0;
        vantro_get_horiz_fov_x(ctx_, &fov);
        return Q16::from_raw(fov);
    }
    // Marks the vertical fov as set for good; until then it is derived.
    void set_vert_fov(float fov) noexcept { vantro_set_vert_fov_f(ctx_, fov); }
    void set_vert_fov(Q16 fov) noexcept { vantro_set_vert_fov_x(ctx_, fov.raw()); }
    float vert_fov() const noexcept
    {
        float fov = 0;
        vantro_get_vert_fov_f(ctx_, &fov);
        return fov;
    }
    Q16 vert_fov_q16() const noexcept
    {
        ::q16 fov = 0;
        vantro_get_vert_fov_x(ctx_, &fov);
        return Q16::from_raw(fov);
    }
    bool vert_fov_is_set() const noexcept { return ctx_->vert_fov_set != 0; }
    void set_pic_dim(Size s) noexcept { vantro_set_pic_dim(ctx_, s.width, s.height); }
    Size pic_dim() const noexcept
    {
        Size s{};
        vantro_get_pic_dim(ctx_, &s.width, &s.height);
        return s;
    }
    // Stored unchecked: 0, 90, 180, 270 and 360 are supported.
    void set_pic_rot(int degrees) noexcept { vantro_set_pic_rot(ctx_, degrees); }
    int pic_rot() const noexcept { return ctx_->pic_rot; }
    void set_projection_type(Model m) noexcept { vantro_set_projection_type(ctx_, static_cast<int>(m)); }
    // Any code is stored; codes other than 0, 1 and 2 project rectilinearly.
    void set_projection_type(int code) noexcept { vantro_set_projection_type(ctx_, code); }
    int projection_type() const noexcept { return vantro_context_get_projection_type(ctx_); }
    void set_dewarp_status(bool on) noexcept { vantro_set_dewarp_status(ctx_, on ? 1 : 0); }
    bool dewarp_status() const noexcept { return (ctx_->flags & VANTRO_FLAG_DEWARP_STATUS) != 0; }

    // The misalignment calibration's fields, which vantro.h leaves to the
    // record: the motor steps per turn, the load status (0 not loaded yet, 1
    // loaded, 2 unavailable) and the two calibration texts.
    void set_rotation_steps(std::uint32_t pan_steps, std::uint32_t tilt_steps) noexcept
    {
        ctx_->pan_rotation_steps = pan_steps;
        ctx_->tilt_rotation_steps = tilt_steps;
    }
    void set_misalignment_status(int status) noexcept { ctx_->mo_status = status; }
    int misalignment_status() const noexcept { return ctx_->mo_status; }
    // Stores copies of the two texts (null leaves a text unset) and rebuilds
    // the table from them: vantro_set_misalignment_data's result, false also
    // when no memory is left for the copies (the context is unchanged then).
    [[nodiscard]] bool set_misalignment(const char *opt_offset, const char *mech_offset) noexcept
    {
        char *opt = nullptr, *mech = nullptr;
        if (!copy_text(opt_offset, opt) || !copy_text(mech_offset, mech)) {
            std::free(opt);
            return false;
        }
        std::free(ctx_->opt_offset);
        std::free(ctx_->mech_offset);
        ctx_->opt_offset = opt;
        ctx_->mech_offset = mech;
        return vantro_set_misalignment_data(ctx_) == 0;
    }

    // --- direction to picture and back, float -------------------------------
    ScreenAt to_screen(Direction d) const noexcept
    {
        ScreenAt r{};
        r.off_axis = vantro_ptz_to_screen(ctx_, &r.screen.x, &r.screen.y, d.pan, d.tilt);
        return r;
    }
    PixelAt to_pixel(Direction d) const noexcept
    {
        PixelAt r{};
        r.off_axis = vantro_to_pixel_f2(ctx_, &r.pixel.x, &r.pixel.y, d.pan, d.tilt);
        return r;
    }
    Direction from_screen(Screen s) const noexcept
    {
        Direction d{};
        vantro_screen_to_ptz(ctx_, &d.pan, &d.tilt, s.x, s.y);
        return d;
    }
    Direction to_ptz(Pixel p) const noexcept
    {
        Direction d{};
        vantro_to_ptz_f(ctx_, &d.pan, &d.tilt, p.x, p.y);
        return d;
    }
    // The turn that brings the pixel to the centre (vantro_to_ptz_f_rel).
    Direction to_ptz_relative(Pixel p) const noexcept
    {
        Direction d{};
        vantro_to_ptz_f_rel(ctx_, &d.pan, &d.tilt, p.x, p.y);
        return d;
    }
    Direction panorama_to_ptz(Pixel p) const noexcept
    {
        Direction d{};
        vantro_panorama_spherical_to_remote_ptz(ctx_, &d.pan, &d.tilt, p.x, p.y);
        return d;
    }

    // --- direction to picture and back, fixed point -------------------------
    PixelAtQ16 to_pixel(DirectionQ16 d) const noexcept
    {
        PixelAtQ16 r{};
        r.off_axis = Q16::from_raw(vantro_to_pixel_x2(ctx_, &r.pixel.x, &r.pixel.y, d.pan.raw(), d.tilt.raw()));
        return r;
    }
    DirectionQ16 to_ptz_q16(Pixel p) const noexcept
    {
        ::q16 pan = 0, tilt = 0;
        vantro_to_ptz_x(ctx_, &pan, &tilt, p.x, p.y);
        return {Q16::from_raw(pan), Q16::from_raw(tilt)};
    }
    DirectionQ16 to_ptz_relative_q16(Pixel p) const noexcept
    {
        ::q16 pan = 0, tilt = 0;
        vantro_to_ptz_x_rel(ctx_, &pan, &tilt, p.x, p.y);
        return {Q16::from_raw(pan), Q16::from_raw(tilt)};
    }

    // --- batches -------------------------------------------------------------
    // off_axis is optional: leave it empty when it is not needed. An output
    // may be one of the inputs itself; otherwise spans must not overlap.
    [[nodiscard]] bool to_screen(Span<const float> pan, Span<const float> tilt, Span<float> sx, Span<float> sy,
                                 Span<float> off_axis = {}) const noexcept
    {
        const std::size_t n = pan.size();
        if (tilt.size() != n || sx.size() != n || sy.size() != n || !detail::fits_optional(off_axis, n))
            return false;
        vantro_ptz_to_screen_batch(ctx_, sx.data(), sy.data(), detail::optional_data(off_axis), pan.data(),
                                   tilt.data(), n);
        return true;
    }
    [[nodiscard]] bool to_pixel(Span<const float> pan, Span<const float> tilt, Span<int> x, Span<int> y,
                                Span<float> off_axis = {}) const noexcept
    {
        const std::size_t n = pan.size();
        if (tilt.size() != n || x.size() != n || y.size() != n || !detail::fits_optional(off_axis, n))
            return false;
        vantro_to_pixel_f2_batch(ctx_, x.data(), y.data(), detail::optional_data(off_axis), pan.data(),
                                 tilt.data(), n);
        return true;
    }
    [[nodiscard]] bool to_ptz(Span<const int> x, Span<const int> y, Span<float> pan, Span<float> tilt) const noexcept
    {
        const std::size_t n = x.size();
        if (y.size() != n || pan.size() != n || tilt.size() != n)
            return false;
        vantro_to_ptz_f_batch(ctx_, pan.data(), tilt.data(), x.data(), y.data(), n);
        return true;
    }
    [[nodiscard]] bool to_ptz_relative(Span<const int> x, Span<const int> y, Span<float> dpan,
                                       Span<float> dtilt) const noexcept
    {
        const std::size_t n = x.size();
        if (y.size() != n || dpan.size() != n || dtilt.size() != n)
            return false;
        vantro_to_ptz_f_rel_batch(ctx_, dpan.data(), dtilt.data(), x.data(), y.data(), n);
        return true;
    }
    [[nodiscard]] bool to_pixel(Span<const Q16> pan, Span<const Q16> tilt, Span<int> x, Span<int> y,
                                Span<Q16> off_axis = {}) const noexcept
    {
        const std::size_t n = pan.size();
        if (tilt.size() != n || x.size() != n || y.size() != n || !detail::fits_optional(off_axis, n))
            return false;
        vantro_to_pixel_x2_batch(ctx_, x.data(), y.data(), off_axis.empty() ? nullptr : detail::raw(off_axis),
                                 detail::raw(pan), detail::raw(tilt), n);
        return true;
    }
    [[nodiscard]] bool to_ptz_q16(Span<const int> x, Span<const int> y, Span<Q16> pan, Span<Q16> tilt) const noexcept
    {
        const std::size_t n = x.size();
        if (y.size() != n || pan.size() != n || tilt.size() != n)
            return false;
        vantro_to_ptz_x_batch(ctx_, detail::raw(pan), detail::raw(tilt), x.data(), y.data(), n);
        return true;
    }
    [[nodiscard]] bool to_ptz_relative_q16(Span<const int> x, Span<const int> y, Span<Q16> dpan,
                                           Span<Q16> dtilt) const noexcept
    {
        const std::size_t n = x.size();
        if (y.size() != n || dpan.size() != n || dtilt.size() != n)
            return false;
        vantro_to_ptz_x_rel_batch(ctx_, detail::raw(dpan), detail::raw(dtilt), x.data(), y.data(), n);
        return true;
    }

    // --- misalignment ----------------------------------------------------------
    // The first lookup loads the calibration while it is missing, hence not
    // const. Zoom is in the unit of the calibration table.
    Direction misalignment_offset(float zoom, float tilt) noexcept
    {
        Direction d{};
        vantro_get_misalignment_offset_f(ctx_, zoom, tilt, &d.pan, &d.tilt);
        return d;
    }
    DirectionQ16 misalignment_offset(Q16 zoom, Q16 tilt) noexcept
    {
        ::q16 pan = 0, t = 0;
        vantro_get_misalignment_offset(ctx_, zoom.raw(), tilt.raw(), &pan, &t);
        return {Q16::from_raw(pan), Q16::from_raw(t)};
    }
    // The direction moved by the misalignment (apply), or moved back (undo).
    Direction apply_misalignment(float zoom, Direction d) noexcept { return compensate(zoom, 1, d); }
    Direction undo_misalignment(float zoom, Direction d) noexcept { return compensate(zoom, 0, d); }
    DirectionQ16 apply_misalignment(Q16 zoom, DirectionQ16 d) noexcept { return compensate(zoom, 1, d); }
    DirectionQ16 undo_misalignment(Q16 zoom, DirectionQ16 d) noexcept { return compensate(zoom, 0, d); }

    // --- the remote camera -----------------------------------------------------
    // Puts the channel's centre into the view's pan and tilt; false (view
    // unchanged) when the channel is not available.
    [[nodiscard]] bool load_remote_center(int channel) noexcept { return vantro_get_remote_center(ctx_, channel) == 0; }
    // Sets both fields of view from the lens section.
    [[nodiscard]] bool load_remote_fov() noexcept { return vantro_get_remote_fov(ctx_) == 0; }
    // Empty when no memory is left for the temporary context of a wide lens.
    std::optional<DirectionQ16> to_remote_ptz(Pixel p) const noexcept
    {
        ::q16 pan = 0, tilt = 0;
        if (vantro_to_remote_ptz(ctx_, &pan, &tilt, p.x, p.y) != 0)
            return std::nullopt;
        return DirectionQ16{Q16::from_raw(pan), Q16::from_raw(tilt)};
    }
    // Degrees spanned on row p.y by a region of the width centred on p.x.
    Q16 to_remote_zoom(Pixel p, int width) const noexcept
    {
        return Q16::from_raw(vantro_to_remote_zoom(ctx_, p.x, p.y, width));
    }
    // The pixel at which the channel's remote direction is seen; empty when
    // the channel is not available or the search fails. Sets the view's pan
    // and tilt to the channel's centre, as the C function does.
    std::optional<Pixel> remote_to_pixel(DirectionQ16 d, int channel) noexcept
    {
        Pixel p{};
        if (vantro_remote_to_pixel(ctx_, &p.x, &p.y, d.pan.raw(), d.tilt.raw(), channel) != 0)
            return std::nullopt;
        return p;
    }

private:
    explicit View(vantro_context *ctx) noexcept : ctx_(ctx) {}
    void reset() noexcept
    {
        if (ctx_ != nullptr)
            vantro_context_delete(std::exchange(ctx_, nullptr));
    }
    // A malloc'd copy, which vantro_context_delete releases with free.
    static bool copy_text(const char *text, char *&copy) noexcept
    {
        copy = nullptr;
        if (text == nullptr)
            return true;
        const std::size_t size = std::strlen(text) + 1;
        copy = static_cast<char *>(std::malloc(size));
        if (copy == nullptr)
            return false;
        std::memcpy(copy, text, size);
        return true;
    }
    Direction compensate(float zoom, int flag, Direction d) noexcept
    {
        Direction r{};
        vantro_compensate_misalignment_offset_f(ctx_, zoom, flag, d.pan, d.tilt, &r.pan, &r.tilt);
        return r;
    }
    DirectionQ16 compensate(Q16 zoom, int flag, DirectionQ16 d) noexcept
    {
        ::q16 pan = 0, tilt = 0;
        vantro_compensate_misalignment_offset(ctx_, zoom.raw(), flag, d.pan.raw(), d.tilt.raw(), &pan, &tilt);
        return {Q16::from_raw(pan), Q16::from_raw(tilt)};
    }

    vantro_context *ctx_;
};

// ---------------------------------------------------------------------------
// Screen and pixel coordinates
// ---------------------------------------------------------------------------

inline Pixel screen_to_pixels(Size picture, Screen s) noexcept
{
    Pixel p{};
    vantro_screen_to_pixels(picture.width, picture.height, s.x, s.y, &p.x, &p.y);
    return p;
}
inline Screen pixels_to_screen(Size picture, Pixel p) noexcept
{
    Screen s{};
    vantro_pixels_to_screen(picture.width, picture.height, p.x, p.y, &s.x, &s.y);
    return s;
}

// ---------------------------------------------------------------------------
// Angular utilities
// ---------------------------------------------------------------------------

inline float pan_delta(float a, float b) noexcept { return vantro_get_pan_delta(a, b); }
inline Q16 pan_delta(Q16 a, Q16 b) noexcept { return Q16::from_raw(vantro_get_pan_delta_x(a.raw(), b.raw())); }
inline float wrap_pan(float pan) noexcept { return vantro_wrap_pan(pan); }
inline float great_circle(Direction a, Direction b) noexcept
{
    return vantro_get_great_circle(a.pan, a.tilt, b.pan, b.tilt);
}
inline Q16 great_circle(DirectionQ16 a, DirectionQ16 b) noexcept
{
    return Q16::from_raw(vantro_get_great_circle_x(a.pan.raw(), a.tilt.raw(), b.pan.raw(), b.tilt.raw()));
}
// tan(ref_fov / 2) / tan(fov / 2); the q16 form is a plain ratio, not degrees.
inline float zoom_magnification(float fov, float ref_fov) noexcept
{
    return vantro_get_zoom_magnification_f(fov, ref_fov);
}
inline Q16 zoom_magnification(Q16 fov, Q16 ref_fov) noexcept
{
    return Q16::from_raw(vantro_get_zoom_magnification(fov.raw(), ref_fov.raw()));
}
// magnification and aspect are ratios, ref_fov and the results degrees.
inline Fov zoom_fov(float magnification, float ref_fov, float aspect) noexcept
{
    Fov f{};
    vantro_get_zoom_fov(magnification, ref_fov, aspect, &f.horizontal, &f.vertical);
    return f;
}
inline FovQ16 zoom_fov(Q16 magnification, Q16 ref_fov, Q16 aspect) noexcept
{
    ::q16 h = 0, v = 0;
    vantro_get_zoom_fov_x(magnification.raw(), ref_fov.raw(), aspect.raw(), &h, &v);
    return {Q16::from_raw(h), Q16::from_raw(v)};
}
inline Vector to_vector(Direction d) noexcept
{
    Vector v{};
    vantro_ptz_to_cartesian_f(&v.x, &v.y, &v.z, d.pan, d.tilt);
    return v;
}
// Empty for a vector whose length is not positive.
inline std::optional<Direction> from_vector(Vector v) noexcept
{
    Direction d{};
    if (vantro_cartesian_to_ptz_f(&d.pan, &d.tilt, v.x, v.y, v.z) != 0)
        return std::nullopt;
    return d;
}

// ---------------------------------------------------------------------------
// The remote camera's configuration (/etc/vantro/remoteptz.conf)
// ---------------------------------------------------------------------------

[[nodiscard]] inline bool set_remote_center(int channel, Direction centre, int calibration_status,
                                            int auto_calibrated) noexcept
{
    return vantro_set_remote_center(channel, centre.pan, centre.tilt, calibration_status, auto_calibrated) == 0;
}
// Empty when the channel is not available.
inline std::optional<RemoteCalibration> remote_calibration(int channel) noexcept
{
    int *record = vantro_get_remote_calibrated(channel);
    if (record == nullptr)
        return std::nullopt;
    RemoteCalibration r{record[0], record[1]};
    std::free(record);
    return r;
}

// ---------------------------------------------------------------------------
// Overview: one vantro_ovra_context
// ---------------------------------------------------------------------------

// The four compensators of vantro_set_ovra_compensator, by their index.
enum class Compensator : unsigned { pan = 0, tilt = 1, x = 2, y = 3 };

// vantro_set_lens_characteristics' five values (fractions of the picture,
// the field angle in degrees).
struct Lens {
    float center_x;
    float center_y;
    float radius_x;
    float radius_y;
    float field_angle;
};

class Overview {
public:
    // The defaults overridden by /etc/vantro/ovra.conf when it exists; empty
    // when memory is exhausted or the file exists but cannot be read.
    static std::optional<Overview> create() noexcept { return adopt(vantro_ovra_context_create()); }
    static std::optional<Overview> adopt(vantro_ovra_context *ctx) noexcept
    {
        if (ctx == nullptr)
            return std::nullopt;
        return Overview(ctx);
    }

    Overview(Overview &&other) noexcept : ctx_(std::exchange(other.ctx_, nullptr)) {}
    Overview &operator=(Overview &&other) noexcept
    {
        if (this != &other) {
            reset();
            ctx_ = std::exchange(other.ctx_, nullptr);
        }
        return *this;
    }
    Overview(const Overview &) = delete;
    Overview &operator=(const Overview &) = delete;
    ~Overview() { reset(); }

    vantro_ovra_context *get() noexcept { return ctx_; }
    const vantro_ovra_context *get() const noexcept { return ctx_; }
    vantro_ovra_context *release() noexcept { return std::exchange(ctx_, nullptr); }

    // /etc/vantro/ovra.conf and ovra.bak.
    [[nodiscard]] bool save() const noexcept { return vantro_ovra_context_save(ctx_) == 0; }
    [[nodiscard]] bool backup() const noexcept { return vantro_ovra_context_backup(ctx_) == 0; }
    // Loads the backup into this overview and saves it; false when the backup
    // cannot be read (unchanged then) or the save fails (replaced then).
    [[nodiscard]] bool restore() noexcept { return vantro_ovra_context_restore(&ctx_) == 0; }

    Direction angles() const noexcept
    {
        Direction d{};
        vantro_get_ovra_angles(ctx_, &d.pan, &d.tilt);
        return d;
    }
    void set_angles(Direction d) noexcept { vantro_set_ovra_angles(ctx_, d.pan, d.tilt); }
    void set_rotation(int degrees) noexcept { ptz_set_ovra_rotation(ctx_, degrees); }
    int rotation() const noexcept { return ctx_->rotation; }
    // Keeps the low 8 bits, as the C setter does.
    void set_mirror(int mirror) noexcept { ptz_set_ovra_mirror(ctx_, mirror); }
    bool mirror() const noexcept { return ctx_->mirror != 0; }
    void set_lens(Lens l) noexcept
    {
        vantro_set_lens_characteristics(ctx_, l.center_x, l.center_y, l.radius_x, l.radius_y, l.field_angle);
    }
    Lens lens() const noexcept
    {
        Lens l{};
        vantro_get_lens_characteristics(ctx_, &l.center_x, &l.center_y, &l.radius_x, &l.radius_y, &l.field_angle);
        return l;
    }
    void set_compensator(Compensator which, ovra_compensator c) noexcept
    {
        vantro_set_ovra_compensator(ctx_, static_cast<unsigned>(which), c.type, c.A, c.B, c.C, c.D);
    }
    ovra_compensator compensator(Compensator which) const noexcept
    {
        ovra_compensator c{};
        vantro_get_ovra_compensator(ctx_, static_cast<unsigned>(which), &c.type, &c.A, &c.B, &c.C, &c.D);
        return c;
    }

    // Pixels of the overview picture of the view's size.
    Direction to_ptz_relative(const View &view, Pixel p) const noexcept
    {
        Direction d{};
        vantro_ovra_to_ptz_f_rel(ctx_, view.get(), &d.pan, &d.tilt, p.x, p.y);
        return d;
    }
    Direction to_ptz(const View &view, Pixel p) const noexcept
    {
        Direction d{};
        vantro_ovra_to_ptz_f(ctx_, view.get(), &d.pan, &d.tilt, p.x, p.y);
        return d;
    }
    Pixel to_pixel(const View &view, Direction d) const noexcept
    {
        Pixel p{};
        vantro_ovra_to_pixel_f(ctx_, view.get(), &p.x, &p.y, d.pan, d.tilt);
        return p;
    }

private:
    explicit Overview(vantro_ovra_context *ctx) noexcept : ctx_(ctx) {}
    void reset() noexcept
    {
        if (ctx_ != nullptr)
            vantro_ovra_context_delete(std::exchange(ctx_, nullptr));
    }
    vantro_ovra_context *ctx_;
};

}  // namespace vantro

#endif  // VANTRO_HPP
