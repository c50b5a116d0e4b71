// Streams of points in the manner of cct: input files and standard input,
// output line N for input line N, carried columns, -c, -s, CSV, -d, the
// where of a pixel, and the camera from a file.
#include <gtest/gtest.h>

#include <cmath>

#include "support/test_support.h"
#include "tool_test_support.h"

namespace {

using vantro::test::f;
using vantro::test::line;
using vantro::test::vantro_tool;
using vantro::test::x;
using Args = std::vector<std::string>;

// Scratch directory of these tests, apart from the one in status_test.cpp. It is emptied before
// and after each test, so input files of one test are not there for the next.
const std::string dir = vantro::test::scratch_dir() + "/streams";

// Returns a longer copy and leaves the argument as it was, so shared lists such as camera can be
// extended again and again. The additions go at the end, after the command and its flags.
Args with(Args a, const Args &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The known pixels of the camera pan 0, tilt 0, fovs 60 x 40, 1920x1080,
// rectilinear.
const Args camera = {"to-pixel", "--hfov", "60", "--vfov", "40", "--size", "1920x1080", "--model", "rectilinear"};
// The pixel can be checked by hand: x = 960 + 960 * tan 10 / tan 30 = 1253.2, and y = 540 - 540 *
// (tan 5 / cos 10) / tan 20 = 408.2. The third value is the angle from the axis, acos(cos 10 * cos
// 5) = 11.169 degrees.
const std::string p10_5 = "1253 408 " + f(11.168954f);  // direction (10, 5)
const std::string p0_0 = "960 540 0";                    // direction (0, 0)

class ToolStream : public ::testing::Test {
  protected:
    void SetUp() override
    {
        vantro::test::remove_tree(dir);
        vantro::test::make_dirs(dir);
    }
    void TearDown() override { vantro::test::remove_tree(dir); }

    // Writes a file into the scratch directory and returns its full path, ready to be passed as an
    // argument. An existing name is used again by the bad.conf loop further down, which depends on
    // the new text replacing the old.
    static std::string file(const std::string &name, const std::string &text)
    {
        vantro::test::write_file(dir + "/" + name, text);
        return dir + "/" + name;
    }
};

TEST_F(ToolStream, InputFilesAndStandardInputInOrder)
{
    const std::string a = file("a.txt", "10 5\n"), b = file("b.txt", "0 0\nzero 0\n");
    // "-" puts standard input between the two files, so the five results come as one from a.txt,
    // two from standard input and two from b.txt. A bad line does not stop the stream; it turns
    // into "error" and sets the status.
    auto r = vantro_tool(with(camera, {a, "-", b}), "10 5\n0 0\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, p10_5 + "\n" + p10_5 + "\n" + p0_0 + "\n" + p0_0 + "\nerror\n");
    EXPECT_NE(r.err.find("vantro to-pixel: " + b + ": line 2: PAN: 'zero' is not a number"), std::string::npos)
        << r.err;
    // A file that cannot be read is named.
    r = vantro_tool(with(camera, {a, dir}));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cannot read " + dir), std::string::npos) << r.err;
}

// Values that all read as numbers of their inputs are one point, whatever
// files the directory holds; anything else names files.
TEST_F(ToolStream, NumbersAreAPointAndOtherValuesFiles)
{
    // These files have names that look like numbers, so a result shows which reading the tool
    // chose. "10" and "5" together are a point although both files exist.
    file("10", "10 5\n");
    file("5", "hello\n");
    file("nan", "0 0\n");
    file("1.5", "0 0\n");
    // The spelling decides, not the directory. "./10" is no number, so it names a file, and so
    // does "nan". With "10" and "./5" one value is no number, so both are files, and the "hello"
    // in the second gives the error line. Three numbers are still a point, only one with too many
    // values, hence no output.
    struct Case {
        Args args;
        int status;
        std::string out;
    } cases[] = {
        {with(camera, {"10", "5"}), 0, p10_5 + "\n"},
        {with(camera, {"+10", "5e0"}), 0, p10_5 + "\n"},
        {with(camera, {"./10"}), 0, p10_5 + "\n"},
        {with(camera, {"nan"}), 0, p0_0 + "\n"},
        {with(camera, {"10", "5", "1"}), 2, ""},
        {with(camera, {"10", "./5"}), 2, p10_5 + "\nerror\n"},
        // Pixels are integers: 1.5 is a file there.
        {{"pixel-to-screen", "--size", "1920x1080", "1.5"}, 0, "-1 1\n"},
        {{"pixel-to-screen", "--size", "1920x1080", "960", "540"}, 0, "0 0\n"},
    };
    for (const auto &c : cases) {
        // Runs in the scratch directory, since bare names such as "10" would otherwise not lead to
        // the files made above.
        auto r = vantro::test::vantro_tool_in(dir, c.args);
        EXPECT_EQ(r.status, c.status) << line(c.args) << r.err;
        EXPECT_EQ(r.out, c.out) << line(c.args);
    }
    auto r = vantro::test::vantro_tool_in(dir, with(camera, {"10", "5", "1"}));
    EXPECT_NE(r.err.find("expects 2 values (PAN TILT), got 3"), std::string::npos) << r.err;
    // A missing file is named, with what its values would give as a point.
    r = vantro::test::vantro_tool_in(dir, with(camera, {"10", "five"}));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cannot read five: "), std::string::npos) << r.err;
    // "five" could be a mistyped angle as well as a file name, so the message explains both
    // readings.
    EXPECT_NE(r.err.find("as a point: TILT: 'five' is not a number"), std::string::npos) << r.err;
    // The rule is stated where the conventions are.
    EXPECT_NE(vantro_tool({"help", "conventions"}).out.find("a file named\n    10 is given as ./10"),
              std::string::npos);
    EXPECT_NE(vantro::test::read_file(VANTRO_TOOL_SOURCE_DIR "/vantro.1").find(".Pa ./10 ."), std::string::npos);
}

TEST_F(ToolStream, EveryInputLineHasItsOutputLine)
{
    // Nine input lines must give nine output lines, whether they hold a point, a comment or
    // nothing. Blanks, a tab and single commas all separate values, and the carriage return of the
    // last line must not become part of its 5.
    const std::string input = "# pan tilt name\n"
                              "10 5 north-east\n"
                              "\n"
                              "   # an indented comment\n"
                              "0 0 centre extra  # the camera's axis\n"
                              "10,5\n"
                              "0 , 0,here\n"
                              "0 x\n"
                              "10\t5\r\n";
    auto r = vantro_tool(camera, input);
    EXPECT_EQ(r.status, 2);
    // Comment lines and the blank one come back as they were, indentation included. Columns beyond
    // the two values follow the result, joined by single spaces, and a comment after a point is
    // carried too. The "0 x" line has no further column, so its output is "error" alone.
    EXPECT_EQ(r.out, "# pan tilt name\n" + p10_5 + " north-east\n\n   # an indented comment\n" + p0_0 +
                         " centre extra # the camera's axis\n" + p10_5 + "\n" + p0_0 + " here\nerror\n" + p10_5 +
                         "\n");
    // In JSON a comment line and a blank line also become objects, so output line N still belongs
    // to input line N. An error object keeps the columns that were not values.
    r = vantro_tool(with(camera, {"--json"}), "# c\n\n0 0 a b # note\n0 x a\n");
    EXPECT_EQ(r.out, "{\"comment\": \"# c\"}\n{\"comment\": \"\"}\n"
                     "{\"x\": 960, \"y\": 540, \"off_axis\": 0, \"inside\": true, \"behind\": false, "
                     "\"columns\": [\"a\", \"b\"], \"comment\": \"# note\"}\n"
                     "{\"error\": \"TILT: 'x' is not a number\", \"columns\": [\"a\"]}\n");
}

TEST_F(ToolStream, ColumnsAndSkippedLines)
{
    const std::string input = "name tilt pan\nheader two\na 5 10\nb 0 0\nc 5\n";
    // "3,2" takes PAN from column 3 and TILT from column 2, so "a 5 10" is the direction (10, 5)
    // and the unused "a" follows the result. The two skipped lines are copied through and still
    // count, which makes the short line number 5. Its 5 stands in a column that -c uses, so only
    // "c" is carried.
    auto r = vantro_tool(with(camera, {"-c", "3,2", "-s", "2"}), input);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "name tilt pan\nheader two\n" + p10_5 + " a\n" + p0_0 + " b\nerror c\n");
    EXPECT_NE(r.err.find("line 5: has 2 columns; -c takes column 3"), std::string::npos) << r.err;
    // -s counts the lines of each input anew.
    const std::string one = file("one.txt", "skip\n0 0\n"), two = file("two.txt", "skip\n10 5\n");
    // Were the skipped lines counted over the whole stream, "skip" in the second file would be
    // read as a point and give an error.
    EXPECT_EQ(vantro_tool(with(camera, {"-s", "1", one, two})).out, "skip\n" + p0_0 + "\nskip\n" + p10_5 + "\n");
    // One column too few, one too many, column 0 although counting starts at 1, names without a
    // CSV header, and a negative skip. These are mistakes in the command line, so nothing is
    // printed even though the input line is good.
    for (Args bad : {Args{"-c", "1"}, Args{"-c", "1,2,3"}, Args{"-c", "0,1"}, Args{"-c", "a,b"}, Args{"-s", "-1"}}) {
        r = vantro_tool(with(camera, bad), "0 0\n");
        EXPECT_EQ(r.status, 2) << bad[1];
        EXPECT_EQ(r.out, "") << bad[1];
    }
}

// A line whose values do not split keeps the columns it does not use, as a
// line with too few values does.
TEST_F(ToolStream, LinesThatDoNotSplitKeepTheirColumns)
{
    // The first line fails on its empty value, the second for want of a third column. Both keep
    // their label, so a failed point can still be matched to its source.
    auto r = vantro_tool(with(camera, {"-c", "2,3"}), "p9 100,,200\np8 100\np7 10 5\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "error p9\nerror p8\n" + p10_5 + " p7\n");
    r = vantro_tool(with(camera, {"-c", "2,3", "--json"}), "p9 100,,200 # note\n");
    EXPECT_EQ(r.out, "{\"error\": \"an empty value before a comma\", \"columns\": [\"p9\"], \"comment\": \"# note\"}\n");
    // The quote before 10 is never closed, so the row does not split, yet the id in front of it
    // survives. The error row is filled with two empty fields to stay as wide as the three result
    // columns.
    r = vantro_tool(with(camera, {"--csv", "-c", "pan,tilt"}), "id,pan,tilt\nq1,\"10,5\n");
    EXPECT_EQ(r.out, "x,y,off_axis,id\nerror,,,q1\n");
}

TEST_F(ToolStream, ByteOrderMarkAndEmptyValues)
{
    // The three bytes of a UTF-8 byte-order mark. At the start of an input they are dropped, even
    // before a comment, where they would otherwise be copied to the output. On a later line they
    // are part of the value, which then is no number.
    const std::string bom = "\xEF\xBB\xBF";
    EXPECT_EQ(vantro_tool(camera, bom + "10 5\n").out, p10_5 + "\n");
    const std::string marked = file("marked.txt", bom + "# from a spreadsheet\n0 0\n");
    EXPECT_EQ(vantro_tool(with(camera, {marked})).out, "# from a spreadsheet\n" + p0_0 + "\n");
    // A byte-order mark counts only at the start.
    EXPECT_EQ(vantro_tool(camera, "0 0\n" + bom + "0 0\n").out, p0_0 + "\nerror\n");
    // Blanks around one comma are fine, but two commas with nothing or only a blank between them
    // leave a value out. Taking 5 as the second value of "10,,5" would hide the gap, so the line
    // is refused.
    struct Case {
        std::string line, message;
    } cases[] = {
        {"10,,5", "an empty value before a comma"},
        {",10,5", "an empty value before a comma"},
        {"10,5,", "an empty value after the last comma"},
        {"10, ,5", "an empty value before a comma"},
    };
    for (const auto &c : cases) {
        auto r = vantro_tool(camera, c.line + "\n");
        EXPECT_EQ(r.status, 2) << c.line;
        EXPECT_EQ(r.out, "error\n") << c.line;
        EXPECT_NE(r.err.find("line 1: " + c.message), std::string::npos) << r.err;
    }
}

TEST_F(ToolStream, CsvWithAHeaderRow)
{
    const std::string input = "# exported\n"
                              "id,tilt,pan,note\n"
                              "a,5,10,\"north, east\"\n"
                              "\"b \"\"q\"\"\",0,0,\n"
                              "c,,0,x\n";
    // -c finds the columns by name, so tilt may stand before pan. Carried fields are quoted again
    // where they need it: the comma in "north, east" and the doubled quotes around q survive the
    // trip, and the empty note stays an empty field.
    auto r = vantro_tool(with(camera, {"--csv", "-c", "pan,tilt"}), input);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "# exported\n"
                     "x,y,off_axis,id,note\n"
                     "1253,408," + f(11.168954f) + ",a,\"north, east\"\n"
                     "960,540,0,\"b \"\"q\"\"\",\n"
                     "error,,,c,x\n");
    EXPECT_NE(r.err.find("line 5: TILT: '' is not a number"), std::string::npos) << r.err;
    // Columns by number; q16 results are two columns, name and name_raw.
    r = vantro_tool({"pan-delta", "--fixed", "--csv", "-c", "2,3"}, "name,a,b\nfirst,10,20.5\n");
    // 20.5 - 10 = 10.5, and 10.5 * 65536 = 688128 is the raw value beside it.
    EXPECT_EQ(r.out, "delta,delta_raw,name\n10.5,688128,first\n");
    // Read as CSV, written as JSON.
    r = vantro_tool({"pan-delta", "--csv", "--json"}, "a,b,c\n10,20,z\n");
    // Written as JSON there is no header row to extend, so the input's header comes out as a
    // comment and the carried column has no name.
    EXPECT_EQ(r.out, "{\"comment\": \"a,b,c\"}\n{\"delta\": 10, \"columns\": [\"z\"]}\n");
    // One point from the arguments.
    EXPECT_EQ(vantro_tool({"pan-delta", "--csv", "10", "20"}).out, "delta\n10\n");
    r = vantro_tool(with(camera, {"--csv", "-c", "pan,elevation"}), "pan,tilt\n1,2\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("-c: the header has no column 'elevation'"), std::string::npos) << r.err;
}

// The CSV header names the command's result columns whatever the rows give,
// and a header that names the values chooses their columns.
TEST_F(ToolStream, CsvHeaderNamesComeFromTheCommand)
{
    const Args pixels = {"pixel-to-screen", "--size", "1920x1080", "--csv"};
    // Names are matched without regard to case and in any order, so "ID,Y,X" gives the same point
    // as "id,x,y". When none of the names is a value's, as in "a,b", the columns are taken by
    // position. A header without rows still yields the result header, and an error row does not
    // change it.
    struct Case {
        std::string input;
        int status;
        std::string out;
    } cases[] = {
        {"id,x,y\np1,0,1080\n", 0, "sx,sy,id\n-1,-1,p1\n"},
        {"ID,Y,X\np1,1080,0\n", 0, "sx,sy,ID\n-1,-1,p1\n"},
        {"id,x,y\n", 0, "sx,sy,id\n"},
        {"id,x,y\np1,a,2\n", 2, "sx,sy,id\nerror,,p1\n"},
        {"a,b\n0,1080\n", 0, "sx,sy\n-1,-1\n"},
    };
    for (const auto &c : cases) {
        auto r = vantro_tool(pixels, c.input);
        EXPECT_EQ(r.status, c.status) << c.input << r.err;
        EXPECT_EQ(r.out, c.out) << c.input;
    }
    // q16 and flag-dependent names too, from a header alone.
    EXPECT_EQ(vantro_tool({"pan-delta", "--fixed", "--csv"}, "name,a,b\n").out, "delta,delta_raw,name\n");
    EXPECT_EQ(vantro_tool(with(camera, {"--csv", "--where", "--fixed"}), "pan,tilt\n").out,
              "x,y,off_axis,off_axis_raw,where\n");
    EXPECT_EQ(vantro_tool({"to-ptz", "--hfov", "60", "--size", "1920x1080", "--relative", "--csv"}, "x,y\n").out,
              "dpan,dtilt\n");
    // Headers and -c lists that could be read in two ways are refused instead of guessed at. One
    // value name without the other, the same name twice, or one column for both values would each
    // give a plausible but wrong point. In "x,2" a name and a number meet in the same column.
    struct Refused {
        Args args;
        std::string input, message;
    } refused[] = {
        {pixels, "x,id,x2\n1,p,2\n", "the header names some of the values (X Y) but not Y"},
        {pixels, "x,y,X\n1,2,3\n", "the header has two columns named X (columns 1 and 3)"},
        {with(pixels, {"-c", "2,2"}), "id,x,y\n", "-c: column 2 is given for both X and Y"},
        {with(pixels, {"-c", "x,2"}), "id,x,y\n", "-c: column 2 is given for both X and Y"},
        {{"pixel-to-screen", "--size", "1920x1080", "-c", "2,2"}, "1 2\n", "-c: column 2 is given for both"},
        {{"pixel-to-screen", "--size", "1920x1080", "-c", "2"}, "1 2\n", "-c: 2 names 1 column, the command"},
    };
    for (const auto &c : refused) {
        auto r = vantro_tool(c.args, c.input);
        EXPECT_EQ(r.status, 2) << c.input;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

// Every result header a command gives for a row it gives for a header alone.
TEST_F(ToolStream, HeadersOfAllPointCommands)
{
    const Args fov = {"--hfov", "60", "--size", "1920x1080"};
    const Args commands[] = {
        with({"to-pixel"}, fov),    with({"to-screen"}, fov), with({"to-ptz"}, fov), with({"from-screen"}, fov),
        {"pixel-to-screen", "--size", "1920x1080"}, {"screen-to-pixel", "--size", "1920x1080"},
        {"pan-delta"}, {"wrap-pan"}, {"great-circle"}, {"zoom-magnification"}, {"zoom-fov"}, {"to-vector"},
        {"from-vector"}, with({"panorama"}, fov), {"misalignment", "offset"}, {"misalignment", "compensate"},
        {"ovra", "to-ptz", "--size", "1920x1080"}, {"ovra", "to-pixel", "--size", "1920x1080"},
        {"remote", "zoom", "--hfov", "60", "--size", "1920x1080"},
    };
    // Runs each command twice in CSV, once with the header alone and once with a row after it, and
    // compares the first output line. The header must therefore be known before a result exists.
    for (const Args &c : commands) {
        for (const char *fixed : {"", "--fixed"}) {
            Args args = with(c, {"--csv"});
            // Not every command takes --fixed. Its own help decides, so the list above needs no
            // second column saying which do.
            if (*fixed != 0 && vantro_tool(with(c, {"--help"})).out.find("--fixed") == std::string::npos)
                continue;
            if (*fixed != 0)
                args.push_back(fixed);
            // These names match no value, so the columns are taken by position. Five are enough
            // for the longest command here, great-circle with its four values; the rest are
            // carried along and show up in the header.
            const std::string header = "c1,c2,c3,c4,c5\n";
            auto alone = vantro_tool(args, header);
            auto row = vantro_tool(args, header + "1,1,1,1,1\n");
            EXPECT_EQ(alone.status, 0) << line(args) << alone.err;
            EXPECT_EQ(row.status, 0) << line(args) << row.err;
            EXPECT_EQ(alone.out, row.out.substr(0, row.out.find('\n') + 1)) << line(args) << row.err;
        }
    }
}

TEST_F(ToolStream, DecimalsOnRequest)
{
    // 10.125 is exact in both forms: the decimals round it as printf does.
    EXPECT_EQ(vantro_tool({"pan-delta", "-d", "3", "10", "20.125"}).out, "10.125\n");
    // 10.125 lies exactly between 10.12 and 10.13, and the tie goes to the even digit. For the
    // same reason 10.5 with no decimals gives 10 and not 11.
    EXPECT_EQ(vantro_tool({"pan-delta", "-d", "2", "10", "20.125"}).out, "10.12\n");
    EXPECT_EQ(vantro_tool({"pan-delta", "-d", "0", "10", "20.5"}).out, "10\n");
    EXPECT_EQ(vantro_tool({"pan-delta", "--fixed", "-d", "4", "10", "20.125"}).out, line({"10.1250", "663552"}));
    // Only the decimal form is rounded. The raw value stays 10.125 * 65536 = 663552 whatever -d
    // says, so no precision is lost there.
    EXPECT_EQ(vantro_tool({"pan-delta", "--fixed", "-d", "1", "10", "20.125"}).out, line({"10.1", "663552"}));
    EXPECT_EQ(vantro_tool({"pan-delta", "--json", "-d", "2", "10", "20.125"}).out, "{\"delta\": 10.12}\n");
    EXPECT_EQ(vantro_tool({"zoom-magnification", "-d", "2", "0", "60"}).out, "inf\n");
    // The shortest exact form stays the default.
    EXPECT_EQ(vantro_tool({"pan-delta", "10", "20.123456"}).out, line({f(vantro_get_pan_delta(10, 20.123456f))}));
    // 82 is the length of the six expected lines, so the comparison covers just the start of the
    // listing.
    EXPECT_EQ(vantro_tool({"ovra", "show", "-d", "1", "--defaults"}).out.substr(0, 82),
              "center_x 0.5\ncenter_y 0.5\nradius_x 0.3\nradius_y 0.5\nfield_angle 99.0\naxis_pan 0.0\n");
    // 20 decimals at most.
    auto most = vantro_tool({"pan-delta", "-d", "20", "1", "2"});
    EXPECT_EQ(most.status, 0) << most.err;
    EXPECT_EQ(most.out, "1.00000000000000000000\n");
    // 21 is a usage error and is not cut down to 20.
    EXPECT_EQ(vantro_tool({"pan-delta", "-d", "21", "1", "2"}).status, 2);
}

// X Y OFF_AXIS of the fixed-point forward projection of that camera.
std::string fixed_pixel(int rotation, int pan, int tilt)
{
    vantro_context *c = vantro_context_create();
    vantro_set_horiz_fov_x(c, 60 * 65536);
    vantro_set_vert_fov_x(c, 40 * 65536);
    vantro_set_pic_dim(c, 1920, 1080);
    vantro_set_pic_rot(c, rotation);
    vantro_set_projection_type(c, 2);
    int px, py;
    q16 off = vantro_to_pixel_x2(c, &px, &py, pan * 65536, tilt * 65536);
    vantro_context_delete(c);
    return std::to_string(px) + " " + std::to_string(py) + " " + x(off);
}

TEST_F(ToolStream, WhereThePixelLies)
{
    // A picture 1920 wide has the columns 0 to 1919, so the left edge at -30 degrees is inside and
    // the right edge at +30, column 1920, is outside. A tilt of -20.5 passes the half field of
    // view of 20 and lands on row 1095, below the last row 1079. Straight behind the camera the
    // pixel is the centre, so the pixel alone could not tell it from the axis.
    struct Case {
        Args extra;
        std::string point, out;
    } cases[] = {
        {{}, "10 5", p10_5 + " inside"},
        {{}, "-30 0", "0 540 " + f(30.000002f) + " inside"},       // the left edge
        {{}, "30 0", "1920 540 " + f(30.000002f) + " outside"},    // the right edge is no pixel
        {{}, "0 -20.5", "960 1095 " + f(20.499998f) + " outside"},
        {{}, "180 0", "960 540 180 behind"},
        {{"--fixed"}, "10 5", fixed_pixel(0, 10, 5) + " inside"},
        // The displayed picture of a quarter turn is 1080 wide.
        {{"--fixed", "--rotation", "90"}, "0 25", fixed_pixel(90, 0, 25) + " outside"},
        {{"--fixed", "--rotation", "90"}, "0 15", fixed_pixel(90, 0, 15) + " inside"},
    };
    for (const auto &c : cases) {
        auto r = vantro_tool(with(with(camera, c.extra), {"--where"}), c.point + "\n");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out + "\n") << c.point;
    }
    auto r = vantro_tool(with(camera, {"--json"}), "30 0\n180 0\n");
    EXPECT_NE(r.out.find("\"inside\": false, \"behind\": false}\n"), std::string::npos) << r.out;
    // JSON keeps the two facts apart: the point behind has a pixel within the picture and is
    // marked behind as well, whereas the word of --where says only "behind".
    EXPECT_NE(r.out.find("\"inside\": true, \"behind\": true}\n"), std::string::npos) << r.out;
    // Angles that add up past the float range leave no direction: an off-axis
    // angle of NaN, which the header's test counts as not in view, at the
    // pixel 0 0 of the picture. The status is 1, as for any result that is
    // not a finite number.
    vantro_context *c = vantro_context_create_f();
    vantro_set_horiz_fov_f(c, 60);
    vantro_set_vert_fov_f(c, 40);
    vantro_set_pic_dim(c, 1920, 1080);
    vantro_set_pantilt_f(c, -3e38f, 0);
    int px = -1, py = -1;
    const float off = vantro_to_pixel_f2(c, &px, &py, 3e38f, 0);
    vantro_context_delete(c);
    ASSERT_TRUE(std::isnan(off));
    EXPECT_EQ(vantro_pixel_in_view_f(off, px, py, 1920, 1080), 0);
    r = vantro_tool(with(camera, {"--pan", "-3e38", "--where"}), "3e38 0\n");
    EXPECT_EQ(r.status, 1) << r.err;
    // "nowhere" is the fourth answer of --where, for a point that has no direction at all.
    EXPECT_EQ(r.out, std::to_string(px) + " " + std::to_string(py) + " nan nowhere\n");
    r = vantro_tool(with(camera, {"--pan", "-3e38", "--json"}), "3e38 0\n");
    // JSON cannot hold NaN, so the angle is null, and both flags are false.
    EXPECT_NE(r.out.find("\"off_axis\": null, \"inside\": false, \"behind\": false}\n"), std::string::npos)
        << r.out;
}

TEST_F(ToolStream, TheCameraFromAFile)
{
    // [other] sets a different field of view and model, so reading it by mistake would change the
    // pixel. The file's pan of 10 makes the direction 20 lie 10 degrees off the axis.
    const std::string cam = file("cam.conf", "# a camera\n[camera]\nhfov = 60\nvfov = 40\nsize = 1920x1080\n"
                                             "model = rectilinear\npan = 10\n[other]\nhfov = 5\nmodel = 0\n");
    auto r = vantro_tool({"to-pixel", "--camera", cam, "20", "5"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, vantro_tool(with(camera, {"--pan", "10", "20", "5"})).out);
    // Flags override the file.
    EXPECT_EQ(vantro_tool({"to-pixel", "--camera", cam, "--pan", "0", "10", "5"}).out, p10_5 + "\n");
    // Entries outside any group count too; a key the command does not take is left alone.
    const std::string plain = file("plain.conf", "hfov = 60\nvfov = 40\nsize = 1920x1080\nmodel = 2\nrotation = 90\n");
    // The file turns the picture by 90, so the plain result also shows that --rotation 0 wins over
    // it.
    EXPECT_EQ(vantro_tool({"to-pixel", "--camera", plain, "--rotation", "0", "10", "5"}).out, p10_5 + "\n");
    EXPECT_EQ(vantro_tool({"pixel-to-screen", "--size", "1920x1080", "960", "540"}).out, "0 0\n");
    EXPECT_EQ(vantro_tool({"panorama", "--camera", plain, "960", "540"}).status, 0);

    // A misspelt key is refused with a suggestion, since passing over it would leave the camera
    // incomplete or different without notice. A bad value is reported under the file's key, hfov,
    // not under the flag. A required setting that is still absent, also when it stands in a group
    // that is not read, is reported as missing.
    struct Bad {
        std::string text, message;
    } bad[] = {
        {"hfvo = 60\n", "unknown key 'hfvo' (did you mean hfov?)"},
        {"size = 1920x1080\n[lens]\nhfov = 60\n", "--hfov is required (or a key in the --camera file)"},
        {"hfov = wide\nsize = 1920x1080\n", ": hfov: 'wide' is not a number"},
        {"hfov = 60\nsize = big\n", ": size: 'big' is not a size"},
        {"hfov = 60\n", "--size is required (or a key in the --camera file)"},
    };
    for (const auto &b : bad) {
        const std::string path = file("bad.conf", b.text);
        r = vantro_tool({"to-pixel", "--camera", path, "1", "2"});
        EXPECT_EQ(r.status, 2) << b.text;
        EXPECT_NE(r.err.find(b.message), std::string::npos) << r.err;
    }
    // A group other than [camera] is named, and its keys are not read.
    const std::string lens = file("lens.conf", "size = 1920x1080\n[camra]\nhfov = 60\nvfov = 40\n");
    r = vantro_tool({"to-pixel", "--camera", lens, "1", "2"});
    EXPECT_EQ(r.status, 2);
    // Compares the whole error output: the warning about the group has to come first, because it
    // explains why --hfov is then missing.
    EXPECT_EQ(r.err, "vantro to-pixel: warning: --camera " + lens + ": the group [camra] is not read (the keys stand "
                     "under [camera] or before any group) (did you mean camera?)\n"
                     "vantro to-pixel: --hfov is required (or a key in the --camera file)\n");
    r = vantro_tool({"to-pixel", "--camera", cam, "20", "5"});
    // An unread group is only a warning when the camera is complete without it, so the status
    // stays 0.
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("warning: --camera " + cam + ": the group [other] is not read"), std::string::npos);
    r = vantro_tool({"to-pixel", "--camera", dir + "/none.conf", "1", "2"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--camera: cannot read " + dir + "/none.conf"), std::string::npos) << r.err;
}

}  // namespace
