// Exit statuses and messages: output that cannot be written, results that are
// not finite, cameras that cannot exist, and messages that name what is
// wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>

#include "support/test_support.h"
#include "tool_test_support.h"

namespace {

using vantro::test::f;
using vantro::test::line;
using vantro::test::vantro_tool;
using vantro::test::vantro_tool_into;
using vantro::test::x;
using Args = std::vector<std::string>;

// Serves as the tool's --root and holds the observations that the calibrate row reads. It has to
// stand above every_command, because globals in one file are initialised in order and that table
// builds a path from it.
const std::string camera = vantro::test::scratch_dir() + "/status_camera";

// Makes the label printed with a failed check. Each word is followed by a space, so {"a", "b"}
// gives "a b " and the tool's error text can be appended directly.
std::string joined(const Args &a)
{
    std::string s;
    for (const auto &w : a)
        s += w + " ";
    return s;
}

// One invocation of every command that succeeds, on a copy of a camera's
// files; the words of the command first.
const std::vector<std::pair<std::string, Args>> every_command = {
    {"pixel-to-screen", {"--size", "1920x1080", "1", "2"}},
    {"screen-to-pixel", {"--size", "1920x1080", "0", "0"}},
    {"to-pixel", {"--hfov", "60", "--size", "1920x1080", "10", "5"}},
    {"to-screen", {"--hfov", "60", "--size", "1920x1080", "10", "5"}},
    {"to-ptz", {"--hfov", "60", "--size", "1920x1080", "10", "5"}},
    {"from-screen", {"--hfov", "60", "--size", "1920x1080", "0.5", "0"}},
    {"pan-delta", {"10", "20"}},
    {"wrap-pan", {"270"}},
    {"great-circle", {"0", "0", "90", "0"}},
    {"zoom-magnification", {"30", "60"}},
    {"zoom-fov", {"2", "60", "16/9"}},
    {"to-vector", {"10", "5"}},
    {"from-vector", {"1", "0", "0"}},
    {"panorama", {"--hfov", "360", "--vfov", "180", "--size", "3600x1800", "10", "5"}},
    {"misalignment show", {}},
    {"misalignment offset", {"5", "0"}},
    {"misalignment compensate", {"5", "10", "0"}},
    {"remote show", {"--channel", "2"}},
    {"remote set-center", {"4", "1", "2"}},
    {"remote lens-fov", {"--size", "1920x1080"}},
    {"remote to-ptz", {"--channel", "2", "--size", "1920x1080", "960", "540"}},
    {"remote zoom", {"--size", "1920x1080", "960", "540", "100"}},
    {"remote to-pixel", {"--channel", "2", "--size", "1920x1080", "12.5", "-3.25"}},
    {"ovra show", {}},
    {"ovra to-ptz", {"--size", "1920x1080", "960", "540"}},
    {"ovra to-pixel", {"--size", "1920x1080", "0", "-90"}},
    {"ovra save", {}},
    {"ovra backup", {}},
    {"ovra restore", {}},
    {"plot", {"--hfov", "60", "--size", "640x480"}},
    {"calibrate", {"--size", "1920x1080", "--steps", "36000,36000", camera + "/observations.csv"}},
    {"help", {"to-pixel"}},
};

// Turns a table row into an argument list: --root and the scratch camera first, then the command's
// words, then its own arguments. The name is split at blanks because a grouped command is two
// arguments, so {"misalignment offset", {"5", "0"}} becomes --root, the directory, misalignment,
// offset, 5, 0.
Args command_line(const std::pair<std::string, Args> &c)
{
    Args a = {"--root", camera};
    std::istringstream words(c.first);
    for (std::string w; words >> w;)
        a.push_back(w);
    a.insert(a.end(), c.second.begin(), c.second.end());
    return a;
}

class ToolStatus : public ::testing::Test {
  protected:
    // Rebuilds the camera before each test, so files changed by rows such as "remote set-center"
    // or "ovra save" cannot reach the next one. Channel 2 feeds the remote commands that name it,
    // and the [lens_fov] group stands in for the --hfov that the "remote zoom" row leaves out.
    void SetUp() override
    {
        vantro::test::remove_tree(camera);
        vantro::test::write_file(camera + "/etc/vantro/remoteptz.conf",
                                 "[channel_2]\ncenter_pan = 12.5\ncenter_tilt = -3.25\ncalibration_status = 7\n"
                                 "auto_calibrated = 1\n[lens_fov]\nvfov = 40\n");
        // The observations of the example in docs/calibration.md.
        const std::string doc = vantro::test::read_file(VANTRO_DOCS_DIR "/calibration.md");
        // The 7 is the length of the opening fence with its newline, so csv is the offset of the
        // first row. The search for the closing fence starts there, and the difference of the two
        // offsets is the length of the rows.
        const size_t csv = doc.find("```csv\n") + 7;
        vantro::test::write_file(camera + "/observations.csv", doc.substr(csv, doc.find("```\n", csv) - csv));
    }
    void TearDown() override { vantro::test::remove_tree(camera); }
};

// Keeps every_command complete: the tool lists its own commands, one to a line, and a name without
// a row here fails. A new command therefore needs a row, which also puts it through the
// failed-write test below.
TEST_F(ToolStatus, TheTableHoldsEveryCommand)
{
    auto r = vantro_tool({"help", "--commands"});
    std::istringstream in(r.out);
    for (std::string name; std::getline(in, name);) {
        // A group's bare name has no row, since the table holds only its subcommands, such as
        // "remote show".
        if (name == "misalignment" || name == "remote" || name == "ovra")
            continue;  // groups
        EXPECT_TRUE(std::any_of(every_command.begin(), every_command.end(),
                                [&](const auto &c) { return c.first == name; }))
            << name;
    }
}

TEST_F(ToolStatus, AFailedWriteToStandardOutputExitsOne)
{
    // Writes to /dev/full fail with ENOSPC. Taking the text from strerror keeps the expectation in
    // step with the C library's own wording.
    const std::string message = std::string("cannot write standard output: ") + std::strerror(ENOSPC);
    for (const auto &c : every_command) {
        // The same command runs first with ordinary output and must give 0. That shows the 1 which
        // follows comes from the failed write and not from bad arguments or a missing file. Both
        // runs use the same tree, so what a row changes there is seen by the rows after it.
        auto ok = vantro_tool(command_line(c));
        EXPECT_EQ(ok.status, 0) << c.first << ": " << ok.err;
        auto r = vantro_tool_into("/dev/full", command_line(c));
        EXPECT_EQ(r.status, 1) << c.first;
        EXPECT_NE(r.err.find(message), std::string::npos) << c.first << ": " << r.err;
    }
    std::string points;
    // Makes a long stream. A result line has at least 4 bytes, so 20000 points give 80000 bytes or
    // more, beyond a usual stdio buffer, and the write can fail in the middle of the run instead
    // of at the last flush. The remainder keeps X within 0 to 1919.
    for (int i = 0; i < 20000; ++i)
        points += std::to_string(i % 1920) + " 5\n";
    auto r = vantro_tool_into("/dev/full", {"pixel-to-screen", "--size", "1920x1080"}, points);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
    // Help and version texts are output as well, so losing them must also be reported.
    for (Args a : {Args{"--help"}, Args{"--version"}, Args{"to-pixel", "--help"}}) {
        r = vantro_tool_into("/dev/full", a);
        EXPECT_EQ(r.status, 1) << a[0];
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
    }
}

TEST_F(ToolStatus, AResultThatIsNotFiniteExitsOne)
{
    struct Case {
        Args args;
        std::string input, out;
    } cases[] = {
        {{"from-screen", "--hfov", "170", "--size", "1920x1080", "--model", "orthographic", "1", "1"}, "", "nan nan\n"},
        {{"from-screen", "--hfov", "120", "--vfov", "90", "--size", "1920x1080", "--model", "0", "1", "1"}, "",
         "nan nan\n"},
        {{"zoom-magnification", "0", "60"}, "", "inf\n"},
        {{"zoom-magnification", "--json", "0", "60"}, "", "{\"magnification\": null}\n"},
        {{"zoom-magnification"}, "30 60\n0 60\n30 60\n",
         line({f(vantro_get_zoom_magnification_f(30, 60))}) + "inf\n" + line({f(vantro_get_zoom_magnification_f(30, 60))})},
    };
    for (const auto &c : cases) {
        auto r = vantro_tool(c.args, c.input);
        EXPECT_EQ(r.status, 1) << joined(c.args);
        EXPECT_EQ(r.out, c.out) << joined(c.args);
        EXPECT_NE(r.err.find("the result is not a finite number"), std::string::npos) << r.err;
    }
    // In a batch the message also gives the input line, here the second, so the bad point can be
    // found.
    EXPECT_NE(vantro_tool({"zoom-magnification"}, "30 60\n0 60\n").err.find("line 2: the result"),
              std::string::npos);
}

TEST_F(ToolStatus, CamerasThatCannotExistAreRefused)
{
    const Args picture = {"--size", "1920x1080", "10", "5"};
    // Appends the picture size and the point 10 5 to a copy of the arguments, so a case below
    // lists only its command and camera flags.
    auto with = [&picture](Args a) {
        a.insert(a.end(), picture.begin(), picture.end());
        return a;
    };
    // The cases sit on both sides of each limit. For a rectilinear lens 180 is refused and
    // 179.99998 accepted; the largest float below 180 is 180 - 1/65536 = 179.9999847, which is
    // what 179.99998 rounds to. The equidistant and orthographic cases show that the 180 limit
    // belongs to the rectilinear model, while a field of view of 0 is refused for the panorama
    // too.
    struct Case {
        Args args;
        std::string message;  // "" when the camera exists
    } cases[] = {
        {{"to-pixel", "--hfov", "0"}, "--hfov 0: a field of view is above 0"},
        {{"to-pixel", "--hfov", "-1"}, "--hfov -1: a field of view is above 0"},
        {{"to-pixel", "--hfov", "0.0001"}, ""},
        {{"to-pixel", "--hfov", "60", "--vfov", "0"}, "--vfov 0: a field of view"},
        {{"to-pixel", "--hfov", "180", "--model", "rectilinear"}, "--hfov 180: a rectilinear lens"},
        {{"to-pixel", "--hfov", "179.99998", "--model", "rectilinear"}, ""},
        {{"to-pixel", "--hfov", "180"}, "--hfov 180: a rectilinear lens"},  // the default model here
        {{"to-pixel", "--hfov", "60", "--vfov", "180", "--model", "2"}, "--vfov 180: a rectilinear lens"},
        {{"to-pixel", "--hfov", "180", "--model", "equidistant"}, ""},
        {{"to-pixel", "--hfov", "200", "--model", "orthographic"}, ""},
        {{"to-pixel", "--fixed", "--hfov", "180"}, "--hfov 180: a rectilinear lens"},
        {{"to-screen", "--hfov", "0"}, "--hfov 0"},
        {{"to-ptz", "--hfov", "-5"}, "--hfov -5"},
        {{"to-ptz", "--fixed", "--relative", "--dewarp", "--hfov", "360"}, ""},
        {{"from-screen", "--hfov", "190"}, "--hfov 190: a rectilinear lens"},
        {{"panorama", "--hfov", "360", "--vfov", "180"}, ""},
        {{"panorama", "--hfov", "0", "--vfov", "180"}, "--hfov 0"},
        {{"remote", "zoom", "--hfov", "180", "--model", "2"}, "--hfov 180"},
    };
    for (const auto &c : cases) {
        Args args = with(c.args);
        // "remote zoom" takes three values, so the width has to follow the X and Y that with() has
        // just added.
        if (c.args[0] == "remote")
            args.push_back("100");  // X Y WIDTH
        auto r = vantro_tool(args);
        if (c.message.empty()) {
            EXPECT_EQ(r.status, 0) << joined(args) << r.err;
            continue;
        }
        // A refusal is a usage error: status 2, nothing on standard output, and a message that
        // names the flag which lifts the check.
        EXPECT_EQ(r.status, 2) << joined(args);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("--any-camera"), std::string::npos) << r.err;
        // --any-camera hands them to the library as they are.
        args.insert(args.begin() + (c.args[0] == "remote" ? 2 : 1), "--any-camera");
        // With the check lifted the status may be 0, or 1 for a result that is not finite, but no
        // longer 2, and something must be printed.
        auto any = vantro_tool(args);
        EXPECT_LE(any.status, 1) << joined(args) << any.err;
        EXPECT_FALSE(any.out.empty()) << joined(args);
    }
    // The library's own edge: no field of view gives the picture's centre.
    EXPECT_EQ(vantro_tool(with({"to-pixel", "--any-camera", "--hfov", "0"})).out, "960 540 0\n");
}

TEST_F(ToolStatus, MessagesNameWhatIsWrong)
{
    const Args cam = {"--hfov", "60", "--size", "1920x1080"};
    struct Case {
        Args args;
        std::string input, message;
    } cases[] = {
        // The first bad value of a line is named, in the order of the columns.
        {{"to-pixel", "--hfov", "60", "--size", "1920x1080"}, "x y\n", "line 1: PAN: 'x' is not a number"},
        {{"to-ptz", "--hfov", "60", "--size", "1920x1080"}, "a b\n", "line 1: X: 'a' is not an integer"},
        {{"to-screen", "--hfov", "60", "--size", "1920x1080"}, "1 b\n", "line 1: TILT: 'b'"},
        {{"from-screen", "--hfov", "60", "--size", "1920x1080"}, "a b\n", "line 1: SX: 'a'"},
        {{"great-circle"}, "a b c d\n", "line 1: PAN1: 'a'"},
        {{"great-circle", "--fixed"}, "0 b c d\n", "line 1: TILT1: 'b'"},
        {{"zoom-fov"}, "a b c\n", "line 1: MAG: 'a'"},
        {{"misalignment", "compensate"}, "a b c\n", "line 1: ZOOM: 'a'"},
        {{"remote", "zoom", "--hfov", "60", "--size", "1920x1080"}, "a b c\n", "line 1: X: 'a'"},
        {{"ovra", "to-pixel", "--size", "1920x1080"}, "a b\n", "line 1: PAN: 'a'"},
        // A file that is not there is named as such.
        {{"remote", "show", "--channel", "2"}, "", "remoteptz.conf does not exist"},
        {{"remote", "to-ptz", "--channel", "2", "--hfov", "60", "--size", "1920x1080", "1", "2"}, "",
         "remoteptz.conf does not exist"},
        {{"remote", "lens-fov", "--size", "1920x1080"}, "", "no lens field of view: " + camera},
    };
    // SetUp has already written a remoteptz.conf. The tree is emptied here, before the loop, or
    // the cases that expect a missing file would find one.
    vantro::test::remove_tree(camera);
    vantro::test::make_dirs(camera);
    for (const auto &c : cases) {
        Args a = {"--root", camera};
        a.insert(a.end(), c.args.begin(), c.args.end());
        auto r = vantro_tool(a, c.input);
        EXPECT_NE(r.status, 0) << joined(a);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << joined(a) << ": " << r.err;
    }

    // lens-fov takes no --hfov and does not ask for one; to-ptz does.
    vantro::test::write_file(camera + "/etc/vantro/remoteptz.conf", "[lens_fov]\nvfov = none\n");
    auto r = vantro_tool({"--root", camera, "remote", "lens-fov", "--size", "1920x1080"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no key vfov with a number in group lens_fov"), std::string::npos) << r.err;
    // The message must not advise --hfov, because this command rejects that flag, as the last
    // check of this test shows with status 2.
    EXPECT_EQ(r.err.find("--hfov"), std::string::npos) << r.err;
    // "remote zoom" can do without --hfov when the file has a usable lens field of view, as in
    // every_command. Here vfov is "none", so the flag is the way left and the message has to ask
    // for it.
    r = vantro_tool({"--root", camera, "remote", "zoom", "--size", "1920x1080", "1", "2", "3"});
    EXPECT_NE(r.err.find("give --hfov"), std::string::npos) << r.err;
    EXPECT_EQ(vantro_tool({"remote", "lens-fov", "--size", "1920x1080", "--hfov", "5"}).status, 2);
}

TEST_F(ToolStatus, CompensatorsTakeAllFiveValues)
{
    Args base = {"ovra", "show", "--pan-comp"};
    // One value, four, six, an empty one and one that is no number. Each must be refused with the
    // flag named, not filled up with defaults or cut short.
    for (const char *bad : {"1", "1,0,0.01,0.5", "1,0,0.01,0.5,0,0", "1,,0,0,0", "x,0,0,0,0"}) {
        Args a = base;
        a.push_back(bad);
        auto r = vantro_tool(a);
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_NE(r.err.find("--pan-comp"), std::string::npos) << r.err;
    }
    // Shows which value goes where: the first is the type and the other four are a, b, c and d in
    // that order.
    auto r = vantro_tool({"ovra", "show", "--json", "--y-comp", "2,0.5,-1,0.25,3"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"y_comp_type\": 2, \"y_comp_a\": 0.5, \"y_comp_b\": -1, \"y_comp_c\": 0.25, "
                         "\"y_comp_d\": 3"),
              std::string::npos)
        << r.out;
}

TEST_F(ToolStatus, TheEndsOfTheQ16RangeParse)
{
    // With no field of view the fixed inverse gives the camera's direction:
    // the pan and tilt as parsed.
    auto direction = [](const std::string &pan, const std::string &tilt) {
        return vantro_tool({"to-ptz", "--fixed", "--any-camera", "--hfov", "0", "--size", "2x2", "--pan", pan,
                            "--tilt", tilt, "1", "1"});
    };
    auto r = direction("32767.9999847412109375", "-32768");
    EXPECT_EQ(r.status, 0) << r.err;
    // A q16 value is a 32-bit integer counting steps of 1/65536, so the largest is
    // 2147483647/65536 = 32767.9999847412109375. The smallest is written as -2147483647 - 1
    // because 2147483648 does not fit an int.
    EXPECT_EQ(r.out, line({x(2147483647), x(-2147483647 - 1)}));
    // Within half a step of the ends, and beyond.
    EXPECT_EQ(direction("32767.99999237060546874", "-32768.00000762939453124").out,
              line({x(2147483647), x(-2147483647 - 1)}));
    // Half a step is 0.00000762939453125, so the first two strings lie exactly half a step beyond
    // the ends and are refused, while the ones above, smaller by one in the last digit, round to
    // the end. A double cannot hold that difference at this size, so the parser has to decide on
    // the decimal digits themselves.
    for (const char *beyond : {"32767.99999237060546875", "-32768.00000762939453125", "32768", "1e5"}) {
        r = direction(beyond, "0");
        EXPECT_EQ(r.status, 2) << beyond;
        EXPECT_NE(r.err.find("outside the q16 range"), std::string::npos) << r.err;
    }
    // The same in a batch: the input values go through the same parser.
    r = vantro_tool({"pan-delta", "--fixed"}, "32767.9999847412109375 32767.9999847412109375\n-32768 -32768\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, line({x(0)}) + line({x(0)}));
}

TEST_F(ToolStatus, ABatchExitsWithItsWorstStatusInEitherOrder)
{
    // A zero vector has no direction and alone gives status 1; a word that is not a number gives
    // 2. The batch must report 2 whichever comes first, so a later, milder error must not replace
    // the status. The good third line is still answered.
    for (std::string input : {"0 0 0\nx 0 0\n1 0 0\n", "x 0 0\n0 0 0\n1 0 0\n"}) {
        auto r = vantro_tool({"from-vector"}, input);
        EXPECT_EQ(r.status, 2) << input;
        EXPECT_EQ(r.out, "error\nerror\n0 0\n");
        EXPECT_NE(r.err.find("has no direction"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("X: 'x' is not a number"), std::string::npos) << r.err;
    }
    auto r = vantro_tool({"from-vector"}, "1 0 0\n0 0 0\n1 0 0\n");
    EXPECT_EQ(r.status, 1);
    r = vantro_tool({"zoom-magnification"}, "0 60\nx 60\n");
    EXPECT_EQ(r.status, 2);
}

TEST_F(ToolStatus, HelpSaysWhatTheLibraryDoes)
{
    auto r = vantro_tool({"help", "to-ptz"});
    EXPECT_NE(r.out.find("wrapped by one turn only"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("camera pan 720 gives 376"), std::string::npos) << r.out;
    r = vantro_tool({"to-ptz", "--pan", "720", "--hfov", "60", "--vfov", "40", "--size", "1920x1080", "--model", "2",
                     "1440", "270"});
    // Ties the help text to the real result. Pixel 1440 lies halfway to the right edge, so its
    // angle is atan(0.5 * tan 30) = 16.1 degrees. 720 + 16.1 = 736.1, and taking off one turn
    // leaves 376.1; a full wrap would give 16.1.
    EXPECT_EQ(r.out.substr(0, 4), "376.") << r.out;

    r = vantro_tool({"help", "screen-to-pixel"});
    EXPECT_NE(r.out.find("toward zero"), std::string::npos) << r.out;
    // -25.4 pixels plus one half, truncated toward zero: -24; -0.6 gives 0.
    EXPECT_EQ(vantro_tool({"screen-to-pixel", "--size", "100x100", "--", "-1.508", "0"}).out, "-24 50\n");
    // Rounding to the nearest integer would give -25 and -1 for these two points, so they tell the
    // two rules apart. The "--" ends the options, so the negative value is not taken for a flag.
    EXPECT_EQ(vantro_tool({"screen-to-pixel", "--size", "100x100", "--", "-1.012", "0"}).out, "0 50\n");
}

}  // namespace
