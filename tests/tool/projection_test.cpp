// Projection commands on the known values of the library, and a batch of
// directions compared with direct calls of the library.
#include <gtest/gtest.h>

#include "tool_test_support.h"

namespace {

using vantro::test::f;
using vantro::test::line;
using vantro::test::vantro_tool;

using Args = std::vector<std::string>;

// The camera of the known values: pan 0, tilt 0, fovs 60 and 40, 1920x1080,
// rectilinear.
Args camera(const std::string &command, Args extra)
{
    // The extra arguments follow the camera's own flags, so a case can repeat a flag to override
    // it: the cases with a second --model give other numbers than the rectilinear ones, which
    // means the later value wins.
    Args a = {command, "--hfov", "60", "--vfov", "40", "--size", "1920x1080", "--model", "rectilinear"};
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
}

// The arguments start with the command word, and out is the complete standard output, final
// newline included.
struct Case {
    Args args;
    std::string out;
};

// The checks are EXPECT, not ASSERT, so one wrong row does not hide the rows after it. The joined
// command line is built for the failure message, since a loop over a table would otherwise not
// tell which row failed.
void run_cases(const std::vector<Case> &cases)
{
    for (const auto &c : cases) {
        auto r = vantro_tool(c.args);
        std::string cmd;
        for (const auto &a : c.args)
            cmd += a + " ";
        EXPECT_EQ(r.status, 0) << cmd << r.err;
        EXPECT_EQ(r.out, c.out) << cmd;
    }
}

TEST(ToolProjection, DirectionToScreenAndPixel)
{
    // Half the field of view lands on 1. With pan 10 and hfov 60, x is tan 10 / tan 30 = 0.3054,
    // and the pixel is 960 + 0.3054 * 960 = 1253; y counts upward on the screen but downward in
    // pixels, hence 408. Small angles follow the sine instead: pan 3 gives sin 3 / tan 30 =
    // 0.09065, where the tangent would give 0.0908. A rotation of 90 turns (x, y) into (y, -x).
    // Without a field of view the result is the picture's centre.
    run_cases({
        {camera("to-screen", {"0", "0"}), "-0 0 0\n"},
        {camera("to-screen", {"30", "0"}), line({"1", "0", f(30.000002f)})},
        {camera("to-screen", {"0", "20"}), line({"-0", "1", f(20.000004f)})},
        {camera("to-screen", {"10", "5"}), line({f(0.30540729f), f(0.24408126f), f(11.168954f)})},
        {camera("to-screen", {"--model", "equidistant", "10", "5"}),
         line({f(0.33248326f), f(0.25127113f), f(11.168954f)})},
        {camera("to-screen", {"--model", "0", "10", "5"}), line({f(0.34597477f), f(0.25482634f), f(11.168954f)})},
        {camera("to-screen", {"--rotation", "90", "10", "5"}),
         line({f(0.24408126f), f(-0.30540729f), f(11.168954f)})},
        {camera("to-screen", {"--rotation", "270", "10", "5"}),
         line({f(-0.24408126f), f(0.30540729f), f(11.168954f)})},
        {camera("to-screen", {"3", "0"}), line({f(0.09064854f), "0", f(3.0000107f)})},
        {camera("to-screen", {"170", "0"}), line({f(0.30540749f), "0", f(169.99998f)})},
        {camera("to-screen", {"--pan", "170", "--", "-170", "0"}), line({f(0.6304149f), "0", f(20.000004f)})},
        {camera("to-pixel", {"10", "5"}), line({"1253", "408", f(11.168954f)})},
        {camera("to-pixel", {"--any-camera", "--hfov", "0", "10", "5"}), line({"960", "540", "0"})},
    });
}

TEST(ToolProjection, PixelAndScreenToDirection)
{
    // The inverse of the cases above. Pixel 1253 408 gives 9.9936 and 5.0075, not 10 and 5,
    // because the pixel was rounded. An absolute pan wraps: 170 + 16.1 becomes -173.9. With
    // --relative the camera's pan is subtracted after that wrap and the difference is not wrapped
    // again, hence -343.9. Tilt may pass 90: camera tilt 80 plus 15 gives 95.
    run_cases({
        {camera("from-screen", {"0", "0"}), "0 0\n"},
        {camera("from-screen", {"1", "0"}), "30 0\n"},
        {camera("from-screen", {"1", "1"}), line({"30", f(17.495239f)})},
        {camera("from-screen", {"--tilt", "80", "0", "0.7361845"}), line({"0", f(95.00002f)})},
        {camera("from-screen", {"--tilt", "170", "0", "-0.2394584"}), line({"0", f(164.99998f)})},
        {camera("from-screen", {"--pan", "170", "0.5", "0"}), line({f(-173.89789f), "0"})},
        {camera("to-ptz", {"1920", "540"}), "30 0\n"},
        {camera("to-ptz", {"1253", "408"}), line({f(9.993616f), f(5.0074992f)})},
        {camera("to-ptz", {"--rotation", "90", "1253", "408"}), line({f(-8.033104f), f(6.277112f)})},
        {camera("to-ptz", {"--any-camera", "--hfov", "0", "--pan", "10", "--tilt", "20", "5", "7"}), "10 20\n"},
        {camera("to-ptz", {"--relative", "--pan", "170", "1440", "540"}), line({f(-343.89789f), "0"})},
        {camera("to-ptz", {"--relative", "--pan", "300", "872", "540"}), line({f(-3.033722f), "0"})},
        {camera("to-ptz", {"--relative", "--pan", "10", "--tilt", "-30", "1440", "270"}),
         line({f(16.785425f), f(11.092106f)})},
    });
}

// Where the fixed-point values are exact in the library they are pinned here;
// the others are checked against a direct call.
TEST(ToolProjection, FixedPointPaths)
{
    using vantro::test::x;
    // The flag goes in directly behind the command word. Appended at the end it would come after
    // the values, and in some cases after the "--" that ends the flags.
    auto fixed = [](const std::string &command, Args extra) {
        Args a = camera(command, extra);
        a.insert(a.begin() + 1, "--fixed");
        return a;
    };
    // This camera is not built with camera(), because that one names the rectilinear model, which
    // the tool refuses at 180 degrees and above, and a dewarped panorama needs an hfov of 360.
    Args dewarp = {"to-ptz", "--fixed", "--relative", "--dewarp", "--hfov", "360", "--vfov", "90", "--size", "1920x1080"};
    auto with = [](Args a, Args extra) {
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    };
    // The same camera as camera() describes, set up directly; projection type 2 is the rectilinear
    // model. Degrees passed to the fixed calls are multiplied by 65536, one degree in q16.
    vantro_context *ctx = vantro_context_create();
    vantro_set_horiz_fov_f(ctx, 60);
    vantro_set_vert_fov_f(ctx, 40);
    vantro_set_pic_dim(ctx, 1920, 1080);
    vantro_set_projection_type(ctx, 2);
    // The pixels written here are not compared. The table states them as literals, and the calls
    // serve for the returned off-axis angles.
    int px, py;
    q16 off_10_5 = vantro_to_pixel_x2(ctx, &px, &py, 10 * 65536, 5 * 65536);
    q16 off_100 = vantro_to_pixel_x2(ctx, &px, &py, 100 * 65536, 0);
    q16 pan, tilt;
    vantro_to_ptz_x(ctx, &pan, &tilt, 1253, 408);
    vantro_context_delete(ctx);
    // Far off axis the pixel stops at 19200, ten picture widths, and pan 100 and 170 give the same
    // angle. Rotation 90 swaps the sides, so the centre is 540 960. For the rectilinear inverse, x
    // 2500 counts as the edge 1920. Dewarping spreads 360 degrees over 1920 pixels, so x 0 is
    // -180. Its centre gives the negated camera pan less whole turns: -1000 gives 1000 - 720 =
    // 280, but -720 gives 360, not 0.
    run_cases({
        {fixed("to-pixel", {"0", "0"}), line({"960", "540", x(0)})},
        {fixed("to-pixel", {"10", "5"}), line({"1253", "408", x(off_10_5)})},
        {fixed("to-pixel", {"100", "0"}), line({"19200", "540", x(off_100)})},
        {fixed("to-pixel", {"170", "0"}), line({"19200", "540", x(off_100)})},
        {fixed("to-pixel", {"--", "-100", "0"}), line({"-19199", "540", x(off_100)})},
        {fixed("to-pixel", {"--rotation", "90", "0", "0"}), line({"540", "960", x(0)})},
        {fixed("to-pixel", {"--any-camera", "--hfov", "0", "--size", "641x481", "5", "5"}), line({"320", "240", x(0)})},
        {fixed("to-ptz", {"960", "540"}), line({x(0), x(0)})},
        {fixed("to-ptz", {"2500", "540"}), vantro_tool(fixed("to-ptz", {"1920", "540"})).out},
        {fixed("to-ptz", {"1253", "408"}), line({x(pan), x(tilt)})},
        {fixed("to-ptz", {"--any-camera", "--hfov", "0", "--pan", "10", "--tilt", "20", "5", "5"}),
         line({x(10 * 65536), x(20 * 65536)})},
        {fixed("to-ptz", {"--relative", "960", "540"}), line({x(0), x(0)})},
        {with(dewarp, {"0", "540"}), line({x(-180 * 65536), x(0)})},
        {with(dewarp, {"2500", "540"}), line({x(180 * 65536), x(0)})},
        {with(dewarp, {"--", "-100", "540"}), line({x(10580040), x(0)})},
        {with(dewarp, {"960", "0"}), line({x(0), x(45 * 65536)})},
        {with(dewarp, {"960", "1081"}), line({x(0), x(2943630)})},
        {with(dewarp, {"960", "2160"}), line({x(0), x(45 * 65536)})},
        {with(dewarp, {"--pan", "30", "--tilt", "10", "960", "540"}), line({x(-30 * 65536), x(0)})},
        {with(dewarp, {"--pan", "-1000", "960", "540"}), line({x(280 * 65536), x(0)})},
        {with(dewarp, {"--pan", "-720", "960", "540"}), line({x(360 * 65536), x(0)})},
    });
    // Edges: the off-axis angles are slightly above 30 and 20 by the radian factor.
    EXPECT_EQ(vantro_tool(fixed("to-pixel", {"30", "0"})).out.substr(0, 9), "1920 540 ");
    // The substring leaves out the off-axis angle, and the space at its end makes sure that the
    // second number stops there.
    EXPECT_EQ(vantro_tool(fixed("to-pixel", {"0", "20"})).out.substr(0, 6), "960 0 ");
}

TEST(ToolProjection, DewarpOnlyWhereItActs)
{
    // camera() passes neither --fixed nor --relative, so --dewarp would have no effect; the tool
    // treats that as a usage error, status 2, instead of ignoring the flag.
    auto r = vantro_tool(camera("to-ptz", {"--dewarp", "1", "2"}));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--dewarp acts only with --fixed --relative"), std::string::npos) << r.err;
}

TEST(ToolProjection, JsonNamesTheResults)
{
    // Comparing whole lines also pins the order and spelling of the keys, and --relative renames
    // pan and tilt to dpan and dtilt. The last case has no direction: model 0 scales by the sine,
    // so the corner of a 120 by 90 degree view lies at sqrt(0.866² + 0.707²) = 1.118, beyond the 1
    // a sine can reach. JSON has no NaN, so null stands for it.
    auto r = vantro_tool(camera("to-pixel", {"--json", "10", "5"}));
    EXPECT_EQ(r.out, "{\"x\": 1253, \"y\": 408, \"off_axis\": " + f(11.168954f) +
                         ", \"inside\": true, \"behind\": false}\n");
    r = vantro_tool(camera("to-ptz", {"--json", "--relative", "--pan", "300", "872", "540"}));
    EXPECT_EQ(r.out, "{\"dpan\": " + f(-3.033722f) + ", \"dtilt\": 0}\n");
    r = vantro_tool(camera("from-screen", {"--json", "--model", "0", "--hfov", "120", "--vfov", "90", "1", "1"}));
    EXPECT_EQ(r.out, "{\"pan\": null, \"tilt\": null}\n");
}

TEST(ToolProjection, BatchMatchesTheLibrary)
{
    vantro_context *ctx = vantro_context_create_f();
    vantro_set_pantilt_f(ctx, -35.5f, 12.25f);
    vantro_set_horiz_fov_f(ctx, 73.5f);
    vantro_set_pic_dim(ctx, 1280, 720);
    vantro_set_pic_rot(ctx, 270);
    vantro_set_projection_type(ctx, 1);
    std::string forward, inverse, want_forward, want_inverse;
    // The directions run from -180, -90 to 179.1, 89.55, so many lie outside the view or behind
    // the camera. The pixels run from -100, 800 to 1496, 2 and also leave the picture on both
    // sides.
    for (int i = 0; i < 400; ++i) {
        float pan = -180.0f + 0.9f * i, tilt = -90.0f + 0.45f * i;
        // The tool has to parse the very float used in the direct call below, so the text from f
        // must keep enough digits for that.
        forward += f(pan) + " " + f(tilt) + "\n";
        int px, py;
        float off = vantro_to_pixel_f2(ctx, &px, &py, pan, tilt);
        want_forward += line({std::to_string(px), std::to_string(py), f(off)});
        int x = -100 + 4 * i, y = 800 - 2 * i;
        inverse += std::to_string(x) + " " + std::to_string(y) + "\n";
        float p, t;
        vantro_to_ptz_f(ctx, &p, &t, x, y);
        want_inverse += line({f(p), f(t)});
    }
    vantro_context_delete(ctx);
    Args flags = {"--pan", "-35.5", "--tilt", "12.25", "--hfov", "73.5", "--size", "1280x720",
                  "--rotation", "270", "--model", "equidistant"};
    Args a = {"to-pixel"};
    a.insert(a.end(), flags.begin(), flags.end());
    // The arguments hold no point, so the tool reads one from each line of the second parameter,
    // its standard input.
    auto r = vantro_tool(a, forward);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, want_forward);
    // Replacing the command word reuses the same camera flags for the inverse.
    a[0] = "to-ptz";
    r = vantro_tool(a, inverse);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, want_inverse);
}

TEST(ToolProjection, BadCameraFlagsGiveStatusTwo)
{
    // The two rows about missing flags spell out their arguments, because camera() would supply
    // both --hfov and --size. Pixel coordinates must be integers, so to-ptz refuses 1.5.
    struct Bad {
        Args args;
        std::string message;
    } cases[] = {
        {camera("to-pixel", {"--model", "fisheye", "1", "2"}), "unknown model 'fisheye'"},
        {camera("to-pixel", {"--model", "7", "1", "2"}), "unknown model '7'"},
        {camera("to-pixel", {"--rotation", "45", "1", "2"}), "--rotation: 45 is not 0, 90, 180, 270 or 360"},
        {camera("to-pixel", {"--pan", "left", "1", "2"}), "--pan: 'left' is not a number"},
        {{"to-pixel", "--size", "1920x1080", "1", "2"}, "--hfov is required"},
        {{"to-ptz", "--hfov", "60", "1", "2"}, "--size is required"},
        {camera("to-ptz", {"1.5", "2"}), "X: '1.5' is not an integer"},
        {camera("to-screen", {"ten", "2"}), "PAN: 'ten' is not a number"},
    };
    for (const auto &c : cases) {
        auto r = vantro_tool(c.args);
        EXPECT_EQ(r.status, 2) << c.message;
        // Nothing may reach standard output on a usage error, so that a caller reading it cannot
        // take a partial line for a result.
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

}  // namespace
