// Overview-lens commands on the library's known values, with the defaults and
// with a configuration file in the test root.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "support/test_support.h"
#include "tool_test_support.h"

namespace {

using vantro::test::f;
using vantro::test::line;
using vantro::test::vantro_tool;

using Args = std::vector<std::string>;

// Built during static initialisation, before main runs, so rooted() must work without any set-up
// by a test.
const std::string config = vantro::test::rooted("/etc/vantro/ovra.conf");

// Removes the configuration file on both sides of each test: before, so that one left by an
// interrupted run cannot change the defaults, and after, so that a file written by one test does
// not reach the next.
class ToolOvra : public ::testing::Test {
protected:
    void SetUp() override { vantro::test::remove_file(config); }
    void TearDown() override { vantro::test::remove_file(config); }
};

// Takes the first list by value and appends to that copy, so a shared base can be extended again
// and again.
Args with(Args a, const Args &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Appends each case's arguments to the base and compares the whole output, newline included. A
// case needs at least one argument, because the failure message reads the first and the last.
void run(const Args &base, const std::vector<std::pair<Args, std::string>> &cases)
{
    for (const auto &[point, out] : cases) {
        auto r = vantro_tool(with(base, point));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, out) << point[0] << " " << point.back();
    }
}

// The known values are given to a number of decimals; the printed floats
// must round to them, and be exactly what the library gives.
std::string rounded(const std::string &printed, int places)
{
    // stof stops at the first character that is no part of the number, so a newline left at the
    // end of the text does no harm; text without a number throws.
    char buf[64];
    // The printed text reads back as the float itself.
    std::snprintf(buf, sizeof buf, "%.*f", places, static_cast<double>(std::stof(printed)));
    return buf;
}

TEST_F(ToolOvra, PictureToPtzWithTheDefaults)
{
    // The angles are kept as text because their decimals set the precision of the comparison. With
    // a radius of 585 pixels for 99 degrees, one pixel is 0.16923077 degrees, and 540 pixels are
    // 91.384613; the axis at -90 turns that into an absolute tilt of 1.384613.
    struct Case {
        int x, y;
        const char *pan, *rel_tilt, *abs_tilt;  // null: not pinned
    } cases[] = {
        {960, 540, "0", "0", "-90"},
        {960, 0, "0", "91.384613", "1.384613"},
        {1500, 540, "90", nullptr, nullptr},
        {100, 540, "-90", nullptr, nullptr},
        {960, 1079, "180", nullptr, nullptr},
        {1500, 200, "57.804264", "107.98991", "17.989914"},
        {400, 900, "-122.73521", "112.66245", nullptr},
        {961, 540, "90", "0.16923077", nullptr},
        {960, 541, "180", "0.16923077", nullptr},
        {960, 539, "0", "0.16923077", nullptr},
    };
    // Two contexts are needed: this one holds the lens, the other the size of the picture. Both
    // are deleted after the loop.
    vantro_ovra_context *o = vantro_ovra_context_create();
    vantro_context *c = vantro_context_create_f();
    vantro_set_pic_dim(c, 1920, 1080);
    for (const auto &k : cases) {
        float pan, tilt, rel_pan, rel_tilt;
        // The library is asked for the same pixel directly, so the tool's text has to match its
        // floats digit for digit, beyond the rounded known values.
        vantro_ovra_to_ptz_f(o, c, &pan, &tilt, k.x, k.y);
        vantro_ovra_to_ptz_f_rel(o, c, &rel_pan, &rel_tilt, k.x, k.y);
        std::string px = std::to_string(k.x), py = std::to_string(k.y);
        auto abs = vantro_tool({"ovra", "to-ptz", "--size", "1920x1080", px, py});
        auto rel = vantro_tool({"ovra", "to-ptz", "--relative", "--size", "1920x1080", px, py});
        EXPECT_EQ(abs.out, line({f(pan), f(tilt)})) << px << " " << py;
        EXPECT_EQ(rel.out, line({f(rel_pan), f(rel_tilt)})) << px << " " << py;
        // Counts the digits after the point: 6 for "57.804264", 5 for "-122.73521" and 0 for "90".
        auto places = [](const char *d) {
            const char *dot = std::strchr(d, '.');
            return dot ? static_cast<int>(std::strlen(dot + 1)) : 0;
        };
        // The output is pan, a space, tilt and a newline; the pan is what stands before the space.
        std::string rel_pan_text = rel.out.substr(0, rel.out.find(' '));
        std::string rel_tilt_text = rel.out.substr(rel.out.find(' ') + 1);
        std::string abs_tilt_text = abs.out.substr(abs.out.find(' ') + 1);
        EXPECT_EQ(rounded(rel_pan_text, places(k.pan)), k.pan);
        // A null entry must be skipped, since places() would search through the null pointer.
        if (k.rel_tilt) {
            EXPECT_EQ(rounded(rel_tilt_text, places(k.rel_tilt)), k.rel_tilt);
        }
        if (k.abs_tilt) {
            EXPECT_EQ(rounded(abs_tilt_text, places(k.abs_tilt)), k.abs_tilt);
        }
    }
    vantro_context_delete(c);
    vantro_ovra_context_delete(o);

    auto r = vantro_tool({"ovra", "to-ptz", "--relative", "--size", "1920x1080", "--pan-comp", "1,0,0.01,0.5,0",
                          "--tilt-comp", "2,0,0,0,-1", "1500", "200"});
    // Without compensation this pixel gives 57.804264 and 107.98991. The pan gains 0.01 times
    // itself plus 0.5, about 1.07804, and the tilt loses 1.
    EXPECT_EQ(rounded(r.out.substr(0, r.out.find(' ')), 6), "58.882305") << r.out;
    EXPECT_EQ(rounded(r.out.substr(r.out.find(' ') + 1), 5), "106.98991") << r.out;
}

TEST_F(ToolOvra, PtzToPictureWithTheDefaults)
{
    // The "--" in some cases ends the flags, so that a following -90 can be nothing but a value.
    Args base = {"ovra", "to-pixel", "--size", "1920x1080"};
    // The axis is at tilt -90, so tilt -45 lies 45 degrees off it, or 45 / 99 * 585 = 265.9
    // pixels. At pan 45 that is 188 pixels right and 188 up, giving 1148 352; mirrored, it is 188
    // left, giving 772.
    run(base, {{{"0", "--", "-90"}, "960 540\n"},
               {{"90", "1.3846154"}, "1500 540\n"},
               {{"--", "-90", "1.3846154"}, "420 540\n"},
               {{"180", "0"}, "960 1072\n"},
               {{"45", "--", "-45"}, "1148 352\n"},
               {{"0", "--", "-89"}, "960 534\n"},
               {{"--lens-rotation", "90", "0", "--", "-45"}, "1226 540\n"},
               {{"--mirror", "1", "45", "--", "-45"}, "772 352\n"}});
}

TEST_F(ToolOvra, ParametersFromTheFileAndTheFlags)
{
    auto r = vantro_tool({"ovra", "show"});
    EXPECT_EQ(r.status, 0) << r.err;
    // One "key value" line per parameter, the keys as in JSON.
    std::string want = "center_x 0.5\ncenter_y 0.5\nradius_x 0.3046875\nradius_y " + f(0.5416667f) +
                       "\nfield_angle 99\naxis_pan 0\naxis_tilt -90\nrotation 0\nmirror 0\n";
    // Adds twenty lines, from pan_comp_type to y_comp_d, in the order in which the tool must print
    // them.
    for (const char *c : {"pan_comp", "tilt_comp", "x_comp", "y_comp"})
        for (const char *k : {"_type", "_a", "_b", "_c", "_d"})
            want += std::string(c) + k + " 0\n";
    // Comparing the whole text also catches an extra line or a changed order.
    EXPECT_EQ(r.out, want);
    EXPECT_NE(vantro_tool({"help", "ovra", "show"}).out.find("--json prints them as one object"), std::string::npos);
    // Sets two values and leaves the rest at their defaults. The key ovra_center_tilt of the file
    // appears as axis_tilt in the output.
    vantro::test::write_file(config, "[common]\novra_center_tilt = -45\n[lens_charac]\nfield_angle = 90\n");
    r = vantro_tool({"ovra", "show", "--json"});
    EXPECT_NE(r.out.find("\"field_angle\": 90, \"axis_pan\": 0, \"axis_tilt\": -45,"), std::string::npos) << r.out;
    // With --defaults the file is still there but must have no effect.
    r = vantro_tool({"ovra", "show", "--defaults", "--json"});
    EXPECT_NE(r.out.find("\"field_angle\": 99, \"axis_pan\": 0, \"axis_tilt\": -90,"), std::string::npos) << r.out;
    // Flags are laid over the file: axis_pan comes from the flag while axis_tilt stays at the
    // file's -45. The five numbers of --x-comp are the type and then a to d.
    r = vantro_tool({"ovra", "show", "--axis-pan", "30", "--center-x", "0.25", "--x-comp", "2,1,2,3,4"});
    EXPECT_EQ(r.out.substr(0, 14), "center_x 0.25\n");
    EXPECT_NE(r.out.find("\naxis_pan 30\naxis_tilt -45\nrotation 0\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nx_comp_type 2\nx_comp_a 1\nx_comp_b 2\nx_comp_c 3\nx_comp_d 4\n"), std::string::npos)
        << r.out;
    // The file's axis tilt moves every absolute tilt.
    r = vantro_tool({"ovra", "to-ptz", "--size", "1920x1080", "960", "540"});
    // The centre pixel looks along the axis, so its tilt is the axis tilt itself.
    EXPECT_EQ(r.out, "0 -45\n");
}

// A file the reader cannot load is named with the reason.
TEST_F(ToolOvra, AnUnreadableFileSaysWhy)
{
    // Puts a directory where the file should be. Reading it fails even for root, whom file
    // permissions would not stop.
    vantro::test::make_dirs(config);
    auto r = vantro_tool({"ovra", "show"});
    // Taken away before the checks, and as a tree, because it is a directory.
    vantro::test::remove_tree(config);
    // A configuration that cannot be loaded gives status 1, whereas wrong arguments give 2.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("vantro ovra show: cannot load " + config + ": Is a directory\n"), std::string::npos)
        << r.err;
}

// A pixel outside the lens circle is flagged as to-pixel flags a direction
// behind the camera: always in JSON, with --where in the text. The default
// circle of 1920x1080 has its centre at (960, 540) and a radius of 585.
TEST_F(ToolOvra, PixelsOutsideTheLensCircle)
{
    const Args base = {"ovra", "to-ptz", "--size", "1920x1080"};
    // The cases sit on both sides of the edge: 960 + 585 = 1545 is still inside and 1546 is not,
    // and likewise 375 and 374 on the left and -45 and -46 above the picture. The circle itself
    // counts as inside.
    struct Case {
        int x, y;
        bool inside;
    } cases[] = {{960, 540, true}, {1545, 540, true}, {1546, 540, false}, {375, 540, true},
                 {374, 540, false}, {960, -45, true}, {960, -46, false}, {0, 0, false}};
    for (const Case &c : cases) {
        const Args point = {std::to_string(c.x), std::to_string(c.y)};
        // The first of the two flags asks for absolute angles and the second for relative ones;
        // the verdict must be the same for both.
        for (const char *relative : {"--defaults", "--relative"}) {
            auto plain = vantro_tool(with(with(base, {relative}), point));
            auto r = vantro_tool(with(with(base, {relative, "--where"}), point));
            EXPECT_EQ(r.status, 0) << r.err;
            // The word is added to the same line, so the plain output is compared without its
            // newline. The sign of a correct result is that the angles do not change with --where.
            EXPECT_EQ(r.out, plain.out.substr(0, plain.out.size() - 1) + (c.inside ? " inside\n" : " outside\n"))
                << c.x << "," << c.y;
            r = vantro_tool(with(with(base, {relative, "--json"}), point));
            EXPECT_NE(r.out.find(c.inside ? "\"inside\": true}" : "\"inside\": false}"), std::string::npos)
                << r.out;
        }
    }
}

TEST_F(ToolOvra, BadArguments)
{
    // In turn: no subcommand, no --size, a mirror value out of range, a letter among the numbers,
    // six numbers where five are the limit, and a word for an angle.
    for (Args a : {Args{"ovra"}, Args{"ovra", "to-ptz", "1", "2"},
                   Args{"ovra", "to-pixel", "--size", "1920x1080", "--mirror", "2", "1", "2"},
                   Args{"ovra", "to-pixel", "--size", "1920x1080", "--pan-comp", "1,a", "1", "2"},
                   Args{"ovra", "to-pixel", "--size", "1920x1080", "--pan-comp", "1,2,3,4,5,6", "1", "2"},
                   Args{"ovra", "show", "--field-angle", "wide"}}) {
        auto r = vantro_tool(a);
        EXPECT_EQ(r.status, 2) << a.back();
        // Nothing may reach the standard output on an error, so a caller reading it gets no half
        // result.
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(r.err.empty());
    }
}

}  // namespace
