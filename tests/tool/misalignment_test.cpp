// Misalignment commands on a calibration file in the test root.
#include <gtest/gtest.h>

#include "support/test_support.h"
#include "tool_test_support.h"

namespace {

using vantro::test::f;
using vantro::test::line;
using vantro::test::vantro_tool;
using vantro::test::x;

// Runs the misalignment commands against a calibration file that each test writes, or leaves out,
// at this one path. The commands carry no --root, so the path has to lie in the root that the tool
// is run with. The file gives offsets in motor steps for a few zooms; the tests follow them
// through interpolation, conversion to degrees and the fading at steep downward tilt, in both the
// float and the fixed form.
const std::string calibration = vantro::test::rooted("/var/run/ptz/mo_data_file");

// Table (1, -10, 5), (10, -12, 4), (30, -15, 0) in motor steps; 720 pan and
// 360 tilt steps per turn.
const char example[] =
    "[ptzcal]\n"
    "PTZCAL_MECH_OFFSET = -12,6\n"
    "PTZCAL_OPT_OFFSET = 1,4,-2;10,6,-1;30,9,3\n"
    "PAN_ROTATION_STEPS = 720\n"
    "TILT_ROTATION_STEPS = 360\n";

// Offsets of 1 degree pan and 1 degree tilt at every zoom.
const char one_degree[] =
    "PTZCAL_MECH_OFFSET = 0,0\n"
    "PTZCAL_OPT_OFFSET = 1,-2,-1;100,-2,-1\n"
    "PAN_ROTATION_STEPS = 720\n"
    "TILT_ROTATION_STEPS = 360\n";

class ToolMisalignment : public ::testing::Test {
protected:
    // By name: under qemu-arm directories of the test root cannot be listed.
    void SetUp() override { vantro::test::remove_file(calibration); }
    // The tests share one path, so a file left behind would reach later tests that expect no
    // calibration.
    void TearDown() override { vantro::test::remove_file(calibration); }
};

TEST_F(ToolMisalignment, OffsetsOfTheExampleTable)
{
    vantro::test::write_file(calibration, example);
    // Zoom 5.5 is halfway between 1 and 10: pan (-10 - 12) / 2 = -11 steps of 360 / 720 degree
    // give -5.5, and tilt 4.5 steps of 1 degree give 4.5. Beyond the last zoom its row is held.
    // Downwards the offset fades: tilt -80 leaves a third and -75 two thirds, on a line from
    // nothing at -85 to the full value at -70. Tilt 80 has no such fade. The fixed form is pinned
    // apart because its own rounding differs: 4.5 / 3 gives 98303, not 98304.
    struct Case {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"5.5", "0"}, "-5.5 4.5\n"},
        {{"--fixed", "5.5", "0"}, line({x(-360448), x(294912)})},
        {{"1", "0"}, "-5 5\n"},
        {{"20", "0"}, "-6.75 2\n"},
        {{"40", "0"}, "-7.5 0\n"},
        {{"5.5", "--", "-90"}, "0 0\n"},
        {{"5.5", "--", "-80"}, line({f(-1.8333334f), "1.5"})},
        {{"--fixed", "5.5", "--", "-80"}, line({x(-120147), x(98303)})},
        {{"--fixed", "5.5", "--", "-75"}, line({x(-240300), x(196610)})},
        {{"5.5", "80"}, "-5.5 4.5\n"},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args = {"misalignment", "offset"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto r = vantro_tool(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out) << c.args[0] << " " << c.args[1];
        EXPECT_EQ(r.err, "");
    }
}

TEST_F(ToolMisalignment, CompensationBothWaysAndBothForms)
{
    vantro::test::write_file(calibration, one_degree);
    struct Case {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"50", "30", "45"}, line({f(31.438723f), f(45.991127f)})},
        {{"--undo", "50", "30", "45"}, line({f(28.610397f), f(43.991428f)})},
        {{"--fixed", "50", "30", "45"}, line({x(2060368), x(3014075)})},
        {{"--fixed", "--undo", "50", "30", "45"}, line({x(1875011), x(2883022)})},
        {{"50", "10", "0.3"}, line({"11", f(1.3f)})},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args = {"misalignment", "compensate"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto r = vantro_tool(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out) << c.args[0];
    }
}

TEST_F(ToolMisalignment, ShowPrintsTheLoadedTable)
{
    vantro::test::write_file(calibration, example);
    auto r = vantro_tool({"misalignment", "show"});
    EXPECT_EQ(r.status, 0);
    // The table rows are in motor steps, not degrees, and equal half the mechanical offset minus
    // the optical one: pan -12 / 2 - 4 = -10 and tilt 6 / 2 + 2 = 5.
    EXPECT_EQ(r.out, "status loaded\nfile " + calibration +
                         "\npan_rotation_steps 720\ntilt_rotation_steps 360\nmech_offset -12,6\n"
                         "opt_offset 1,4,-2;10,6,-1;30,9,3\n1 -10 5\n10 -12 4\n30 -15 0\n");
    // With --fixed each row also carries the zoom in steps of 1/65536, so zoom 10 gives 655360.
    r = vantro_tool({"misalignment", "show", "--fixed", "--json"});
    EXPECT_EQ(r.out, "{\"status\": \"loaded\", \"file\": \"" + calibration +
                         "\", \"pan_rotation_steps\": 720, \"tilt_rotation_steps\": 360, "
                         "\"mech_offset\": \"-12,6\", \"opt_offset\": \"1,4,-2;10,6,-1;30,9,3\", \"table\": "
                         "[{\"zoom\": 1, \"zoom_raw\": 65536, \"pan_offset\": -10, \"tilt_offset\": 5}, "
                         "{\"zoom\": 10, \"zoom_raw\": 655360, \"pan_offset\": -12, \"tilt_offset\": 4}, "
                         "{\"zoom\": 30, \"zoom_raw\": 1966080, \"pan_offset\": -15, \"tilt_offset\": 0}]}\n");
}

TEST_F(ToolMisalignment, WithoutCalibrationOffsetsAreZeroWithANote)
{
    auto r = vantro_tool({"misalignment", "offset"}, "5.5 0\n10 -80\n");
    // A missing calibration is no failure: the offsets are zero, the status is 0 and a note goes
    // to the error stream.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "0 0\n0 0\n");
    EXPECT_NE(r.err.find("no misalignment calibration"), std::string::npos) << r.err;
    r = vantro_tool({"misalignment", "compensate", "5", "200", "10"});
    // With no offset the angles pass through untouched; pan 200 is not wrapped to -160.
    EXPECT_EQ(r.out, "200 10\n");
    r = vantro_tool({"misalignment", "show"});
    EXPECT_EQ(r.out.substr(0, 15), "status missing\n");
}

TEST_F(ToolMisalignment, BadArguments)
{
    // In the last case zoom 40000 is a valid number but exceeds the fixed-point limit of just
    // under 32768.
    for (std::vector<std::string> a : {std::vector<std::string>{"misalignment"},
                                       {"misalignment", "offset", "x", "0"},
                                       {"misalignment", "compensate", "1", "2"},
                                       {"misalignment", "offset", "--fixed", "40000", "0"}}) {
        auto r = vantro_tool(a);
        EXPECT_EQ(r.status, 2) << a.back();
        EXPECT_FALSE(r.err.empty());
    }
}

}  // namespace
