// Many threads at once, each on contexts of its own or sharing one for
// reading: every conversion gives exactly, bit for bit, what a run on one
// thread gives. The configuration
// reader serves several threads at once, each reading its own file, through
// both of its families. (The tsan preset runs these under ThreadSanitizer.)
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "children.h"
#include "numbers/q16.h"
#include "outside/kvini.h"
#include "versions.h"

namespace vantro::robustness {
namespace {

using test::Context;

// Results as bit patterns, in the order they were computed.
class Results {
  public:
    void add(float f)
    {
        // Stored as raw bits because a float comparison would let 0.0 equal -0.0 and make a NaN
        // differ from itself; here any change of bits counts, and an identical NaN does not.
        std::uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        bits_.push_back(u);
    }
    // Return codes, pixels and q16 values come through here. The conversion works modulo 2^32, so
    // different ints stay different: -1 is stored as 0xFFFFFFFF.
    void add(int i) { bits_.push_back(static_cast<std::uint32_t>(i)); }
    const std::vector<std::uint32_t> &bits() const { return bits_; }

  private:
    std::vector<std::uint32_t> bits_;
};

// SetUp saves this channel with code 9. The remote mapping loads its centre and the library reader
// test expects the 9 back.
constexpr int remote_channel = 5;

// The calibration every context loads at creation: three table points, 720
// pan and 360 tilt steps per turn.
const char calibration[] = "[ptzcal]\n"
                           "PTZCAL_MECH_OFFSET = -12,6\n"
                           "PTZCAL_OPT_OFFSET = 1,4,-2;10,6,-1;30,9,3\n"
                           "PAN_ROTATION_STEPS = 720\n"
                           "TILT_ROTATION_STEPS = 360\n";

// Records one context's conversions over a grid of pixels, then its misalignment lookups. Every
// setting follows from variant, so equal arguments must give equal results, and the context lives
// and dies inside the call, so no thread sees another's.
void projections(int variant, bool float_mode, Results &out)
{
    Context c(float_mode ? vantro_context_create_f() : vantro_context_create());
    // Variant 0 gives 1920 x 1080 and variant 7 gives 1472 x 968. The height stays a multiple of
    // 8, so the row loop below visits exactly 9 rows from edge to edge.
    const int width = 1920 - 64 * variant, height = 1080 - 16 * variant;
    vantro_set_pic_dim(c.get(), width, height);
    vantro_set_pic_rot(c.get(), (variant % 5) * 90);
    vantro_set_projection_type(c.get(), variant % 3);
    vantro_set_pantilt_f(c.get(), -170.0f + 23.5f * variant, -40.0f + 7.25f * variant);
    vantro_set_horiz_fov_f(c.get(), 35.0f + 6.5f * variant);
    // Columns start a quarter picture left of the image and end a quarter right of it, so points
    // outside the picture are converted too. For width 1920 that is -480 to 2400 in steps of 160,
    // 19 columns.
    for (int px = -width / 4; px <= width + width / 4; px += width / 12)
        for (int py = 0; py <= height; py += height / 8) {
            // Outputs start at zero so that a call which leaves one unwritten still records a
            // defined value; an uninitialised one would differ between runs without any threading
            // error.
            float pan = 0, tilt = 0, dpan = 0, dtilt = 0, sx = 0, sy = 0;
            out.add(vantro_to_ptz_f(c.get(), &pan, &tilt, px, py));
            out.add(pan), out.add(tilt);
            out.add(vantro_to_ptz_f_rel(c.get(), &dpan, &dtilt, px, py));
            out.add(dpan), out.add(dtilt);
            int x = 0, y = 0;
            // The direction is moved off the one just computed, so this is not merely the way back
            // to the starting pixel.
            out.add(vantro_to_pixel_f2(c.get(), &x, &y, pan + 1.5f, tilt - 0.75f));
            out.add(x), out.add(y);
            out.add(vantro_ptz_to_screen(c.get(), &sx, &sy, pan, tilt));
            out.add(sx), out.add(sy);
            // Reuses pan and tilt as outputs. This must stay after the two calls that take them as
            // inputs, or those would convert a different direction.
            out.add(vantro_screen_to_ptz(c.get(), &pan, &tilt, sx * 0.5f, sy * 0.5f));
            out.add(pan), out.add(tilt);

            q16 pan_x = 0, tilt_x = 0, dpan_x = 0, dtilt_x = 0;
            vantro_to_ptz_x(c.get(), &pan_x, &tilt_x, px, py);
            vantro_to_ptz_x_rel(c.get(), &dpan_x, &dtilt_x, px, py);
            out.add(pan_x), out.add(tilt_x), out.add(dpan_x), out.add(dtilt_x);
            out.add(vantro_to_pixel_x2(c.get(), &x, &y, pan_x + 0x8000, tilt_x - 0x4000));
            out.add(x), out.add(y);
            out.add(vantro_to_pixel_x(c.get(), &x, &y, pan_x, tilt_x));
            out.add(x), out.add(y);
        }

    // The first lookup loads the calibration into this context.
    for (int zoom = 0; zoom <= 40; zoom += 3)
        for (int tilt = -90; tilt <= 90; tilt += 15) {
            float pan_f = 0, tilt_f = 0;
            vantro_get_misalignment_offset_f(c.get(), static_cast<float>(zoom) + 0.5f * variant,
                                             static_cast<float>(tilt), &pan_f, &tilt_f);
            out.add(pan_f), out.add(tilt_f);
            q16 pan_x = 0, tilt_x = 0;
            vantro_get_misalignment_offset(c.get(), q16_from_int(zoom), q16_from_int(tilt), &pan_x, &tilt_x);
            out.add(pan_x), out.add(tilt_x);
            // The results alone would not show a failed load: if it failed in the serial and the
            // threaded run alike, both would still agree.
            EXPECT_EQ(c->mo_status, 1);
            for (int flag : {0, 1}) {
                vantro_compensate_misalignment_offset_f(c.get(), static_cast<float>(zoom), flag, 12.5f * variant,
                                                        static_cast<float>(tilt), &pan_f, &tilt_f);
                out.add(pan_f), out.add(tilt_f);
                vantro_compensate_misalignment_offset(c.get(), q16_from_int(zoom), flag, q16_from_int(3 * variant),
                                                      q16_from_int(tilt), &pan_x, &tilt_x);
                out.add(pan_x), out.add(tilt_x);
            }
        }
}

// Covers the functions that need no context, then the panorama mapping on a context of its own.
// The steps are chosen to leave the usual ranges, so wrapping is exercised as well as plain
// arithmetic.
void angles(int variant, Results &out)
{
    for (int i = 0; i < 40; ++i) {
        // For variant 0, a climbs from -400 to 428.75 and b falls from 170 to -356.5, so a passes
        // a full turn at both ends and the two cross on the way.
        const float a = -400.0f + 21.25f * i + variant, b = 170.0f - 13.5f * i - 2.0f * variant;
        out.add(vantro_get_pan_delta(a, b));
        out.add(vantro_wrap_pan(a));
        out.add(vantro_get_great_circle(a, b * 0.25f, b, a * 0.125f));
        const q16 ax = q16_from_float(a), bx = q16_from_float(b);
        out.add(vantro_get_pan_delta_x(ax, bx));
        // Integer division stands in for the factors 0.25 and 0.125 of the float call above,
        // keeping the arguments in the same proportions.
        out.add(vantro_get_great_circle_x(ax, bx / 4, bx, ax / 8));
        const float fov = 2.0f + 3.0f * i;
        out.add(vantro_get_zoom_magnification_f(fov, 60.0f + variant));
        out.add(vantro_get_zoom_magnification(q16_from_float(fov), q16_from_int(60 + variant)));
        float h = 0, v = 0;
        out.add(vantro_get_zoom_fov(1.0f + 0.5f * i, 60.0f, 16.0f / 9.0f, &h, &v));
        out.add(h), out.add(v);
        q16 hx = 0, vx = 0;
        vantro_get_zoom_fov_x(q16_from_float(1.0f + 0.5f * i), q16_from_int(60), q16_from_float(16.0f / 9.0f), &hx,
                              &vx);
        out.add(hx), out.add(vx);
        float x = 0, y = 0, z = 0, pan = 0, tilt = 0;
        vantro_ptz_to_cartesian_f(&x, &y, &z, a, b * 0.5f);
        out.add(x), out.add(y), out.add(z);
        // Takes the vector the previous call produced, so a wrong x, y or z also shows in the
        // direction computed from it.
        out.add(vantro_cartesian_to_ptz_f(&pan, &tilt, x, y, z));
        out.add(pan), out.add(tilt);
    }
    Context panorama(vantro_context_create_f());
    // The loops below always run to column 4096, so variants above 0 also ask for columns past
    // their picture: variant 7 is 3396 wide and gets 3584, 3840 and 4096 as well.
    vantro_set_pic_dim(panorama.get(), 4096 - 100 * variant, 2048);
    vantro_set_pantilt_f(panorama.get(), 10.0f * variant, 0.0f);
    for (int px = 0; px <= 4096; px += 256)
        for (int py = 0; py <= 2048; py += 256) {
            float pan = 0, tilt = 0;
            out.add(vantro_panorama_spherical_to_remote_ptz(panorama.get(), &pan, &tilt, px, py));
            out.add(pan), out.add(tilt);
        }
}

// Maps picture points to directions and back through a lens held by value on this thread's stack.
// Rotation, mirroring and compensator coefficients all follow from variant, and the compensators'
// third argument alternates between 1 and 2, starting with the other one in odd variants.
void overview_lens(int variant, Results &out)
{
    vantro_ovra_context lens = ovra_version(100 + variant);
    ptz_set_ovra_rotation(&lens, 30 * variant);
    ptz_set_ovra_mirror(&lens, variant % 2);
    // Small coefficients, so that compensated results stay in the picture.
    for (unsigned i = 0; i < 4; ++i)
        vantro_set_ovra_compensator(&lens, i, 1 + static_cast<int>(i + variant) % 2, 1e-4f * (1 + variant), -0.002f,
                                    0.25f, 0.125f);
    Context picture(vantro_context_create_f());
    vantro_set_pic_dim(picture.get(), 1920, 1080);
    for (int px = 0; px <= 1920; px += 160)
        for (int py = 0; py <= 1080; py += 120) {
            float pan = 0, tilt = 0;
            vantro_ovra_to_ptz_f(&lens, picture.get(), &pan, &tilt, px, py);
            out.add(pan), out.add(tilt);
            vantro_ovra_to_ptz_f_rel(&lens, picture.get(), &pan, &tilt, px, py);
            out.add(pan), out.add(tilt);
            int x = 0, y = 0;
            // pan and tilt now hold the results of the relative call, which overwrote the absolute
            // ones after they were recorded. The scaling and the shift by -45 make a new direction
            // from them.
            vantro_ovra_to_pixel_f(&lens, picture.get(), &x, &y, pan * 3.0f, tilt * 0.5f - 45.0f);
            out.add(x), out.add(y);
        }
}

// An ordinary lens (below 100 degrees): no temporary context.
void remote_mapping(int variant, Results &out)
{
    Context c(vantro_context_create());
    vantro_set_pic_dim(c.get(), 1920, 1080);
    // The eight variants give 40 to 75 degrees, all below the 100 at which a temporary context
    // comes in. Raising the step or the number of threads can cross that limit.
    vantro_set_horiz_fov_x(c.get(), q16_from_int(40 + 5 * variant));
    // Relies on SetUp having saved the channel. The check matters because a centre missing in
    // every run would leave the serial and threaded results equal.
    EXPECT_EQ(vantro_get_remote_center(c.get(), remote_channel), 0);
    for (int px = 0; px <= 1920; px += 192)
        for (int py = 0; py <= 1080; py += 135) {
            q16 pan = 0, tilt = 0;
            out.add(vantro_to_remote_ptz(c.get(), &pan, &tilt, px, py));
            out.add(pan), out.add(tilt);
            out.add(vantro_to_remote_zoom(c.get(), px, py, 40 + 10 * variant));
        }
    for (int i = 0; i < 6; ++i) {
        int x = 0, y = 0;
        out.add(vantro_remote_to_pixel(c.get(), &x, &y, q16_from_int(20 + 2 * i + variant), q16_from_int(-12 + i),
                                       remote_channel));
        out.add(x), out.add(y);
    }
}

// Runs all the parts in a fixed order, so a given index means the same quantity in every run of
// one variant. The comparison goes by position and depends on that.
std::vector<std::uint32_t> workload(int variant)
{
    Results out;
    projections(variant, true, out);
    projections(variant, false, out);
    angles(variant, out);
    overview_lens(variant, out);
    remote_mapping(variant, out);
    return out.bits();
}

class Concurrency : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // Clears what an interrupted earlier test may have left, and makes the directory that the
        // save below writes into.
        clear_config_dir();
        test::write_file(paths::misalignment_data, calibration);
        ASSERT_TRUE(save_remote_channel(remote_channel, 9));
    }
    void TearDown() override
    {
        // Removed separately because clear_config_dir() deletes by name and this file is not on
        // its list.
        test::remove_file(paths::misalignment_data);
        clear_config_dir();
    }
};

TEST_F(Concurrency, ThreadsOnTheirOwnContextsGiveTheSerialResultsBitForBit)
{
    constexpr int threads = 8, repeats = 20;
    std::vector<std::vector<std::uint32_t>> serial;
    for (int v = 0; v < threads; ++v)
        serial.push_back(workload(v));
    for (int v = 1; v < threads; ++v)
        ASSERT_NE(serial[v], serial[0]) << "the variants must differ, or a mix-up between threads goes unseen";

    // Each thread runs its own variant, so that a value leaking from one
    // thread into another shows as a wrong result.
    std::vector<std::vector<std::uint32_t>> results(threads * repeats);
    // Threads spin on this flag until all of them exist. Without it the first could be well into
    // its work before the last is created, and fewer would overlap.
    std::atomic<bool> go{false};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            // t is captured by value because the loop goes on changing it. It selects both the
            // variant and the slots: thread 3, repeat 5 writes results[65]. No two threads share a
            // slot and the vector is never resized, so no lock is needed.
            while (!go) {
            }
            for (int r = 0; r < repeats; ++r)
                results[t * repeats + r] = workload(t);
        });
    // Must come before the joins, or the threads would spin forever and join() would never return.
    go = true;
    for (std::thread &t : pool)
        t.join();
    for (int t = 0; t < threads; ++t)
        for (int r = 0; r < repeats; ++r) {
            const std::vector<std::uint32_t> &got = results[t * repeats + r];
            // Equal sizes are required first, since the loop below indexes both vectors with one
            // counter. Leaving the test here is possible because every thread is already joined.
            ASSERT_EQ(got.size(), serial[t].size()) << "thread " << t << ", repeat " << r;
            // The scan runs from the end to the start, so the last assignment to first is the
            // lowest differing index: differences at 9 and 4 set it to 9, then to 4.
            std::size_t differ = 0, first = 0;
            for (std::size_t i = got.size(); i-- > 0;)
                if (got[i] != serial[t][i])
                    ++differ, first = i;
            EXPECT_EQ(differ, 0u) << "thread " << t << ", repeat " << r << ": first at result " << first << ", "
                                  << got[first] << " instead of " << serial[t][first];
        }
    std::printf("[ robustness ] %d threads x %d runs of %zu results each, all equal to the serial run\n", threads,
                repeats, serial[0].size());
}

// The conversions that take a const context only read it: threads may share
// one context for them while no thread changes it. Each thread maps its own
// share of the points through the two shared contexts (float and q16 mode,
// a wide remote lens on the q16 one), and the results are those of one
// thread doing all of it.
void shared_reads(const vantro_context *f, const vantro_context *x, int part, int parts, Results &out)
{
    // Parts interleave by column. With 8 parts the step is 296, so part 0 takes -200, 96, 392 and
    // part 1 takes -199, 97, 393; no column is done twice. Columns and rows both reach beyond the
    // 1920 x 1080 picture.
    for (int px = -200 + part; px <= 2120; px += 37 * parts)
        for (int py = -100; py <= 1180; py += 90) {
            float pan = 0, tilt = 0, sx = 0, sy = 0;
            out.add(vantro_to_ptz_f(f, &pan, &tilt, px, py));
            out.add(pan), out.add(tilt);
            int x_px = 0, y_px = 0;
            out.add(vantro_to_pixel_f2(f, &x_px, &y_px, pan + 2.0f, tilt - 1.0f));
            out.add(x_px), out.add(y_px);
            out.add(vantro_ptz_to_screen(f, &sx, &sy, pan, tilt));
            out.add(sx), out.add(sy);
            q16 pan_x = 0, tilt_x = 0;
            vantro_to_ptz_x_rel(x, &pan_x, &tilt_x, px, py);
            out.add(pan_x), out.add(tilt_x);
            out.add(vantro_to_pixel_x2(x, &x_px, &y_px, pan_x, tilt_x));
            out.add(x_px), out.add(y_px);
            out.add(vantro_to_remote_ptz(x, &pan_x, &tilt_x, px, py));
            out.add(pan_x), out.add(tilt_x);
            out.add(vantro_to_remote_zoom(x, px, py, 200));
        }
}

TEST_F(Concurrency, ThreadsSharingOneContextForReadingGiveTheSerialResults)
{
    Context f(vantro_context_create_f()), x(vantro_context_create());
    ASSERT_TRUE(f && x);
    // All setters run here, before any thread starts. The threads use the contexts without a lock,
    // so a setter called later would race with their reads.
    vantro_set_pantilt_f(f.get(), 25.0f, -35.0f);
    vantro_set_horiz_fov_f(f.get(), 70.0f);
    vantro_set_pic_dim(f.get(), 1920, 1080);
    vantro_set_pic_rot(f.get(), 90);
    vantro_set_pantilt_f(x.get(), -60.0f, 20.0f);
    vantro_set_horiz_fov_f(x.get(), 110.0f);  // a wide lens for the remote mapping
    vantro_set_vert_fov_f(x.get(), 70.0f);
    vantro_set_pic_dim(x.get(), 1920, 1080);
    vantro_set_pic_rot(x.get(), 270);
    vantro_set_projection_type(x.get(), 1);

    constexpr int threads = 8;
    std::vector<std::vector<std::uint32_t>> serial(threads), shared(threads);
    // The reference is computed share by share on this thread, with the same arguments each thread
    // will use, so the vectors can be compared one to one.
    for (int t = 0; t < threads; ++t) {
        Results r;
        shared_reads(f.get(), x.get(), t, threads, r);
        serial[t] = r.bits();
    }
    std::atomic<bool> go{false};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            while (!go) {
            }
            // Results are gathered in a local object and stored once into this thread's slot; the
            // main thread reads the slots only after the joins.
            Results r;
            shared_reads(f.get(), x.get(), t, threads, r);
            shared[t] = r.bits();
        });
    go = true;
    for (std::thread &t : pool)
        t.join();
    for (int t = 0; t < threads; ++t)
        EXPECT_EQ(shared[t], serial[t]) << "thread " << t;
}

// --- the configuration reader ----------------------------------------------------

struct Entry {
    // Entries own copies of the text, so later comparisons do not depend on how long the reader
    // keeps its strings.
    std::string group, key, value;
    bool operator==(const Entry &) const = default;
};

// A file of its own for every thread, with entries no other file has.
std::vector<Entry> entries_of(int t)
{
    // Forty entries, 5 groups of 8 keys. The number in the value encodes its place: t = 2, g = 3,
    // k = 4 gives "2034,1;2". As g * 10 + k stays below 1000, an entry from another thread's file
    // cannot match.
    std::vector<Entry> e;
    for (int g = 0; g < 5; ++g)
        for (int k = 0; k < 8; ++k)
            e.push_back({"group_" + std::to_string(t) + "_" + std::to_string(g), "key" + std::to_string(k),
                         std::to_string(t * 1000 + g * 10 + k) + ",1;2"});
    return e;
}

std::string file_of(const std::vector<Entry> &entries)
{
    std::string text = "# reader test\n";
    std::string group;
    for (const Entry &e : entries) {
        // A header is written only when the group changes, and group takes the new name in the
        // same expression. Entries of one group must therefore be adjacent; the empty starting
        // value makes the first entry write its header.
        if (e.group != group)
            text += "[" + (group = e.group) + "]\n";
        text += e.key + " = " + e.value + "\n";
    }
    return text;
}

// The open, get and close calls take no handle, so the reading position is kept inside the
// library, and threads can only get their own entries if each has its own position. A file that
// does not open yields an empty list, which never equals the expected forty entries.
std::vector<Entry> read_sequential(const std::string &path)
{
    std::vector<Entry> got;
    if (kvini_opencfg(path.c_str()) == nullptr)
        return got;
    while (const kvini_entry *e = kvini_getcfg())
        got.push_back({e->group, e->key, e->value});
    kvini_closecfg();
    return got;
}

std::vector<Entry> read_handle(const std::string &path)
{
    std::vector<Entry> got;
    kvini *reader = kvini_new(0);
    // A null value is replaced by a text because building a std::string from a null pointer is
    // undefined; the entry then shows up as a mismatch.
    if (reader != nullptr && kvini_load_cfg(reader, path.c_str()))
        while (const kvini_entry *e = kvini_get_next_cfg(reader))
            got.push_back({e->group, e->key, e->value != nullptr ? e->value : "(null)"});
    kvini_free(reader);
    return got;
}

TEST_F(Concurrency, ReaderServesThreadsReadingTheirOwnFilesThroughBothFamilies)
{
    constexpr int threads = 6, rounds = 60;
    // Filled completely before the first thread starts, because the threads read it by reference
    // and a growing vector would move its strings.
    std::vector<std::string> paths_of;
    for (int t = 0; t < threads; ++t) {
        paths_of.push_back(std::string(paths::config_dir) + "/reader_" + std::to_string(t) + ".ini");
        test::write_file(paths_of.back(), file_of(entries_of(t)));
    }
    // Threads count mismatches here and the main thread checks the total after joining them.
    std::atomic<int> wrong{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            const std::vector<Entry> expected = entries_of(t);
            while (!go) {
            }
            for (int r = 0; r < rounds; ++r) {
                // A sequential reading with a handle reading inside it.
                if (kvini_opencfg(paths_of[t].c_str()) == nullptr) {
                    ++wrong;
                    continue;
                }
                std::vector<Entry> got;
                for (const kvini_entry *e; (e = kvini_getcfg()) != nullptr;) {
                    got.push_back({e->group, e->key, e->value});
                    // At the 20th of 40 entries the same file is read in full through a handle.
                    // The sequential reading must then continue with entry 21, so a position
                    // shared between the families would make the final comparison fail.
                    if (got.size() == expected.size() / 2 && read_handle(paths_of[t]) != expected)
                        ++wrong;
                }
                // The sequential reading is closed before read_sequential() opens the file again
                // through the same handle-less calls.
                kvini_closecfg();
                // The comparison adds 0 or 1. It also catches a reading that stopped early, which
                // the check inside the loop cannot see.
                wrong += got != expected;
                wrong += read_sequential(paths_of[t]) != expected;
            }
        });
    go = true;
    for (std::thread &t : pool)
        t.join();
    EXPECT_EQ(wrong, 0);
    // These names are unknown to clear_config_dir(), so TearDown would leave the files behind.
    for (const std::string &p : paths_of)
        test::remove_file(p);
}

// The library's own readers of both families, from many threads at once:
// context creation reads the calibration (handle family), the remote and
// overview-lens readers their files (sequential family).
TEST_F(Concurrency, LibraryReadersFromManyThreadsAtOnce)
{
    ASSERT_TRUE(save_ovra(12));
    constexpr int threads = 8, rounds = 40;
    std::atomic<int> wrong{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            for (int r = 0; r < rounds; ++r) {
                // A new context each round makes the calibration be read again; one kept across
                // rounds would not repeat the load.
                Context c(vantro_context_create());
                q16 pan = 0, tilt = 0;
                vantro_get_misalignment_offset(c.get(), q16_from_int(10), 0, &pan, &tilt);
                wrong += c->mo_status != 1;
                std::string why;
                // Returns the version found in the file, 12 as saved above, or a negative number
                // when the file is not one whole version, so one comparison covers both errors.
                wrong += check_ovra_file(&why) != 12;
                int *flags = vantro_get_remote_calibrated(remote_channel);
                // The null test comes first so that flags[0] is read only from a real array. The
                // array belongs to the caller, hence the free in every round.
                wrong += flags == nullptr || flags[0] != 9;
                std::free(flags);
            }
        });
    for (std::thread &t : pool)
        t.join();
    EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace vantro::robustness
