// vantro.hpp against the C functions it stands for. For random cameras of
// every model and rotation, in both number modes, each call of the header
// must give exactly the bits of the C call with the same arguments: a
// swapped argument, a wrong output or a float function where the q16 one
// belongs shows at once. The program has no test framework, so that the same
// source also builds without exceptions and RTTI, as firmware does.
#include "vantro.hpp"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>
#if __cplusplus >= 202002L
#include <span>
#endif

#include "support/lcg.h"

namespace {

using vantro::test::Lcg;

// A plain int is never taken for a q16, and a View is never copied.
static_assert(!std::is_constructible_v<vantro::Q16, int>);
static_assert(!std::is_convertible_v<int, vantro::Q16>);
// A bare float could mean degrees or raw units, so the caller has to say which, through
// from_degrees or from_raw.
static_assert(!std::is_convertible_v<float, vantro::Q16>);
static_assert(!std::is_copy_constructible_v<vantro::View> && !std::is_copy_assignable_v<vantro::View>);
// A view owns one context, so it can be handed on but not duplicated; check_ownership tests what
// the moves leave behind.
static_assert(std::is_nothrow_move_constructible_v<vantro::View> && std::is_nothrow_move_assignable_v<vantro::View>);
static_assert(!std::is_copy_constructible_v<vantro::Overview>);
static_assert(std::is_nothrow_move_constructible_v<vantro::Overview>);
// Batches take float spans for float functions only.
static_assert(!std::is_convertible_v<std::vector<int> &, vantro::Span<const float>>);
static_assert(!std::is_convertible_v<std::vector<float> &, vantro::Span<const vantro::Q16>>);
// A const vector must not turn into a span that can be written through.
static_assert(!std::is_convertible_v<const std::vector<float> &, vantro::Span<float>>);

// Counts repeated failures too, and decides the exit code in main.
int failures = 0;
std::string where;  // the case being checked, for the failure message

// Reports the first failure of each check, with its case.
void fail(const char *what, int line)
{
    // Kept for the whole run and keyed by source line, because one check inside the loops can fail
    // thousands of times. The count goes up before the search, so silent repeats are still in the
    // total that main prints.
    static std::vector<int> reported;
    ++failures;
    for (int l : reported)
        if (l == line)
            return;
    reported.push_back(line);
    std::printf("line %d: %s: %s\n", line, what, where.c_str());
}
// The do-while form makes the macro one statement, so it can stand as the body of a loop without
// braces. A failure does not stop the caller: code that cannot go on without the checked value has
// to return by itself.
#define CHECK(cond)                  \
    do {                             \
        if (!(cond))                 \
            fail(#cond, __LINE__);   \
    } while (0)

// Copying the bytes is the defined way to read a float as an integer; a pointer cast would break
// the aliasing rules.
uint32_t bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}
// Comparing bits is stricter than == for zeros, since 0.0 and -0.0 differ, and laxer for NaN,
// since two NaNs with the same bits count as equal. A result that is not a number can therefore
// still be compared with the C function's.
bool same(float a, float b) { return bits(a) == bits(b); }
bool same(vantro::Q16 a, q16 b) { return a.raw() == b; }


// Model 7 and rotation 45 are there because the setters store codes unchecked, so the header has
// to agree with the C functions on unusual codes too.
constexpr int models[] = {0, 1, 2, 7};
constexpr int rotations[] = {0, 90, 180, 270, 360, 45};
// Used for the single conversions and as the batch length. 23 is no multiple of 2, 4 or 8, so a
// loop working in such blocks would have a remainder to handle.
constexpr int points = 23;

vantro::Q16 Q(q16 raw) { return vantro::Q16::from_raw(raw); }

// A random camera set through the header's setters; the same values through
// the C setters on a twin context must leave the same record.
void set_random_camera(vantro::View &view, vantro_context *twin, Lcg &g, int model, int rotation)
{
    // The kind picks the special case: 0 lets the tilt go past the zenith and nadir, 1 sets a zero
    // horizontal field of view, 2 leaves the vertical one derived and 3 uses the q16 setters. The
    // other kinds are ordinary cameras set with floats.
    const int kind = g.pick(6);
    const float pan = g.in(-200, 200), tilt = kind == 0 ? g.in(-170, 170) : g.in(-90, 90);
    const float hfov = kind == 1 ? 0.0f : g.in(1, 170);
    const float vfov = g.in(1, 150);
    const int width = 16 + g.pick(3000), height = 16 + g.pick(2000);
    const bool dewarp = g.pick(2) != 0;
    // This branch runs on float contexts as well, and the float branch on q16 ones, so the
    // conversion on storing is compared in both directions.
    if (kind == 3) {  // the q16 setters
        const q16 p = g.raw(-200, 200), t = g.raw(-90, 90), h = g.raw(1, 170), v = g.raw(1, 150);
        view.set_pantilt(vantro::DirectionQ16{Q(p), Q(t)});
        view.set_horiz_fov(Q(h));
        view.set_vert_fov(Q(v));
        vantro_set_pantilt_x(twin, p, t);
        vantro_set_horiz_fov_x(twin, h);
        vantro_set_vert_fov_x(twin, v);
    } else {
        view.set_pantilt(vantro::Direction{pan, tilt});
        view.set_horiz_fov(hfov);
        vantro_set_pantilt_f(twin, pan, tilt);
        vantro_set_horiz_fov_f(twin, hfov);
        if (kind != 2) {  // kind 2 keeps the derived vertical fov
            view.set_vert_fov(vfov);
            vantro_set_vert_fov_f(twin, vfov);
        }
    }
    // These settings have no q16 form, so they are shared by the kinds. The derived vertical field
    // of view of kind 2 depends on the picture size set here.
    view.set_pic_dim({width, height});
    view.set_pic_rot(rotation);
    view.set_projection_type(model);
    view.set_dewarp_status(dewarp);
    vantro_set_pic_dim(twin, width, height);
    vantro_set_pic_rot(twin, rotation);
    vantro_set_projection_type(twin, model);
    vantro_set_dewarp_status(twin, dewarp);
    where = "model " + std::to_string(model) + " rotation " + std::to_string(rotation) + " kind " +
            std::to_string(kind) + (view.stores_float() ? " float" : " q16");
}

void check_same_record(const vantro::View &view, const vantro_context *twin)
{
    const vantro_context *c = view.get();
    // The integer member is compared in both modes. In a float context it shows the bits of the
    // stored float, so the comparison is exact there too.
    CHECK(c->pan.x == twin->pan.x && c->tilt.x == twin->tilt.x);
    CHECK(c->horiz_fov.x == twin->horiz_fov.x && c->vert_fov.x == twin->vert_fov.x);
    CHECK(c->vert_fov_set == twin->vert_fov_set && c->flags == twin->flags);
    CHECK(c->pic_width == twin->pic_width && c->pic_height == twin->pic_height && c->pic_rot == twin->pic_rot);
    CHECK(c->projection_type == twin->projection_type);
    // The getters read what the C getters read.
    float p, t, f;
    q16 px, tx, fx;
    vantro_get_pantilt_f(c, &p, &t);
    CHECK(same(view.pantilt().pan, p) && same(view.pantilt().tilt, t));
    vantro_get_pantilt_x(c, &px, &tx);
    CHECK(same(view.pantilt_q16().pan, px) && same(view.pantilt_q16().tilt, tx));
    vantro_get_horiz_fov_f(c, &f);
    CHECK(same(view.horiz_fov(), f));
    vantro_get_horiz_fov_x(c, &fx);
    CHECK(same(view.horiz_fov_q16(), fx));
    // The C function returns the vertical field of view besides writing it to f; the returned
    // value is compared here.
    CHECK(same(view.vert_fov(), vantro_get_vert_fov_f(c, &f)));
    vantro_get_vert_fov_x(c, &fx);
    CHECK(same(view.vert_fov_q16(), fx));
    CHECK(view.vert_fov_is_set() == (twin->vert_fov_set != 0));
    int w, h;
    vantro_get_pic_dim(c, &w, &h);
    CHECK(view.pic_dim().width == w && view.pic_dim().height == h);
    CHECK(view.pic_rot() == twin->pic_rot);
    CHECK(view.projection_type() == vantro_context_get_projection_type(twin));
    CHECK(view.dewarp_status() == ((twin->flags & VANTRO_FLAG_DEWARP_STATUS) != 0));
}

// Directions near the camera's axis, at 90 degrees off it and all round.
vantro::Direction random_direction(const vantro::View &view, Lcg &g)
{
    // The stored pan and tilt are read back as floats, so the directions follow the camera even
    // when it was set with q16 values.
    const vantro::Direction cam = view.pantilt();
    switch (g.pick(4)) {
    case 0:
        return cam;
    case 1:
        // This is 90 degrees off the axis whatever the camera's tilt: the axis lies in the
        // vertical plane at cam.pan, and a horizontal direction a quarter turn away is
        // perpendicular to that whole plane.
        return {cam.pan + 90.0f, 0.0f};
    case 2:
        return {g.in(-360, 360), g.in(-90, 90)};
    default:
        // Braced values are evaluated from left to right, so pan takes its random number before
        // tilt with any compiler. Function arguments would not promise that, and the cases could
        // differ between builds.
        return {cam.pan + g.in(-40, 40), cam.tilt + g.in(-30, 30)};
    }
}
// Pixels inside the picture, on its edges and outside it.
vantro::Pixel random_pixel(const vantro::View &view, Lcg &g)
{
    const vantro::Size s = view.pic_dim();
    switch (g.pick(4)) {
    case 0:
        return {s.width / 2, s.height / 2};
    case 1:
        // The range is three pictures wide and high and starts one picture before the origin: for
        // a width of 640 it begins at -640 and ends near 1280.
        return {-s.width + g.pick(3 * s.width), -s.height + g.pick(3 * s.height)};
    default:
        return {g.pick(s.width + 1), g.pick(s.height + 1)};
    }
}
// Degrees times 65536 are raw units, so 10.5 becomes 688128 before the small shift. The largest
// directions made here, 360 degrees, are 23592960 units and fit into 32 bits.
vantro::DirectionQ16 to_q16(const vantro::Direction &d, Lcg &g)
{
    // Raw values near the float direction, with odd low bits.
    return {Q(static_cast<q16>(d.pan * 65536.0f) + g.pick(7) - 3),
            Q(static_cast<q16>(d.tilt * 65536.0f) + g.pick(7) - 3)};
}

void check_single_conversions(const vantro::View &view, Lcg &g)
{
    // Both sides of each comparison work on the view's own context, so a difference can only come
    // from how the header passes arguments and results.
    const vantro_context *c = view.get();
    for (int i = 0; i < points; ++i) {
        const vantro::Direction d = random_direction(view, g);
        float sx, sy;
        const float a = vantro_ptz_to_screen(c, &sx, &sy, d.pan, d.tilt);
        const vantro::ScreenAt s = view.to_screen(d);
        CHECK(same(s.screen.x, sx) && same(s.screen.y, sy) && same(s.off_axis, a));
        int px, py;
        const float b = vantro_to_pixel_f2(c, &px, &py, d.pan, d.tilt);
        const vantro::PixelAt p = view.to_pixel(d);
        CHECK(p.pixel.x == px && p.pixel.y == py && same(p.off_axis, b));

        const vantro::Screen at{g.in(-1.5, 1.5), g.in(-1.5, 1.5)};
        float pan, tilt;
        vantro_screen_to_ptz(c, &pan, &tilt, at.x, at.y);
        const vantro::Direction back = view.from_screen(at);
        CHECK(same(back.pan, pan) && same(back.tilt, tilt));

        // One pixel goes through five conversions in turn. The C outputs are reused between them,
        // so each result has to be compared before the next call overwrites it.
        const vantro::Pixel q = random_pixel(view, g);
        vantro_to_ptz_f(c, &pan, &tilt, q.x, q.y);
        const vantro::Direction seen = view.to_ptz(q);
        CHECK(same(seen.pan, pan) && same(seen.tilt, tilt));
        vantro_to_ptz_f_rel(c, &pan, &tilt, q.x, q.y);
        const vantro::Direction turn = view.to_ptz_relative(q);
        CHECK(same(turn.pan, pan) && same(turn.tilt, tilt));
        vantro_panorama_spherical_to_remote_ptz(c, &pan, &tilt, q.x, q.y);
        const vantro::Direction pano = view.panorama_to_ptz(q);
        CHECK(same(pano.pan, pan) && same(pano.tilt, tilt));

        const vantro::DirectionQ16 dq = to_q16(d, g);
        // The q16 function gets its own direction with extra low bits. Sent through a float
        // conversion, those bits could be lost, and the comparison would show it.
        const q16 ax = vantro_to_pixel_x2(c, &px, &py, dq.pan.raw(), dq.tilt.raw());
        const vantro::PixelAtQ16 pq = view.to_pixel(dq);
        CHECK(pq.pixel.x == px && pq.pixel.y == py && same(pq.off_axis, ax));
        q16 panx, tiltx;
        vantro_to_ptz_x(c, &panx, &tiltx, q.x, q.y);
        const vantro::DirectionQ16 seenq = view.to_ptz_q16(q);
        CHECK(same(seenq.pan, panx) && same(seenq.tilt, tiltx));
        vantro_to_ptz_x_rel(c, &panx, &tiltx, q.x, q.y);
        const vantro::DirectionQ16 turnq = view.to_ptz_relative_q16(q);
        CHECK(same(turnq.pan, panx) && same(turnq.tilt, tiltx));
    }
}

// The batch overloads against the single-point C functions, over spans made
// from vectors, arrays and pointers; mismatched sizes write nothing.
void check_batches(const vantro::View &view, Lcg &g)
{
    // The expected values come from the single-point C functions on the same context, so a batch
    // has to match them point by point and in the same order.
    const vantro_context *c = view.get();
    std::vector<float> pan(points), tilt(points);
    std::vector<vantro::Q16> panq(points), tiltq(points);
    std::vector<int> x(points), y(points);
    for (int i = 0; i < points; ++i) {
        const vantro::Direction d = random_direction(view, g);
        pan[i] = d.pan;
        tilt[i] = d.tilt;
        const vantro::DirectionQ16 dq = to_q16(d, g);
        panq[i] = dq.pan;
        tiltq[i] = dq.tilt;
        const vantro::Pixel p = random_pixel(view, g);
        x[i] = p.x;
        y[i] = p.y;
    }
    // The output vectors are shared by several batches, so each loop below checks one batch before
    // the next one writes over it.
    std::vector<float> sx(points), sy(points), angle(points), fp(points), ft(points);
    std::vector<int> px(points), py(points);
    std::vector<vantro::Q16> qp(points), qt(points), qa(points);
    // A batch returns true when the sizes of its spans agree. The last span, the angle off the
    // axis, is optional.
    CHECK(view.to_screen(pan, tilt, sx, sy, angle));
    for (int i = 0; i < points; ++i) {
        float ex, ey;
        const float a = vantro_ptz_to_screen(c, &ex, &ey, pan[i], tilt[i]);
        CHECK(same(sx[i], ex) && same(sy[i], ey) && same(angle[i], a));
    }
    CHECK(view.to_pixel(pan, tilt, px, py, angle));
    for (int i = 0; i < points; ++i) {
        int ex, ey;
        const float a = vantro_to_pixel_f2(c, &ex, &ey, pan[i], tilt[i]);
        CHECK(px[i] == ex && py[i] == ey && same(angle[i], a));
    }
    CHECK(view.to_ptz(x, y, fp, ft));
    for (int i = 0; i < points; ++i) {
        float ep, et;
        vantro_to_ptz_f(c, &ep, &et, x[i], y[i]);
        CHECK(same(fp[i], ep) && same(ft[i], et));
    }
    CHECK(view.to_ptz_relative(x, y, fp, ft));
    for (int i = 0; i < points; ++i) {
        float ep, et;
        vantro_to_ptz_f_rel(c, &ep, &et, x[i], y[i]);
        CHECK(same(fp[i], ep) && same(ft[i], et));
    }
    CHECK(view.to_pixel(panq, tiltq, px, py, qa));
    for (int i = 0; i < points; ++i) {
        int ex, ey;
        const q16 a = vantro_to_pixel_x2(c, &ex, &ey, panq[i].raw(), tiltq[i].raw());
        CHECK(px[i] == ex && py[i] == ey && same(qa[i], a));
    }
    CHECK(view.to_ptz_q16(x, y, qp, qt));
    for (int i = 0; i < points; ++i) {
        q16 ep, et;
        vantro_to_ptz_x(c, &ep, &et, x[i], y[i]);
        CHECK(same(qp[i], ep) && same(qt[i], et));
    }
    CHECK(view.to_ptz_relative_q16(x, y, qp, qt));
    for (int i = 0; i < points; ++i) {
        q16 ep, et;
        vantro_to_ptz_x_rel(c, &ep, &et, x[i], y[i]);
        CHECK(same(qp[i], ep) && same(qt[i], et));
    }

    // Without the optional output, and from a pointer and a size.
    std::vector<int> px2(points), py2(points);
    // The outputs of this call serve twice: they are compared with the C function here, and later
    // they are the expected values for the array and span forms.
    CHECK(view.to_pixel(vantro::Span<const float>(pan.data(), pan.size()), tilt, px2, py2));
    for (int i = 0; i < points; ++i) {
        int ex, ey;
        vantro_to_pixel_f2(c, &ex, &ey, pan[i], tilt[i]);
        CHECK(px2[i] == ex && py2[i] == ey);
    }

    // One span short: false, and no output touched.
    std::vector<float> untouched(points - 1, 7.0f), wide(points, 7.0f);
    std::vector<int> iuntouched(points, 7);
    CHECK(!view.to_screen(pan, tilt, untouched, wide));
    // The optional output counts too: if it is given but too short, the whole call is refused.
    CHECK(!view.to_screen(pan, tilt, wide, wide, untouched));
    CHECK(!view.to_pixel(pan, vantro::Span<const float>(tilt.data(), points - 1), iuntouched, iuntouched));
    CHECK(!view.to_ptz(x, y, wide, untouched));
    CHECK(!view.to_ptz_relative(vantro::Span<const int>(x.data(), points - 1), y, wide, wide));
    CHECK(!view.to_pixel(panq, tiltq, iuntouched, vantro::Span<int>(iuntouched.data(), points - 1)));
    CHECK(!view.to_ptz_q16(x, y, qp, vantro::Span<vantro::Q16>(qt.data(), points - 1)));
    CHECK(!view.to_ptz_relative_q16(x, vantro::Span<const int>(y.data(), 1), qp, qt));
    for (float v : untouched)
        CHECK(v == 7.0f);
    for (float v : wide)
        CHECK(v == 7.0f);
    for (int v : iuntouched)
        CHECK(v == 7);

    // A C array and std::array, and (C++20) std::span.
    float cpan[3] = {pan[0], pan[1], pan[2]};
    std::array<float, 3> ctilt{tilt[0], tilt[1], tilt[2]};
    int cx[3], cy[3];
    CHECK(view.to_pixel(cpan, ctilt, cx, cy));
#if __cplusplus >= 202002L
    // Under C++20 this call writes the same three points into cx and cy again, so the loop below
    // then looks at the results of the std::span form.
    CHECK(view.to_pixel(std::span<const float>(cpan), std::span<const float>(ctilt), std::span<int>(cx),
                        std::span<int>(cy)));
#endif
    for (int i = 0; i < 3; ++i)
        CHECK(cx[i] == px2[i] && cy[i] == py2[i]);
    // Empty spans agree in size, so a batch of no points succeeds.
    CHECK(view.to_pixel(vantro::Span<const float>(), vantro::Span<const float>(), vantro::Span<int>(),
                        vantro::Span<int>()));
}

void check_views()
{
    // The fixed seed makes each run test the same cameras: 2 modes * 4 models * 6 rotations * 4
    // rounds = 192 views, each with 23 points for the single calls and 23 for the batches.
    Lcg g{28};
    for (bool float_mode : {true, false})
        for (int model : models)
            for (int rotation : rotations)
                for (int round = 0; round < 4; ++round) {
                    std::optional<vantro::View> made = float_mode ? vantro::View::create() : vantro::View::create_q16();
                    CHECK(made.has_value());
                    // CHECK only counts the failure, and reading an empty optional is undefined,
                    // so the function has to leave here.
                    if (!made)
                        return;
                    vantro::View view = std::move(*made);
                    CHECK(view.stores_float() == float_mode);
                    vantro_context *twin = float_mode ? vantro_context_create_f() : vantro_context_create();
                    set_random_camera(view, twin, g, model, rotation);
                    check_same_record(view, twin);
                    // The twin is needed only for comparing the records; the conversions below use
                    // the view's context for both sides.
                    vantro_context_delete(twin);
                    check_single_conversions(view, g);
                    check_batches(view, g);
                }
    where = "model codes";
    std::optional<vantro::View> view = vantro::View::create();
    // The named models must map to the C codes, equidistant to 1 and orthographic to 0; the loops
    // above passed plain numbers.
    view->set_projection_type(vantro::Model::equidistant);
    CHECK(view->projection_type() == 1);
    view->set_projection_type(vantro::Model::orthographic);
    CHECK(view->projection_type() == 0);
}

void check_ownership()
{
    where = "ownership";
    std::optional<vantro::View> made = vantro::View::create();
    vantro::View a = std::move(*made);
    vantro_context *c = a.get();
    // The optional itself still holds a view after the move, but that view has given up its
    // context. If it kept the pointer, the context would be deleted twice.
    CHECK(made->get() == nullptr);  // a moved-from view holds nothing
    vantro::View b = std::move(a);
    CHECK(a.get() == nullptr && b.get() == c);
    std::optional<vantro::View> other = vantro::View::create_q16();
    b = std::move(*other);  // releases c
    CHECK(!b.stores_float() && other->get() == nullptr);
    // After release the raw pointer has no owner, so it must be adopted again or deleted by hand.
    // Here adopt takes it back, and the new view frees it at the end of the function.
    vantro_context *raw = b.release();
    CHECK(b.get() == nullptr);
    std::optional<vantro::View> again = vantro::View::adopt(raw);
    CHECK(again && again->get() == raw);
    // A null pointer gives an empty optional, not a view without a context, so the result of a
    // failed C create can be passed straight in.
    CHECK(!vantro::View::adopt(nullptr));
}

void check_utilities()
{
    Lcg g{2801};
    where = "utilities";
    for (int i = 0; i < 200; ++i) {
        // The angles reach two full turns either way, so wrapping has more than one turn to take
        // off.
        const float a = g.in(-720, 720), b = g.in(-720, 720);
        CHECK(same(vantro::pan_delta(a, b), vantro_get_pan_delta(a, b)));
        CHECK(same(vantro::wrap_pan(a), vantro_wrap_pan(a)));
        const q16 ax = g.raw(-720, 720), bx = g.raw(-720, 720);
        CHECK(same(vantro::pan_delta(Q(ax), Q(bx)), vantro_get_pan_delta_x(ax, bx)));
        const vantro::Direction p{g.in(-180, 180), g.in(-90, 90)}, q{g.in(-180, 180), g.in(-90, 90)};
        CHECK(same(vantro::great_circle(p, q), vantro_get_great_circle(p.pan, p.tilt, q.pan, q.tilt)));
        const q16 p1 = g.raw(-180, 180), t1 = g.raw(-90, 90), p2 = g.raw(-180, 180), t2 = g.raw(-90, 90);
        CHECK(same(vantro::great_circle(vantro::DirectionQ16{Q(p1), Q(t1)}, vantro::DirectionQ16{Q(p2), Q(t2)}),
                   vantro_get_great_circle_x(p1, t1, p2, t2)));
        const float fov = g.in(0, 170), ref = g.in(0, 170), mag = g.in(0, 40), aspect = g.in(0, 3);
        CHECK(same(vantro::zoom_magnification(fov, ref), vantro_get_zoom_magnification_f(fov, ref)));
        const q16 fovx = g.raw(0, 170), refx = g.raw(0, 170), magx = g.raw(0, 40), aspx = g.raw(0, 3);
        CHECK(same(vantro::zoom_magnification(Q(fovx), Q(refx)), vantro_get_zoom_magnification(fovx, refx)));
        float h, v;
        // The C function returns the vertical field of view and also writes it, so vr is checked
        // against the same header value as v.
        const float vr = vantro_get_zoom_fov(mag, ref, aspect, &h, &v);
        const vantro::Fov zf = vantro::zoom_fov(mag, ref, aspect);
        CHECK(same(zf.horizontal, h) && same(zf.vertical, v) && same(vr, v));
        q16 hx, vx;
        vantro_get_zoom_fov_x(magx, refx, aspx, &hx, &vx);
        const vantro::FovQ16 zq = vantro::zoom_fov(Q(magx), Q(refx), Q(aspx));
        CHECK(same(zq.horizontal, hx) && same(zq.vertical, vx));
        float x, y, z;
        vantro_ptz_to_cartesian_f(&x, &y, &z, p.pan, p.tilt);
        const vantro::Vector vec = vantro::to_vector(p);
        CHECK(same(vec.x, x) && same(vec.y, y) && same(vec.z, z));
        const vantro::Vector w{g.in(-2, 2), g.in(-2, 2), g.in(-2, 2)};
        float pan, tilt;
        const int ok = vantro_cartesian_to_ptz_f(&pan, &tilt, w.x, w.y, w.z);
        const std::optional<vantro::Direction> back = vantro::from_vector(w);
        // The C function returns 0 on success, the header an optional with a value. The directions
        // are compared only when there is one.
        CHECK(back.has_value() == (ok == 0));
        CHECK(!back || (same(back->pan, pan) && same(back->tilt, tilt)));
        const vantro::Size size{1 + g.pick(4000), 1 + g.pick(3000)};
        const vantro::Screen s{g.in(-1.5, 1.5), g.in(-1.5, 1.5)};
        int px, py;
        vantro_screen_to_pixels(size.width, size.height, s.x, s.y, &px, &py);
        const vantro::Pixel pix = vantro::screen_to_pixels(size, s);
        CHECK(pix.x == px && pix.y == py);
        // Taking 500 off also gives negative pixels, and pixels beyond the picture are possible,
        // so the conversion is compared outside the picture as well.
        const vantro::Pixel at{g.pick(5000) - 500, g.pick(4000) - 500};
        float sx, sy;
        vantro_pixels_to_screen(size.width, size.height, at.x, at.y, &sx, &sy);
        const vantro::Screen sc = vantro::pixels_to_screen(size, at);
        CHECK(same(sc.x, sx) && same(sc.y, sy));
    }
    // A vector of length zero points nowhere, so there is no direction to return.
    CHECK(!vantro::from_vector({0.0f, 0.0f, 0.0f}));
    CHECK(vantro::Q16::from_raw(-98304).value() == -1.5);
    // Degrees to q16 and back as a q16 context's accessors convert them,
    // the odd rounding from 128 degrees on included.
    {
        vantro_context *c = vantro_context_create();
        for (int i = 0; i < 2000; ++i) {
            // The first value is the next float above 128, where neighbouring floats are exactly
            // one raw unit apart. The rest are random.
            const float d = i == 0 ? 128.0f + 1.0f / 65536.0f : static_cast<float>(g.in(-300.0, 300.0));
            vantro_set_pantilt_f(c, d, -d);
            q16 pan, tilt;
            vantro_get_pantilt_x(c, &pan, &tilt);
            float back_pan, back_tilt;
            vantro_get_pantilt_f(c, &back_pan, &back_tilt);
            const vantro::Q16 p = vantro::Q16::from_degrees(d), t = vantro::Q16::from_degrees(-d);
            CHECK(p.raw() == pan && t.raw() == tilt);
            CHECK(same(p.degrees(), back_pan) && same(t.degrees(), back_tilt));
        }
        // The exact answer is 128 * 65536 + 1 = 8388609, but 8388610 is expected. From 2 to the
        // power 23 on, floats hold whole numbers only, so adding a half for rounding gives
        // 8388609.5, which goes to the even neighbour 8388610.
        CHECK(vantro::Q16::from_degrees(128.0f + 1.0f / 65536.0f).raw() == 8388610);
        vantro_context_delete(c);
    }
    CHECK(vantro::Q16() == vantro::Q16::from_raw(0) && vantro::Q16::from_raw(1) != vantro::Q16::from_raw(2));
}

std::string root_path(const char *path) { return std::string(VANTRO_TEST_ROOT) + path; }
void write_text(const std::string &path, const char *text)
{
    // Opening with "w" empties an existing file, so the text replaces old content. The directory
    // has to exist already, which is why check_files makes the directories first.
    FILE *f = std::fopen(path.c_str(), "w");
    if (f == nullptr) {
        fail(("cannot write " + path).c_str(), __LINE__);
        return;
    }
    std::fputs(text, f);
    std::fclose(f);
}
void make_dirs(const std::string &path)
{
    // The quotes keep a path with spaces in one piece, and -p accepts a directory that is already
    // there.
    const std::string cmd = "mkdir -p '" + path + "'";
    if (std::system(cmd.c_str()) != 0)
        fail(("cannot make " + path).c_str(), __LINE__);
}

// The misalignment texts and lookups, and the remote camera's files, in the
// test build's root.
void check_files()
{
    where = "misalignment";
    make_dirs(root_path("/etc/vantro"));
    make_dirs(root_path("/var/run/ptz"));
    // Files left by an earlier run are removed first, so the lookups and the overview start from
    // the same state each time.
    std::remove(root_path("/var/run/ptz/mo_data_file").c_str());
    std::remove(root_path("/etc/vantro/ovra.conf").c_str());
    for (bool float_mode : {true, false}) {
        std::optional<vantro::View> view = float_mode ? vantro::View::create() : vantro::View::create_q16();
        vantro_context *twin = float_mode ? vantro_context_create_f() : vantro_context_create();
        // One pan step is 360 / 36000 = 0.01 degrees and one tilt step 360 / 18000 = 0.02. The
        // counts differ, so swapping them would change the offsets.
        view->set_rotation_steps(36000, 18000);
        twin->pan_rotation_steps = 36000;
        twin->tilt_rotation_steps = 18000;
        CHECK(view->set_misalignment("1,10,-4;20,30,8;40,-6,2", "12,-6"));
        // The twin takes the C route: it owns copies of both texts, which its delete frees, and
        // then a separate call turns them into the table. The header does this in one call.
        twin->opt_offset = strdup("1,10,-4;20,30,8;40,-6,2");
        twin->mech_offset = strdup("12,-6");
        CHECK(vantro_set_misalignment_data(twin) == 0);
        CHECK(view->get()->mo_count == twin->mo_count && view->misalignment_status() == twin->mo_status);
        CHECK(!view->set_misalignment("1,2", "0,0"));  // the library's own verdict
        // The good texts are loaded again after the refused one, so the lookups below start from
        // the same table as the twin's.
        CHECK(view->set_misalignment("1,10,-4;20,30,8;40,-6,2", "12,-6"));
        // Loaded: the lookups use the table instead of reading the file.
        view->set_misalignment_status(1);
        twin->mo_status = 1;
        int moved = 0;
        Lcg g{2802};
        for (int i = 0; i < 40; ++i) {
            // The zoom range goes beyond the table's first and last entries, 1 and 40, so lookups
            // outside the table are compared as well as those between entries.
            const float zoom = g.in(-5, 50), tilt = g.in(-90, 90), pan = g.in(-180, 180);
            float po, to;
            vantro_get_misalignment_offset_f(twin, zoom, tilt, &po, &to);
            const vantro::Direction off = view->misalignment_offset(zoom, tilt);
            CHECK(same(off.pan, po) && same(off.tilt, to));
            moved += po != 0.0f;
            // Direction flag 1 stands for applying the offset and 0 for undoing it. The header has
            // a separate method for each, and exchanged flags would show as an offset with the
            // wrong sign.
            vantro_compensate_misalignment_offset_f(twin, zoom, 1, pan, tilt, &po, &to);
            const vantro::Direction on = view->apply_misalignment(zoom, {pan, tilt});
            CHECK(same(on.pan, po) && same(on.tilt, to));
            vantro_compensate_misalignment_offset_f(twin, zoom, 0, pan, tilt, &po, &to);
            const vantro::Direction undone = view->undo_misalignment(zoom, {pan, tilt});
            CHECK(same(undone.pan, po) && same(undone.tilt, to));
            const q16 zx = g.raw(-5, 50), tx = g.raw(-90, 90), px = g.raw(-180, 180);
            q16 pox, tox;
            vantro_get_misalignment_offset(twin, zx, tx, &pox, &tox);
            const vantro::DirectionQ16 offq = view->misalignment_offset(Q(zx), Q(tx));
            CHECK(same(offq.pan, pox) && same(offq.tilt, tox));
            vantro_compensate_misalignment_offset(twin, zx, 1, px, tx, &pox, &tox);
            const vantro::DirectionQ16 onq = view->apply_misalignment(Q(zx), vantro::DirectionQ16{Q(px), Q(tx)});
            CHECK(same(onq.pan, pox) && same(onq.tilt, tox));
            vantro_compensate_misalignment_offset(twin, zx, 0, px, tx, &pox, &tox);
            const vantro::DirectionQ16 offq2 = view->undo_misalignment(Q(zx), vantro::DirectionQ16{Q(px), Q(tx)});
            CHECK(same(offq2.pan, pox) && same(offq2.tilt, tox));
        }
        // Without this the comparisons could pass on nothing but zeros. More than 30 of the 40
        // lookups must give a pan offset other than zero.
        CHECK(moved > 30);
        vantro_context_delete(twin);
    }

    where = "remote";
    const std::string conf = root_path("/etc/vantro/remoteptz.conf");
    write_text(conf, "[channel_2]\ncenter_pan = 12.500000\ncenter_tilt = -3.250000\n"
                     "calibration_status = 7\nauto_calibrated = 1\n[lens_fov]\nvfov = 55.5\n");
    const std::optional<vantro::RemoteCalibration> cal = vantro::remote_calibration(2);
    CHECK(cal && cal->calibration_status == 7 && cal->auto_calibrated == 1);
    // The file has no section for channel 3 yet, so there is nothing to return. The next call
    // writes one, and reading it back must give the status 4 and the flag 0.
    CHECK(!vantro::remote_calibration(3));
    CHECK(vantro::set_remote_center(3, {-20.0f, 5.0f}, 4, 0));
    const std::optional<vantro::RemoteCalibration> cal3 = vantro::remote_calibration(3);
    CHECK(cal3 && cal3->calibration_status == 4 && cal3->auto_calibrated == 0);
    for (bool float_mode : {true, false}) {
        std::optional<vantro::View> view = float_mode ? vantro::View::create() : vantro::View::create_q16();
        vantro_context *twin = float_mode ? vantro_context_create_f() : vantro_context_create();
        view->set_pic_dim({1920, 1080});
        vantro_set_pic_dim(twin, 1920, 1080);
        // Channel 9 is not in the file, so loading fails. Channel 2 still loads after channel 3
        // was written, which shows that the write kept the other sections.
        CHECK(!view->load_remote_center(9));
        CHECK(view->load_remote_center(2));
        CHECK(vantro_get_remote_center(twin, 2) == 0);
        CHECK(view->load_remote_fov());
        CHECK(vantro_get_remote_fov(twin) == 0);
        q16 centre_pan, centre_tilt, hfov;
        vantro_get_pantilt_x(twin, &centre_pan, &centre_tilt);
        vantro_get_horiz_fov_x(twin, &hfov);
        CHECK(same(view->pantilt_q16().pan, centre_pan) && same(view->pantilt_q16().tilt, centre_tilt));
        CHECK(same(view->horiz_fov_q16(), hfov));
        Lcg g{2803};
        for (int i = 0; i < 30; ++i) {
            const vantro::Pixel p{g.pick(1921), g.pick(1081)};
            q16 pan, tilt;
            CHECK(vantro_to_remote_ptz(twin, &pan, &tilt, p.x, p.y) == 0);
            const std::optional<vantro::DirectionQ16> r = view->to_remote_ptz(p);
            CHECK(r && same(r->pan, pan) && same(r->tilt, tilt));
            // The added 1 keeps the width above zero.
            const int width = 1 + g.pick(800);
            CHECK(same(view->to_remote_zoom(p, width), vantro_to_remote_zoom(twin, p.x, p.y, width)));
            int x, y;
            // The direction just found from a pixel is sent back through channel 2's centre. This
            // may fail for some points, so the header and the C function only have to agree on
            // whether it did.
            const int ok = vantro_remote_to_pixel(twin, &x, &y, pan, tilt, 2);
            const std::optional<vantro::Pixel> back = view->remote_to_pixel(*r, 2);
            CHECK(back.has_value() == (ok == 0));
            CHECK(!back || (back->x == x && back->y == y));
        }
        CHECK(!view->remote_to_pixel(vantro::DirectionQ16{}, 9));
        vantro_context_delete(twin);
    }
    std::remove(conf.c_str());

    where = "overview";
    std::optional<vantro::Overview> ov = vantro::Overview::create();
    vantro_ovra_context *twin = vantro_ovra_context_create();
    CHECK(ov && twin);
    // What follows reads through both pointers, so a failed create ends the function here.
    if (!ov || !twin)
        return;
    ov->set_angles({30.0f, -80.0f});
    vantro_set_ovra_angles(twin, 30.0f, -80.0f);
    ov->set_rotation(90);
    ptz_set_ovra_rotation(twin, 90);
    ov->set_mirror(1);
    ptz_set_ovra_mirror(twin, 1);
    ov->set_lens({0.52f, 0.48f, 0.31f, 0.55f, 95.0f});
    vantro_set_lens_characteristics(twin, 0.52f, 0.48f, 0.31f, 0.55f, 95.0f);
    // The named compensators stand for the C codes: tilt is 1 and y is 3. In the C call that code
    // comes first and the type second, followed by the four coefficients.
    ov->set_compensator(vantro::Compensator::tilt, {1, 0.01f, 0.9f, 0.2f, 0.0f});
    vantro_set_ovra_compensator(twin, 1, 1, 0.01f, 0.9f, 0.2f, 0.0f);
    ov->set_compensator(vantro::Compensator::y, {2, 1e-5f, 0.002f, 1.01f, -0.3f});
    vantro_set_ovra_compensator(twin, 3, 2, 1e-5f, 0.002f, 1.01f, -0.3f);
    const vantro_ovra_context *o = ov->get();
    CHECK(same(o->ovra_center_pan, twin->ovra_center_pan) && same(o->ovra_center_tilt, twin->ovra_center_tilt));
    CHECK(o->rotation == twin->rotation && o->mirror == twin->mirror);
    CHECK(same(o->center_x, twin->center_x) && same(o->center_y, twin->center_y) &&
          same(o->radius_x, twin->radius_x) && same(o->radius_y, twin->radius_y) &&
          same(o->field_angle, twin->field_angle));
    // A and C are checked on one compensator and B and D on the other, so the four coefficients
    // are each compared once.
    CHECK(o->tilt_comp.type == twin->tilt_comp.type && same(o->tilt_comp.A, twin->tilt_comp.A) &&
          same(o->tilt_comp.C, twin->tilt_comp.C) && o->y_comp.type == twin->y_comp.type &&
          same(o->y_comp.B, twin->y_comp.B) && same(o->y_comp.D, twin->y_comp.D));
    CHECK(ov->rotation() == 90 && ov->mirror());
    const vantro::Lens lens = ov->lens();
    CHECK(same(lens.center_x, 0.52f) && same(lens.radius_y, 0.55f) && same(lens.field_angle, 95.0f));
    const ovra_compensator y = ov->compensator(vantro::Compensator::y);
    CHECK(y.type == 2 && same(y.D, -0.3f));
    CHECK(same(ov->angles().pan, 30.0f) && same(ov->angles().tilt, -80.0f));
    // The overview conversions take the picture size from an ordinary view, and both sides get the
    // same one.
    std::optional<vantro::View> view = vantro::View::create();
    view->set_pic_dim({1280, 960});
    Lcg g{2804};
    for (int i = 0; i < 60; ++i) {
        const vantro::Pixel p{g.pick(1281), g.pick(961)};
        float pan, tilt;
        vantro_ovra_to_ptz_f_rel(twin, view->get(), &pan, &tilt, p.x, p.y);
        const vantro::Direction rel = ov->to_ptz_relative(*view, p);
        CHECK(same(rel.pan, pan) && same(rel.tilt, tilt));
        vantro_ovra_to_ptz_f(twin, view->get(), &pan, &tilt, p.x, p.y);
        const vantro::Direction abs = ov->to_ptz(*view, p);
        CHECK(same(abs.pan, pan) && same(abs.tilt, tilt));
        // The tilts stay at or below the horizon, the side on which the overview's centre at -80
        // lies.
        const vantro::Direction d{g.in(-180, 180), g.in(-90, 0)};
        int x, yy;
        vantro_ovra_to_pixel_f(twin, view->get(), &x, &yy, d.pan, d.tilt);
        const vantro::Pixel px = ov->to_pixel(*view, d);
        CHECK(px.x == x && px.y == yy);
    }
    vantro_ovra_context_delete(twin);
    const std::string saved = root_path("/etc/vantro/ovra.conf"), backup = root_path("/etc/vantro/ovra.bak");
    // The backup is tried only if the save succeeded.
    CHECK(ov->save() && ov->backup());
    // The lens is changed in memory after the backup, so the old values can come back only from
    // what was stored: 95 and not 120 for the field angle.
    ov->set_lens({0.5f, 0.5f, 0.3f, 0.5f, 120.0f});
    CHECK(ov->restore());
    CHECK(same(ov->lens().field_angle, 95.0f) && same(ov->lens().center_x, 0.52f));
    // Both files are removed, so the overview settings do not reach whatever runs next in the same
    // root.
    std::remove(saved.c_str());
    std::remove(backup.c_str());
}

}  // namespace

int main()
{
    check_views();
    check_ownership();
    check_utilities();
    check_files();
    // Failed checks do not end the run, so the total is known only here; the exit code 1 is what
    // tells the caller.
    if (failures != 0) {
        std::printf("%d failed checks\n", failures);
        return 1;
    }
    // The arithmetic takes the two-digit year out of the language version: 201703 / 100 % 100 =
    // 17, and 202002 gives 20.
    std::printf("vantro.hpp: every call gave the C function's bits (C++%ld%s)\n", __cplusplus / 100 % 100,
#if defined(__cpp_exceptions)
                ""
#else
                ", without exceptions"
#endif
    );
    return 0;
}
