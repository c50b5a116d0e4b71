// Angle utility commands on the known values of the library.
#include <gtest/gtest.h>

#include "tool_test_support.h"

namespace {

using vantro::test::f;
using vantro::test::line;
using vantro::test::vantro_tool;
using vantro::test::x;

using Args = std::vector<std::string>;

struct Case {
    Args args;
    std::string out;
};

// All cases of one call must end with the same exit status, and standard output must match
// completely, newline included. A mismatch does not stop the later cases; the command line in the
// message tells which one failed.
void run_cases(const std::vector<Case> &cases, int status = 0)
{
    for (const auto &c : cases) {
        auto r = vantro_tool(c.args);
        std::string cmd;
        for (const auto &a : c.args)
            cmd += a + " ";
        EXPECT_EQ(r.status, status) << cmd << r.err;
        EXPECT_EQ(r.out, c.out) << cmd;
    }
}

TEST(ToolAngles, PanDeltaAndWrap)
{
    // The expected deltas are unsigned distances folded once: above 180, the distance d becomes
    // 360 - d. So 170 to -170 gives 360 - 340 = 20, and 0 to 720 gives -360. Wrapping also removes
    // a single turn, hence 600 to 240. Where the first value is negative, "--" keeps it from being
    // read as an option.
    run_cases({
        {{"pan-delta", "10", "20"}, "10\n"},
        {{"pan-delta", "170", "-170"}, "20\n"},
        {{"pan-delta", "0", "181"}, "179\n"},
        {{"pan-delta", "0", "540"}, "-180\n"},
        {{"pan-delta", "0", "720"}, "-360\n"},
        {{"pan-delta", "--fixed", "170", "-170"}, line({x(20 * 65536)})},
        {{"pan-delta", "--fixed", "0", "540"}, line({x(-180 * 65536)})},
        {{"wrap-pan", "190"}, "-170\n"},
        {{"wrap-pan", "--", "-190"}, "170\n"},
        {{"wrap-pan", "180"}, "180\n"},
        {{"wrap-pan", "600"}, "240\n"},
    });
}

TEST(ToolAngles, GreatCircle)
{
    // From pan 0 to pan 180 at tilt 10 the shortest way leads over the pole: 80 + 80 = 160. The
    // fixed-point row takes its expected value from the library, so it checks only that the tool
    // passes the result on.
    run_cases({
        {{"great-circle", "0", "0", "90", "0"}, "90\n"},
        {{"great-circle", "0", "-90", "0", "90"}, "180\n"},
        {{"great-circle", "0", "10", "180", "10"}, "160\n"},
        {{"great-circle", "0", "0", "30", "40"}, line({f(48.439236f)})},
        {{"great-circle", "--fixed", "0", "0", "90", "0"},
         line({x(vantro_get_great_circle_x(0, 0, 90 * 65536, 0))})},
    });
    auto r = vantro_tool({"great-circle", "--fixed", "0", "0", "90", "0"});
    EXPECT_EQ(r.out.substr(0, 7), "90.0142") << r.out;  // the radian factor of 1144
}

TEST(ToolAngles, Zoom)
{
    // Magnification is the ratio of the tangents of the half angles: tan(25) / tan(5) = 5.33 for
    // 10 and 50. The field of view inverts that, and the height follows from the tangent divided
    // by the aspect ratio, which may be written 16/9, 16:9 or as a decimal.
    run_cases({
        {{"zoom-magnification", "10", "50"}, line({f(5.3299212f)})},
        {{"zoom-magnification", "50", "10"}, line({f(0.18762003f)})},
        {{"zoom-magnification", "20", "60"}, line({f(3.274316f)})},
        {{"zoom-magnification", "--fixed", "37.5", "37.5"}, "1 65536\n"},
        {{"zoom-fov", "2", "50", "16/9"}, line({f(26.248537f), f(14.943286f)})},
        {{"zoom-fov", "1", "60", "16:9"}, line({f(60.000004f), f(35.98340f)})},
        {{"zoom-fov", "10", "60", "4/3"}, line({f(6.6086102f), f(4.9588623f)})},
        {{"zoom-fov", "0.5", "60", "1.7777778"}, line({f(98.21321f), f(66.00899f)})},
    });
    // An aspect ratio of 1 (65536 in 16.16 fixed point) must give equal width and height.
    q16 h, v;
    vantro_get_zoom_fov_x(65536, 60 * 65536, 65536, &h, &v);
    run_cases({{{"zoom-fov", "--fixed", "1", "60", "1"}, line({x(h), x(v)})}});
    EXPECT_EQ(h, v);
}

TEST(ToolAngles, VectorsAndPanorama)
{
    // The vector's length does not matter: 0 0 5 points straight up like 0 0 1. In the panorama
    // the offset is rotated with the view, not added: the top right corner lies 45 right and 30
    // up, yet gives 49.36 and 15.09, not 55 and 10. The last row has no rotation: (900 / 3600 -
    // 0.5) * 360 = -90.
    run_cases({
        {{"to-vector", "0", "0"}, line({"1", "0", f(-4.371139e-08f)})},
        {{"to-vector", "0", "90"}, "0 0 1\n"},
        {{"to-vector", "45", "30"}, line({f(0.61237246f), f(0.61237246f), f(0.49999997f)})},
        {{"from-vector", "1", "0", "0"}, "0 0\n"},
        {{"from-vector", "0", "0", "5"}, "0 90\n"},
        {{"from-vector", "--", "-1", "0", "0"}, "180 0\n"},
        {{"from-vector", "1", "1", "1"}, line({"45", f(35.264389f)})},
        {{"panorama", "--pan", "10", "--tilt", "-20", "--hfov", "90", "--vfov", "60", "--size", "1920x1080",
          "1920", "0"},
         line({f(49.364689f), f(15.09395f)})},
        {{"panorama", "--pan", "10", "--tilt", "-20", "--hfov", "90", "--vfov", "60", "--size", "1920x1080",
          "960", "540"},
         line({"10", f(-20.000002f)})},
        {{"panorama", "--hfov", "360", "--vfov", "180", "--size", "3600x1800", "900", "450"}, "-90 45\n"},
    });
}

TEST(ToolAngles, ZeroVectorHasNoDirection)
{
    // A well-formed request without an answer exits with 1; malformed arguments exit with 2, as
    // BadValues checks.
    auto r = vantro_tool({"from-vector", "0", "0", "0"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("has no direction"), std::string::npos) << r.err;
    // In a batch the point's line reads error and the others go on.
    r = vantro_tool({"from-vector"}, "1 0 0\n0 0 0\n0 0 5\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "0 0\nerror\n0 90\n");
    EXPECT_NE(r.err.find("line 2: the vector (0, 0, 0) has no direction"), std::string::npos) << r.err;
}

TEST(ToolAngles, BadValues)
{
    // In order: a zero denominator, an aspect ratio that is no number, a value beyond the 16.16
    // range (which ends just below 32768), and a missing fourth angle.
    for (Args a : {Args{"zoom-fov", "2", "50", "16/0"}, Args{"zoom-fov", "2", "50", "wide"},
                   Args{"pan-delta", "--fixed", "40000", "0"}, Args{"great-circle", "1", "2", "3"}}) {
        auto r = vantro_tool(a);
        EXPECT_EQ(r.status, 2) << a[0];
        EXPECT_FALSE(r.err.empty());
    }
}

}  // namespace
