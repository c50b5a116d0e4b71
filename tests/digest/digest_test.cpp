// One fixed, seeded stream of random cameras and inputs through every
// conversion, float and fixed point, single and batch, the angle utilities,
// the misalignment lookup and compensation and the overview mapping. Each
// output is folded into a digest, and the digests are compared with those
// made on the camera (32-bit ARM), kept in digests.txt: every target must
// give the camera's bits without the two builds meeting in one process.
//
// NaN results compare as NaN: the bits of a NaN (its sign, its payload) are
// not part of the results, since x86-64 and ARM create NaNs with different
// signs. Every other value, signed zeros included, compares bit for bit.
//
//   VANTRO_DIGEST_WRITE=FILE  writes the digests to FILE instead of comparing
//                             (scripts/update-digests.sh, on 32-bit ARM only)
//   VANTRO_DIGEST_DUMP=FILE   also writes every value, one line each, so that
//                             the dumps of two targets can be diffed
#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "files/paths.h"
#include "support/test_support.h"
#include "vantro.h"

namespace vantro::test {
namespace {

// How many cameras, and how many inputs each: the stream's size.
constexpr int cameras = 640;
// The generator runs through all cameras without restarting, so a change to this count shifts
// every draw from the second camera on, and digests.txt must then be made again.
constexpr int inputs_per_camera = 64;
// Any other seed gives other cameras and inputs, and with them other digests for the whole file.
constexpr uint64_t seed = 0x76616e74726f3234u;

// splitmix64: the same numbers on every target, unlike the standard
// library's distributions.
class Random {
  public:
    explicit Random(uint64_t s) : state_(s) {}
    // The state moves on by a fixed odd step and only the returned copy is mixed. All arithmetic
    // is unsigned 64-bit, so overflow wraps in the same way on every target.
    uint64_t next()
    {
        uint64_t z = (state_ += 0x9e3779b97f4a7c15u);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
        return z ^ (z >> 31);
    }
    uint32_t u32() { return static_cast<uint32_t>(next() >> 32); }
    // 0 .. n - 1
    int32_t below(uint32_t n) { return static_cast<int32_t>((static_cast<uint64_t>(u32()) * n) >> 32); }
    // Needs lo <= hi and a span of at most 2^31 values, since below() returns an int32_t. The span
    // is counted in 64 bits so that hi - lo can't overflow. For between(1, 4) the span is 4, and a
    // draw of 0x80000000 gives 0x80000000 * 4 >> 32 = 2, so the result is 3.
    int32_t between(int32_t lo, int32_t hi)  // lo .. hi inclusive
    {
        return static_cast<int32_t>(static_cast<int64_t>(lo) +
                                    below(static_cast<uint32_t>(static_cast<int64_t>(hi) - lo + 1)));
    }
    // True for the draws 0 .. p - 1 out of 0 .. 99. It takes one number from the stream whatever
    // the answer.
    bool percent(int p) { return below(100) < p; }
    // Uniform in [lo, hi): 24 random bits, scaled in float (IEEE rounding,
    // the same everywhere).
    float uniform(float lo, float hi) { return lo + (hi - lo) * (static_cast<float>(u32() >> 8) * 0x1p-24f); }
    template <class T, size_t N>
    T pick(const T (&table)[N])
    {
        // One draw, uniform over the positions: a value listed twice comes up twice as often, as
        // the 0 in {0, 0, -640, 1920} does with one half.
        return table[below(N)];
    }

  private:
    uint64_t state_;
};

constexpr float nan_f = __builtin_nanf("");
constexpr float inf_f = __builtin_inff();

// Odd values every float input meets now and then.
constexpr float special_floats[] = {0.0f, -0.0f, 90.0f, -90.0f, 180.0f, -180.0f, 360.0f, 1e-7f, -1e-30f,
                                    1e30f, inf_f, -inf_f, nan_f, 45.0f, 89.999f, 0.1f};
// Degrees times 65536, so 56 is about 0.00085 degrees and 6553 just under 0.1. The negative angles
// negate after the shift, because shifting a negative number left isn't defined in every C++
// standard.
constexpr q16 special_q16[] = {0, 1, -1, 90 << 16, -(90 << 16), 180 << 16, -(180 << 16), 360 << 16,
                               INT32_MAX, INT32_MIN, 56, -56, 6553, 45 << 16};

// Both branches take exactly one more draw after percent(), and the condition is evaluated first,
// so the order of the draws is fixed.
float angle(Random &r, float lo, float hi) { return r.percent(3) ? r.pick(special_floats) : r.uniform(lo, hi); }
// The bounds are in degrees and the result in q16, with hi included. The widest call, 540 degrees,
// gives 35389440, well inside int32_t.
q16 angle_x(Random &r, float lo, float hi)
{
    if (r.percent(3))
        return r.pick(special_q16);
    return r.between(static_cast<int32_t>(lo * 65536.0f), static_cast<int32_t>(hi * 65536.0f));
}

// FNV-1a over the 32-bit words of the values, with their count and the
// count of NaNs among them.
struct Digest {
    // The hash depends on the order of the values as well as on the values, so moving two calls
    // that feed the same output changes its digest.
    uint64_t hash = 0xcbf29ce484222325u;
    uint64_t values = 0;
    uint64_t nans = 0;
};

// Owns the dump file and the map of digests. The Output objects hold references into it, so it
// must outlive them.
class Digests {
  public:
    explicit Digests(const char *dump_path)
    {
        // Without a path, or if the file can't be opened, dump_ stays null and word() only updates
        // the digests.
        if (dump_path)
            dump_ = std::fopen(dump_path, "w");
    }
    ~Digests()
    {
        if (dump_)
            std::fclose(dump_);
    }
    // A copy would hold the same FILE pointer, and the second destructor would close it again.
    Digests(const Digests &) = delete;
    Digests &operator=(const Digests &) = delete;

    // The digest of one output; each call site names its output once.
    class Output {
      public:
        // The lookup creates the entry with its starting hash. The reference d_ stays valid while
        // further outputs are added, because std::map doesn't move its elements on insertion. The
        // name pointer is kept, not copied, so it must outlive the Output; string literals do.
        Output(Digests &all, const char *name) : all_(all), name_(name), d_(all.map_[name]) {}
        void word(uint32_t w)
        {
            // Bytes are taken by shifting, lowest first, and not read from memory, so the host's
            // byte order has no influence: 0x01020304 is hashed as 04, 03, 02, 01.
            for (int i = 0; i < 4; ++i) {
                d_.hash ^= (w >> (8 * i)) & 0xffu;
                d_.hash *= 0x100000001b3u;
            }
            d_.values++;
            if (all_.dump_)
                std::fprintf(all_.dump_, "%s %" PRIu64 " %08" PRIx32 "\n", name_, all_.case_, w);
        }
        void i(int32_t v) { word(static_cast<uint32_t>(v)); }
        // Hashes the bit pattern, so 0.0f (00000000) and -0.0f (80000000) give different digests
        // although they compare equal.
        void f(float v)
        {
            uint32_t w = 0x7fc00000u;  // every NaN alike
            if (std::isnan(v))
                d_.nans++;
            else
                std::memcpy(&w, &v, sizeof w);
            word(w);
        }

      private:
        Digests &all_;
        const char *name_;
        Digest &d_;
    };

    // Sets the number that word() prints in the dump. It has no part in the hash.
    void at_case(uint64_t c) { case_ = c; }
    const std::map<std::string, Digest> &all() const { return map_; }

  private:
    std::map<std::string, Digest> map_;
    std::FILE *dump_ = nullptr;
    uint64_t case_ = 0;
};

// Degrees to q16, truncated: the stream only needs q16 values near its
// float ones. Values beyond the q16 range, and NaN, give 0.
q16 to_q16(float deg)
{
    // The product is exact in double. The test is written as a negated "inside" so that NaN, which
    // fails every comparison, also returns 0. For example 0.1f gives 6553.6 and is cut to 6553.
    double v = static_cast<double>(deg) * 65536.0;
    if (!(v > -2147483648.0 && v < 2147483647.0))
        return 0;
    return static_cast<q16>(v);
}

// Adds as unsigned because signed overflow is undefined, and the sum can overflow when angle_x()
// yields INT32_MAX or INT32_MIN. INT32_MAX + 1 comes out as INT32_MIN.
q16 wrapping_add(q16 a, q16 b) { return static_cast<q16>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }

struct OvraDeleter {
    void operator()(vantro_ovra_context *c) const { vantro_ovra_context_delete(c); }
};

// Returns a malloc'ed copy, terminator included, for string fields that are released with free(),
// as random_calibration() does with the old ones. The caller takes ownership.
char *owned(const std::string &text)
{
    char *copy = static_cast<char *>(std::malloc(text.size() + 1));
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// The calibration every camera finds under the test root.
constexpr char calibration_file[] =
    "[ptzcal]\n"
    "PTZCAL_MECH_OFFSET = -12,6\n"
    "PTZCAL_OPT_OFFSET = 1,4,-2;3,5,-1;10,6,-1;18,-3,2;30,9,3\n"
    "PAN_ROTATION_STEPS = 36000\n"
    "TILT_ROTATION_STEPS = 18000\n";

// A calibration of its own for some cameras: 1 to 6 points of rising zoom.
void random_calibration(Random &r, vantro_context *c)
{
    std::ostringstream opt;
    int zoom = r.between(1, 4);
    int n = r.between(1, 6);
    // Builds text such as "3,-12,5;9,0,-4": zoom, pan, tilt, with a semicolon before every point
    // but the first.
    for (int k = 0; k < n; ++k) {
        int pan = r.between(-40, 40);
        int tilt = r.between(-40, 40);
        opt << (k ? ";" : "") << zoom << "," << pan << "," << tilt;
        // The step may be 0, so neighbouring points can share a zoom value and the table can hold
        // duplicates.
        zoom += r.between(0, 12);
    }
    std::ostringstream mech;
    int mech_pan = r.between(-60, 60);
    int mech_tilt = r.between(-60, 60);
    mech << mech_pan << "," << mech_tilt;
    // The old strings belong to the context and must be freed before their pointers are
    // overwritten.
    std::free(c->opt_offset);
    std::free(c->mech_offset);
    c->opt_offset = owned(opt.str());
    c->mech_offset = owned(mech.str());
    c->pan_rotation_steps = static_cast<uint32_t>(r.pick({0, 720, 36000, 64000}));
    c->tilt_rotation_steps = static_cast<uint32_t>(r.pick({0, 360, 18000, 32000}));
    // Must come last, once both strings and both step counts are in place.
    vantro_set_misalignment_data(c);
}

// The numbers are those drawn, not those read back from the context: width and height may be zero
// or negative, and pan, tilt and hfov stay float even when the q16 setters were used.
// random_input() aims its inputs with them.
struct Camera {
    Context ctx;
    std::unique_ptr<vantro_ovra_context, OvraDeleter> ovra;
    int width = 0, height = 0;
    float pan = 0, tilt = 0, hfov = 0;
};

// Draws one camera: the context with its projection, picture and view, then the overview context.
// Each draw added, removed or moved here changes all that follows it in the stream.
Camera random_camera(Random &r)
{
    Camera cam;
    // Drawn apart from the choice of setters below, so contexts of both kinds meet both the float
    // and the q16 setters.
    bool float_mode = r.percent(50);
    cam.ctx.reset(float_mode ? vantro_context_create_f() : vantro_context_create());
    vantro_context *c = cam.ctx.get();
    vantro_set_projection_type(c, r.percent(3) ? r.pick({-1, 3, 7}) : r.between(0, 2));

    static constexpr int sizes[][2] = {{1920, 1080}, {1280, 720}, {640, 480}, {641, 481},
                                       {3840, 2160}, {5000, 3000}, {704, 576}, {1, 1}};
    // Width and height are picked separately, so one may be zero or negative while the other is
    // ordinary.
    if (r.percent(3)) {
        cam.width = r.pick({0, 0, -640, 1920});
        cam.height = r.pick({0, 1080, -480, 0});
    } else if (r.percent(70)) {
        const auto &s = sizes[r.below(std::size(sizes))];
        cam.width = s[0];
        cam.height = s[1];
    } else {
        cam.width = r.between(1, 4000);
        cam.height = r.between(1, 4000);
    }
    vantro_set_pic_dim(c, cam.width, cam.height);
    vantro_set_pic_rot(c, r.percent(4) ? r.pick({45, -90, 720}) : r.pick({0, 90, 180, 270, 360}));
    vantro_set_dewarp_status(c, r.percent(20) ? 1 : 0);

    // Fields of view: mostly ordinary, now and then 0, too narrow for q16
    // or at the rectilinear limit.
    auto fov = [&r]() -> float {
        // One draw splits the cases: 0-2 give 0, 3-4 give 1 to 56 units of 1/65536 degree, 5 gives
        // 359.94, 6-19 a narrow view and the remaining 80 percent the wide range.
        int k = r.below(100);
        if (k < 3)
            return 0.0f;
        if (k < 5)
            return static_cast<float>(r.between(1, 56)) * 0x1p-16f;
        if (k < 6)
            return 359.94f;
        if (k < 20)
            return r.uniform(0.5f, 12.0f);
        return r.uniform(0.2f, 200.0f);
    };
    cam.hfov = fov();
    cam.pan = r.percent(10) ? r.uniform(-400.0f, 400.0f) : r.uniform(-180.0f, 180.0f);
    cam.tilt = r.percent(10) ? r.uniform(-120.0f, 120.0f) : r.uniform(-90.0f, 90.0f);
    // Half of the cameras are set through the float setters and half through the fixed point ones.
    // In each half the vertical field of view is set only every other time, so the context is also
    // tried without an explicit one.
    if (r.percent(50)) {
        vantro_set_pantilt_f(c, cam.pan, cam.tilt);
        vantro_set_horiz_fov_f(c, cam.hfov);
        if (r.percent(50))
            vantro_set_vert_fov_f(c, fov());
    } else {
        vantro_set_pantilt_x(c, to_q16(cam.pan), to_q16(cam.tilt));
        vantro_set_horiz_fov_x(c, to_q16(cam.hfov));
        if (r.percent(50))
            vantro_set_vert_fov_x(c, to_q16(fov()));
    }
    if (r.percent(25))
        random_calibration(r, c);

    // Every draw is a statement of its own: the order in which a call's
    // arguments are evaluated differs between targets.
    cam.ovra.reset(vantro_ovra_context_create());
    vantro_ovra_context *o = cam.ovra.get();
    float lens[5];
    for (float &v : lens)
        v = r.uniform(0.0f, 1.0f);
    float field_angle = r.percent(3) ? 0.0f : r.uniform(40.0f, 220.0f);
    // The draws in [0, 1) are scaled here to 0.3-0.7, 0.3-0.7, 0.1-0.6 and 0.2-0.8.
    vantro_set_lens_characteristics(o, 0.3f + lens[0] * 0.4f, 0.3f + lens[1] * 0.4f, 0.1f + lens[2] * 0.5f,
                                    0.2f + lens[3] * 0.6f, field_angle);
    ptz_set_ovra_rotation(o, r.percent(50) ? 0 : r.between(-360, 360));
    ptz_set_ovra_mirror(o, r.percent(30) ? 1 : 0);
    for (unsigned k = 0; k < 4; ++k) {
        // Type and coefficients go into named variables first, which fixes the order of the draws
        // before the call.
        int type = r.pick({0, 1, 2, 5});
        float a = r.uniform(-1e-3f, 1e-3f);
        float b = r.uniform(-0.1f, 0.1f);
        float cc = r.uniform(-1.0f, 1.0f);
        float dd = r.uniform(-2.0f, 2.0f);
        vantro_set_ovra_compensator(o, k, type, a, b, cc, dd);
    }
    float axis_pan = r.uniform(-180.0f, 180.0f);
    // Most cameras get exactly -90, the rest something between there and the horizontal.
    float axis_tilt = r.percent(70) ? -90.0f : r.uniform(-90.0f, 0.0f);
    vantro_set_ovra_angles(o, axis_pan, axis_tilt);
    return cam;
}

// The float and the q16 fields are drawn separately: pan_x is not pan converted, so the two
// families of functions see different inputs.
struct Input {
    float pan, tilt, pan2, tilt2, sx, sy, zoom, x, y, z;
    q16 pan_x, tilt_x, pan2_x, tilt2_x, zoom_x, aspect_x;
    int px, py, width, flag;
};

Input random_input(Random &r, const Camera &cam)
{
    Input in;
    // Keeps the spread between 5 and 200 degrees, so that a camera with a field of view of 0 still
    // gets inputs scattered around its axis. With hfov 60, pan varies by up to 60 degrees and tilt
    // by up to 36.
    float spread = std::fmin(std::fmax(cam.hfov, 5.0f), 200.0f);
    // Most inputs lie near the camera's axis and 15 percent anywhere. A special value from angle()
    // is added to the camera's pan too, so infinity and NaN come through while 90 becomes an
    // offset of 90.
    in.pan = r.percent(15) ? angle(r, -540.0f, 540.0f) : cam.pan + angle(r, -spread, spread);
    in.tilt = r.percent(15) ? angle(r, -180.0f, 180.0f) : cam.tilt + angle(r, -spread * 0.6f, spread * 0.6f);
    in.pan2 = angle(r, -360.0f, 360.0f);
    in.tilt2 = angle(r, -90.0f, 90.0f);
    // Mostly inside or a little outside the range -1 to 1, with one draw in ten reaching much
    // further out.
    in.sx = r.percent(10) ? angle(r, -20.0f, 20.0f) : angle(r, -1.5f, 1.5f);
    in.sy = r.percent(10) ? angle(r, -20.0f, 20.0f) : angle(r, -1.5f, 1.5f);
    in.zoom = r.percent(5) ? r.pick(special_floats) : r.uniform(0.0f, 40.0f);
    in.x = angle(r, -2.0f, 2.0f);
    in.y = angle(r, -2.0f, 2.0f);
    in.z = angle(r, -2.0f, 2.0f);
    in.pan_x = r.percent(15) ? angle_x(r, -540.0f, 540.0f)
                             : wrapping_add(to_q16(cam.pan), angle_x(r, -spread, spread));
    in.tilt_x = r.percent(15) ? angle_x(r, -180.0f, 180.0f)
                              : wrapping_add(to_q16(cam.tilt), angle_x(r, -spread * 0.6f, spread * 0.6f));
    in.pan2_x = angle_x(r, -360.0f, 360.0f);
    in.tilt2_x = angle_x(r, -90.0f, 90.0f);
    in.zoom_x = r.percent(5) ? r.pick(special_q16) : r.between(0, 40 << 16);
    in.aspect_x = r.percent(5) ? r.pick(special_q16) : r.between(1 << 14, 3 << 16);
    // A zero or negative size is replaced for the draws only. With w = -640 the bounds below would
    // be 160 and -800, the wrong way round for between().
    int w = cam.width > 0 ? cam.width : 640;
    int h = cam.height > 0 ? cam.height : 480;
    if (r.percent(5)) {
        // The edges of the picture, the first pixels beyond them and the ends of int, where pixel
        // arithmetic is most likely to overflow.
        in.px = r.pick({0, -1, w, w + 1, INT32_MAX, INT32_MIN, 100000});
        in.py = r.pick({0, -1, h, h + 1, INT32_MAX, INT32_MIN, -100000});
    } else {
        // A quarter of the size beyond each edge: for w = 1920 this is -480 to 2400, so about a
        // third of the values lie outside the picture.
        in.px = r.between(-w / 4, w + w / 4);
        in.py = r.between(-h / 4, h + h / 4);
    }
    in.width = r.between(0, w);
    in.flag = r.below(2);
    return in;
}

// Runs the whole stream once. Only random_camera() and random_input() take draws, and neither
// looks at a library result, so a conversion that goes wrong on one target doesn't disturb the
// inputs of the others, and the failing names point to the functions that differ.
void run_stream(Digests &d)
{
    using O = Digests::Output;
    // The order of these declarations is free, since the map sorts by name. The names are the keys
    // in digests.txt, so renaming one calls for new digests.
    O o_pantilt(d, "context_pantilt"), o_fovs(d, "context_fovs");
    O o_screen(d, "ptz_to_screen"), o_pixel_f2(d, "to_pixel_f2"), o_pixel_f(d, "to_pixel_f");
    O o_screen_ptz(d, "screen_to_ptz"), o_ptz_f(d, "to_ptz_f"), o_ptz_f_rel(d, "to_ptz_f_rel");
    O o_s2p(d, "screen_to_pixels"), o_p2s(d, "pixels_to_screen");
    O o_pixel_x2(d, "to_pixel_x2"), o_pixel_x(d, "to_pixel_x"), o_ptz_x(d, "to_ptz_x"), o_ptz_x_rel(d, "to_ptz_x_rel");
    O b_screen(d, "ptz_to_screen_batch"), b_pixel_f2(d, "to_pixel_f2_batch"), b_ptz_f(d, "to_ptz_f_batch");
    O b_ptz_f_rel(d, "to_ptz_f_rel_batch"), b_pixel_x2(d, "to_pixel_x2_batch"), b_ptz_x(d, "to_ptz_x_batch");
    O b_ptz_x_rel(d, "to_ptz_x_rel_batch");
    O o_delta(d, "get_pan_delta"), o_delta_x(d, "get_pan_delta_x"), o_wrap(d, "wrap_pan");
    O o_gc(d, "get_great_circle"), o_gc_x(d, "get_great_circle_x");
    O o_mag(d, "get_zoom_magnification_f"), o_mag_x(d, "get_zoom_magnification");
    O o_zfov(d, "get_zoom_fov"), o_zfov_x(d, "get_zoom_fov_x");
    O o_cart(d, "ptz_to_cartesian_f"), o_cart_ptz(d, "cartesian_to_ptz_f"), o_pano(d, "panorama_spherical_to_remote_ptz");
    O o_mo(d, "get_misalignment_offset"), o_mo_f(d, "get_misalignment_offset_f");
    O o_comp(d, "compensate_misalignment_offset"), o_comp_f(d, "compensate_misalignment_offset_f");
    O o_ovra_rel(d, "ovra_to_ptz_f_rel"), o_ovra(d, "ovra_to_ptz_f"), o_ovra_px(d, "ovra_to_pixel_f");
    O o_ovra_comp(d, "compensate_error");

    Random r(seed);
    constexpr int n = inputs_per_camera;
    for (int cam_index = 0; cam_index < cameras; ++cam_index) {
        Camera cam = random_camera(r);
        vantro_context *c = cam.ctx.get();
        const vantro_ovra_context *ov = cam.ovra.get();
        // Cases are numbered through all cameras: input 6 of camera 1 is case 1 * 64 + 6 = 70. The
        // values read back here share the number of the camera's first input.
        d.at_case(static_cast<uint64_t>(cam_index) * n);
        {
            float p, t, hf, vf;
            q16 px, tx, hx, vx;
            vantro_get_pantilt_f(c, &p, &t);
            vantro_get_pantilt_x(c, &px, &tx);
            // The comma operator evaluates from left to right, which fixes the order in which the
            // values enter the hash. Function arguments would not give that guarantee.
            o_pantilt.f(p), o_pantilt.f(t), o_pantilt.i(px), o_pantilt.i(tx);
            vantro_get_horiz_fov_f(c, &hf);
            vantro_get_horiz_fov_x(c, &hx);
            o_fovs.f(hf), o_fovs.i(hx);
            // The call fills vf before the expression after the comma reads it. The lines below
            // that digest a return value together with its outputs rely on the same rule.
            o_fovs.f(vantro_get_vert_fov_f(c, &vf)), o_fovs.f(vf);
            vantro_get_vert_fov_x(c, &vx);
            o_fovs.i(vx);
        }

        // All inputs are drawn before the first conversion, because the batch calls need the same
        // ones again after the loop.
        Input in[n];
        for (auto &i : in)
            i = random_input(r, cam);

        for (int k = 0; k < n; ++k) {
            const Input &i = in[k];
            d.at_case(static_cast<uint64_t>(cam_index) * n + k);
            // These are reused from call to call and digested whatever the call returns, so the
            // test counts on the outputs being filled for bad input too. The one conversion that
            // may leave them alone gets start values below.
            float a, b, ret;
            int ix, iy;
            q16 qa, qb, qr;

            ret = vantro_ptz_to_screen(c, &a, &b, i.pan, i.tilt);
            o_screen.f(a), o_screen.f(b), o_screen.f(ret);
            ret = vantro_to_pixel_f2(c, &ix, &iy, i.pan, i.tilt);
            o_pixel_f2.i(ix), o_pixel_f2.i(iy), o_pixel_f2.f(ret);
            o_pixel_f.i(vantro_to_pixel_f(c, &ix, &iy, i.pan, i.tilt)), o_pixel_f.i(ix), o_pixel_f.i(iy);
            ret = vantro_screen_to_ptz(c, &a, &b, i.sx, i.sy);
            o_screen_ptz.f(a), o_screen_ptz.f(b), o_screen_ptz.f(ret);
            ret = vantro_to_ptz_f(c, &a, &b, i.px, i.py);
            o_ptz_f.f(a), o_ptz_f.f(b), o_ptz_f.f(ret);
            ret = vantro_to_ptz_f_rel(c, &a, &b, i.px, i.py);
            o_ptz_f_rel.f(a), o_ptz_f_rel.f(b), o_ptz_f_rel.f(ret);
            // Takes the size as drawn, without a context, so zero and negative sizes reach this
            // function directly.
            o_s2p.i(vantro_screen_to_pixels(cam.width, cam.height, i.sx, i.sy, &ix, &iy)), o_s2p.i(ix), o_s2p.i(iy);
            vantro_pixels_to_screen(cam.width, cam.height, i.px, i.py, &a, &b);
            o_p2s.f(a), o_p2s.f(b);

            qr = vantro_to_pixel_x2(c, &ix, &iy, i.pan_x, i.tilt_x);
            o_pixel_x2.i(ix), o_pixel_x2.i(iy), o_pixel_x2.i(qr);
            qr = vantro_to_pixel_x(c, &ix, &iy, i.pan_x, i.tilt_x);
            o_pixel_x.i(ix), o_pixel_x.i(iy), o_pixel_x.i(qr);
            vantro_to_ptz_x(c, &qa, &qb, i.px, i.py);
            o_ptz_x.i(qa), o_ptz_x.i(qb);
            vantro_to_ptz_x_rel(c, &qa, &qb, i.px, i.py);
            o_ptz_x_rel.i(qa), o_ptz_x_rel.i(qb);

            o_delta.f(vantro_get_pan_delta(i.pan, i.pan2));
            o_delta_x.i(vantro_get_pan_delta_x(i.pan_x, i.pan2_x));
            o_wrap.f(vantro_wrap_pan(i.pan));
            o_gc.f(vantro_get_great_circle(i.pan, i.tilt, i.pan2, i.tilt2));
            o_gc_x.i(vantro_get_great_circle_x(i.pan_x, i.tilt_x, i.pan2_x, i.tilt2_x));
            // Doubling stretches the tilt range of 90 to 180 degrees either way, so zero, negative
            // and special values are tried as well as ordinary ones.
            o_mag.f(vantro_get_zoom_magnification_f(i.pan2, i.tilt2 * 2.0f));
            o_mag_x.i(vantro_get_zoom_magnification(i.pan2_x, i.tilt_x));
            // sx stands in the place where the fixed point form below takes aspect_x. It may be
            // zero or negative, while aspect_x is mostly between 0.25 (1 << 14) and 3 (3 << 16).
            ret = vantro_get_zoom_fov(i.zoom, cam.hfov, i.sx, &a, &b);
            o_zfov.f(ret), o_zfov.f(a), o_zfov.f(b);
            vantro_get_zoom_fov_x(i.zoom_x, to_q16(cam.hfov), i.aspect_x, &qa, &qb);
            o_zfov_x.i(qa), o_zfov_x.i(qb);
            float x, y, z;
            vantro_ptz_to_cartesian_f(&x, &y, &z, i.pan, i.tilt);
            o_cart.f(x), o_cart.f(y), o_cart.f(z);
            // A failed call is digested as c49a5000 twice, the bits of -1234.5f, so a failure that
            // began to write its outputs would change the digest.
            a = b = -1234.5f;  // left as they are on failure
            o_cart_ptz.i(vantro_cartesian_to_ptz_f(&a, &b, i.x, i.y, i.z)), o_cart_ptz.f(a), o_cart_ptz.f(b);
            ret = vantro_panorama_spherical_to_remote_ptz(c, &a, &b, i.px, i.py);
            o_pano.f(ret), o_pano.f(a), o_pano.f(b);

            // Cameras without a random calibration use the one SetUp() wrote, so the lookup and
            // the compensation are tried with both.
            vantro_get_misalignment_offset(c, i.zoom_x, i.tilt_x, &qa, &qb);
            o_mo.i(qa), o_mo.i(qb);
            vantro_get_misalignment_offset_f(c, i.zoom, i.tilt, &a, &b);
            o_mo_f.f(a), o_mo_f.f(b);
            vantro_compensate_misalignment_offset(c, i.zoom_x, i.flag, i.pan_x, i.tilt_x, &qa, &qb);
            o_comp.i(qa), o_comp.i(qb);
            vantro_compensate_misalignment_offset_f(c, i.zoom, i.flag, i.pan, i.tilt, &a, &b);
            o_comp_f.f(a), o_comp_f.f(b);

            vantro_ovra_to_ptz_f_rel(ov, c, &a, &b, i.px, i.py);
            o_ovra_rel.f(a), o_ovra_rel.f(b);
            vantro_ovra_to_ptz_f(ov, c, &a, &b, i.px, i.py);
            o_ovra.f(a), o_ovra.f(b);
            vantro_ovra_to_pixel_f(ov, c, &ix, &iy, i.pan, i.tilt);
            o_ovra_px.i(ix), o_ovra_px.i(iy);
            // Calls the compensation directly on two of the context's compensators. The factor 90
            // turns the usual -1.5 to 1.5 into -135 to 135.
            o_ovra_comp.f(compensate_error(&ov->pan_comp, i.sx * 90.0f));
            o_ovra_comp.f(compensate_error(&ov->x_comp, i.sy));
        }

        // The batch forms over the camera's inputs, the off-axis output left
        // out for every other camera.
        float pan[n], tilt[n], fa[n], fb[n], fr[n];
        int px[n], py[n], ia[n], ib[n];
        q16 pan_x[n], tilt_x[n], qa[n], qb[n], qr[n];
        for (int k = 0; k < n; ++k) {
            // The batch calls take separate arrays, so the fields are copied out of the structs.
            // They get the same inputs in the same order as the single calls.
            pan[k] = in[k].pan, tilt[k] = in[k].tilt, px[k] = in[k].px, py[k] = in[k].py;
            pan_x[k] = in[k].pan_x, tilt_x[k] = in[k].tilt_x;
        }
        // Even cameras ask for the third output and odd ones pass null. ptz_to_screen_batch thus
        // gets 320 * 64 * 3 + 320 * 64 * 2 = 102400 values.
        bool off_axis = cam_index % 2 == 0;
        vantro_ptz_to_screen_batch(c, fa, fb, off_axis ? fr : nullptr, pan, tilt, n);
        // The case number isn't moved on here, so in a dump all batch values of a camera carry the
        // number of its last input, 127 for camera 1. The void() gives both branches of the
        // conditional the same type.
        for (int k = 0; k < n; ++k)
            b_screen.f(fa[k]), b_screen.f(fb[k]), off_axis ? b_screen.f(fr[k]) : void();
        vantro_to_pixel_f2_batch(c, ia, ib, off_axis ? fr : nullptr, pan, tilt, n);
        for (int k = 0; k < n; ++k)
            b_pixel_f2.i(ia[k]), b_pixel_f2.i(ib[k]), off_axis ? b_pixel_f2.f(fr[k]) : void();
        // This form has no third output, so two values per input are digested where the single
        // call gives three.
        vantro_to_ptz_f_batch(c, fa, fb, px, py, n);
        for (int k = 0; k < n; ++k)
            b_ptz_f.f(fa[k]), b_ptz_f.f(fb[k]);
        vantro_to_ptz_f_rel_batch(c, fa, fb, px, py, n);
        for (int k = 0; k < n; ++k)
            b_ptz_f_rel.f(fa[k]), b_ptz_f_rel.f(fb[k]);
        vantro_to_pixel_x2_batch(c, ia, ib, off_axis ? qr : nullptr, pan_x, tilt_x, n);
        for (int k = 0; k < n; ++k)
            b_pixel_x2.i(ia[k]), b_pixel_x2.i(ib[k]), off_axis ? b_pixel_x2.i(qr[k]) : void();
        vantro_to_ptz_x_batch(c, qa, qb, px, py, n);
        for (int k = 0; k < n; ++k)
            b_ptz_x.i(qa[k]), b_ptz_x.i(qb[k]);
        vantro_to_ptz_x_rel_batch(c, qa, qb, px, py, n);
        for (int k = 0; k < n; ++k)
            b_ptz_x_rel.i(qa[k]), b_ptz_x_rel.i(qb[k]);
    }
}

// The same text is written to the file and compared with it, so a change of format makes every
// stored line differ.
std::string line_of(const std::string &name, const Digest &g)
{
    // Two counts of at most 20 digits, 16 hex digits, three spaces and the terminator take 60
    // bytes, which leaves 100 for the name.
    char buf[160];
    std::snprintf(buf, sizeof buf, "%s %" PRIu64 " %" PRIu64 " %016" PRIx64, name.c_str(), g.values, g.nans, g.hash);
    return buf;
}

class DigestTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // Clears what an interrupted earlier run may have left, so that the calibration file is
        // the only thing under the root. It must be there before the first context is created.
        remove_tree(root());
        write_file(paths::misalignment_data, calibration_file);
    }
    void TearDown() override { remove_tree(root()); }
};

TEST_F(DigestTest, EveryOutputGivesTheCamerasBits)
{
    Digests d(std::getenv("VANTRO_DIGEST_DUMP"));
    run_stream(d);

    // Writing replaces the comparison: the test returns before digests.txt is read.
    if (const char *out = std::getenv("VANTRO_DIGEST_WRITE")) {
        std::ofstream f(out, std::ios::trunc);
        f << "# The digests of tests/digest/digest_test.cpp's result stream (" << cameras << " cameras, "
          << cameras * inputs_per_camera << " inputs), made on 32-bit ARM by scripts/update-digests.sh.\n"
          << "# output, values, NaNs among them, FNV-1a digest (every NaN counted as 0x7fc00000)\n";
        for (const auto &[name, g] : d.all())
            f << line_of(name, g) << "\n";
        // If the open fails the stream is no longer good and later output does nothing, so one
        // check at the end covers that as well as the writes.
        ASSERT_TRUE(f.good()) << out;
        return;
    }

    std::map<std::string, std::string> expected;
    std::ifstream f(VANTRO_DIGEST_FILE);
    ASSERT_TRUE(f.good()) << VANTRO_DIGEST_FILE;
    for (std::string line; std::getline(f, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        // Keyed by the text before the first space, with the whole line as value. The header lines
        // written above start with # and are skipped.
        expected[line.substr(0, line.find(' '))] = line;
    }
    // The checks in this loop don't end the test, so one run lists every output that differs.
    for (const auto &[name, g] : d.all()) {
        auto it = expected.find(name);
        if (it == expected.end()) {
            ADD_FAILURE() << name << ": no digest in " << VANTRO_DIGEST_FILE;
            continue;
        }
        EXPECT_EQ(it->second, line_of(name, g)) << "output " << name << " differs from the camera's";
        // Matched entries are removed, so what remains after the loop are names in the file that
        // the stream no longer produces.
        expected.erase(it);
    }
    for (const auto &[name, line] : expected)
        ADD_FAILURE() << name << ": in " << VANTRO_DIGEST_FILE << " but not computed";
}

// Test programs compute expected floats as written, like the library: a
// fused multiply-add rounds once where the code rounds twice.
TEST(TestBuild, RoundsEveryProductBeforeTheSum)
{
    // volatile keeps the compiler from working out the result itself. The exact square is 1 +
    // 2^-11 + 2^-24; the last term is half a unit in the last place and the tie rounds to even,
    // dropping it, so the sum is 0. A fused operation keeps it and gives 2^-24.
    volatile float fa = 1.0f + 0x1p-12f, fc = -(1.0f + 0x1p-11f);
    float a = fa, c = fc;
    EXPECT_EQ(a * a + c, 0.0f) << "the product was fused with the sum: build tests with -ffp-contract=off";
    // The same in double: the square is 1 + 2^-26 + 2^-54, whose last term is a quarter of a unit
    // and is rounded away, while a fused operation would leave 2^-54.
    volatile double da = 1.0 + 0x1p-27, dc = -(1.0 + 0x1p-26);
    double x = da, z = dc;
    EXPECT_EQ(x * x + z, 0.0) << "the product was fused with the sum: build tests with -ffp-contract=off";
}

}  // namespace
}  // namespace vantro::test
