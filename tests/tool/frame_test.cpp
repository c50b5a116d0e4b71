// The frame of the tool: numbers in and out, positional and batch input,
// JSON, help, and the exit statuses; on the pixel/screen commands.
#include <gtest/gtest.h>

#include <limits>

#include "numbers.h"
#include "tool_test_support.h"

namespace {

using vantro::test::f;
using vantro::test::line;
using vantro::test::vantro_tool;

TEST(ToolNumbers, FloatsPrintShortestRoundTrip)
{
    // Floats near 30 are about 0.0000019 apart, so this is the next one above 30, and eight digits
    // are enough to name it.
    EXPECT_EQ(f(30.000002f), "30.000002");
    EXPECT_EQ(f(-4.371139e-08f), "-4.371139e-08");
    EXPECT_EQ(f(0.0f), "0");
    // The sign of a negative zero is kept, so the text reads back to the same bits.
    EXPECT_EQ(f(-0.0f), "-0");
    EXPECT_EQ(f(std::numeric_limits<float>::quiet_NaN()), "nan");
    EXPECT_EQ(f(-std::numeric_limits<float>::infinity()), "-inf");
    // Every float reads back as itself.
    for (float v : {0.30540729f, 11.168954f, 1e-30f, 3.4e38f, -161.4385986328125f})
        EXPECT_EQ(std::stof(f(v)), v) << f(v);
}

TEST(ToolNumbers, Q16PrintsExactDegrees)
{
    using vantro::tool::format_q16;
    // 22 * 65536 = 1441792 leaves 128, and 128 / 65536 = 0.001953125. A q16 fraction needs at most
    // 16 decimals, so the exact value can be printed.
    EXPECT_EQ(format_q16(1441920), "22.001953125");
    EXPECT_EQ(format_q16(688128), "10.5");
    EXPECT_EQ(format_q16(-360448), "-5.5");
    EXPECT_EQ(format_q16(0), "0");
    EXPECT_EQ(format_q16(1), "0.0000152587890625");
    EXPECT_EQ(format_q16(-1), "-0.0000152587890625");
    EXPECT_EQ(format_q16(std::numeric_limits<q16>::min()), "-32768");
    // One step short of 32768, which the type cannot hold although it holds -32768.
    EXPECT_EQ(format_q16(std::numeric_limits<q16>::max()), "32767.9999847412109375");
}

TEST(ToolNumbers, Q16InputRoundsExactlyFromDecimal)
{
    using vantro::tool::parse_q16;
    // 10.5 * 65536 = 688128, with nothing to round.
    EXPECT_EQ(parse_q16("v", "10.5"), 688128);
    EXPECT_EQ(parse_q16("v", "-20.25"), -1327104);
    // Above 256 degrees a float could not carry the low bits.
    EXPECT_EQ(parse_q16("v", "360.0000152587890625"), 23592961);
    EXPECT_EQ(parse_q16("v", "-32768"), std::numeric_limits<q16>::min());
    EXPECT_EQ(parse_q16("v", "0.0000076293945312"), 0);  // just below half a step
    EXPECT_EQ(parse_q16("v", "0.00000762939453125"), 1);  // half a step, away from zero
    EXPECT_EQ(parse_q16("v", "-0.00000762939453125"), -1);
    // The ends of the range, and half a step beyond them.
    EXPECT_EQ(parse_q16("v", "32767.9999847412109375"), std::numeric_limits<q16>::max());
    // The largest value plus half a step is 32767.99999237060546875. One unit less in the last
    // digit still rounds down to the maximum; the half itself rounds away from zero, out of the
    // range, and is refused in the next line.
    EXPECT_EQ(parse_q16("v", "32767.99999237060546874"), std::numeric_limits<q16>::max());
    EXPECT_THROW(parse_q16("v", "32767.99999237060546875"), vantro::tool::BadInput);
    // The same at the lower end: just under half a step beyond -32768 rounds back to it, and
    // exactly half a step is refused.
    EXPECT_EQ(parse_q16("v", "-32768.00000762939453124"), std::numeric_limits<q16>::min());
    EXPECT_THROW(parse_q16("v", "-32768.00000762939453125"), vantro::tool::BadInput);
    // Just below a half step: a double would hold the half itself.
    EXPECT_EQ(parse_q16("v", "30000.000007629394531249999"), 30000 * 65536);
    EXPECT_EQ(parse_q16("v", "30000.00000762939453125"), 30000 * 65536 + 1);
    // Exponents move the decimal point.
    EXPECT_EQ(parse_q16("v", "7.62939453125e-6"), 1);
    // The digits alone are less than one step; with the exponent applied first the value is 1
    // degree, 65536.
    EXPECT_EQ(parse_q16("v", "0.00001e5"), 65536);
    // Too small even for a double, yet a valid number that rounds to 0, not an error.
    EXPECT_EQ(parse_q16("v", "1e-400"), 0);
    EXPECT_EQ(parse_q16("v", "-0"), 0);
    EXPECT_THROW(parse_q16("v", "1e5"), vantro::tool::BadInput);
    EXPECT_THROW(parse_q16("v", "32768"), vantro::tool::BadInput);
    EXPECT_THROW(parse_q16("v", "1e"), vantro::tool::BadInput);
    EXPECT_THROW(parse_q16("v", "0x10"), vantro::tool::BadInput);
}

TEST(ToolNumbers, RejectsWhatIsNotADecimalNumber)
{
    using vantro::tool::BadInput;
    using vantro::tool::parse_float;
    using vantro::tool::parse_int;
    // "nan", "inf" and "0x1p3" are here because the C library's strtod accepts them, so the parser
    // must not simply pass on what strtod takes. "1e400" is well formed but too large.
    for (const char *bad : {"", "abc", "1.5x", "nan", "inf", "0x1p3", "--1", ".", "1e400"})
        EXPECT_THROW(parse_float("v", bad), BadInput) << bad;
    // The two long numbers are one beyond each end of a 32-bit int; the lower end itself is
    // accepted below.
    for (const char *bad : {"", "1.5", "12a", "2147483648", "-2147483649", "+"})
        EXPECT_THROW(parse_int("v", bad), BadInput) << bad;
    EXPECT_EQ(parse_float("v", "+.5e1"), 5.0f);
    EXPECT_EQ(parse_int("v", "-2147483648"), std::numeric_limits<int>::min());
}

TEST(ToolFrame, PixelAndScreenEdgeCases)
{
    struct Case {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"screen-to-pixel", "--size", "1920x1080", "0", "0"}, "960 540\n"},
        {{"screen-to-pixel", "--size", "1920x1080", "-1", "1"}, "0 0\n"},
        {{"screen-to-pixel", "--size", "1920x1080", "1", "-1"}, "1920 1080\n"},
        {{"screen-to-pixel", "--size", "100x100", "-1.5", "0"}, "-24 50\n"},
        {{"pixel-to-screen", "--size", "1920x1080", "0", "0"}, "-1 1\n"},
        {{"pixel-to-screen", "--size", "1920x1080", "960", "540"}, "0 0\n"},
        {{"pixel-to-screen", "--size", "1920x1080", "1919", "1079"}, line({f(0.99895835f), f(-0.9981482f)})},
        {{"pixel-to-screen", "1919", "1079", "--size=1920X1080"}, line({f(0.99895835f), f(-0.9981482f)})},
    };
    // Screen coordinates run from -1 to 1 with y upwards, so pixel 1919 of 1920 gives 1919 / 960 -
    // 1 = 0.99895835. Points outside are not clamped, a value such as -1 is not taken for a flag,
    // and options may follow the values, with = and a capital X in the size.
    for (const auto &c : cases) {
        auto r = vantro_tool(c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out) << c.args[0];
        EXPECT_EQ(r.err, "");
    }
}

TEST(ToolFrame, JsonNamesTheValues)
{
    auto r = vantro_tool({"pixel-to-screen", "--size", "1920x1080", "--json", "0", "0"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "{\"sx\": -1, \"sy\": 1}\n");
    // With no values on the command line the points come from standard input, and each one gives
    // its own object on its own line, not one array.
    r = vantro_tool({"screen-to-pixel", "--size", "1920x1080", "--json"}, "0 0\n1 -1\n");
    EXPECT_EQ(r.out, "{\"x\": 960, \"y\": 540}\n{\"x\": 1920, \"y\": 1080}\n");
}

TEST(ToolFrame, BatchGivesOneLinePerPointLikeTheLibrary)
{
    std::string input, expected;
    int n = 0;
    // 149 values of x by 12 of y make 1788 points, some of them left of or above the picture.
    for (int x = -7; x <= 1927; x += 13)
        for (int y = -5; y <= 1085; y += 97) {
            // Mixes the accepted forms of a line: a comma on every third point, space and tab on
            // the others, and a carriage return before the newline on every fifth. None of this
            // may show in the output.
            input += std::to_string(x) + (n % 3 == 0 ? "," : " \t") + std::to_string(y) + (n % 5 == 0 ? "\r\n" : "\n");
            float sx = 0, sy = 0;
            vantro_pixels_to_screen(1920, 1080, x, y, &sx, &sy);
            // The expected text comes from the library call itself, so the test holds the tool to
            // the library's values instead of to numbers copied here.
            expected += line({f(sx), f(sy)});
            if (n % 50 == 0) {
                // Copied to their place in the output.
                input += "\n# a comment line\n   \n";
                expected += "\n# a comment line\n   \n";
            }
            ++n;
        }
    // Keeps the test from passing on a handful of points if the loops above are changed.
    ASSERT_GT(n, 1500);
    auto r = vantro_tool({"pixel-to-screen", "--size", "1920x1080"}, input);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expected);
}

TEST(ToolFrame, BadBatchLinesReadErrorAndTheRestGoesOn)
{
    auto r = vantro_tool({"pixel-to-screen", "--size", "1920x1080"}, "960 540\nabc 5\n7\n0 0\n");
    EXPECT_EQ(r.status, 2);
    // A bad line still takes its place in the output, so output line k answers input line k. The
    // status is 2 even though the other points were converted.
    EXPECT_EQ(r.out, "0 0\nerror\nerror\n-1 1\n");
    EXPECT_NE(r.err.find("line 2: X"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("'abc' is not an integer"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("line 3: expects 2 values (X Y), got 1"), std::string::npos) << r.err;

    r = vantro_tool({"pixel-to-screen", "--size", "1920x1080", "--json"}, "x 1\n");
    EXPECT_EQ(r.status, 2);
    // Searching backwards from position 0 tests that the output starts with this text.
    EXPECT_EQ(r.out.rfind("{\"error\": \"X: 'x' is not an integer\"}", 0), 0u) << r.out;
}

TEST(ToolFrame, BadArgumentsGiveStatusTwoAndAMessage)
{
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{}, "subcommand"},
        {{"no-such-command"}, "no-such-command"},
        {{"pixel-to-screen", "1", "2"}, "--size is required"},
        {{"pixel-to-screen", "--size", "1920", "1", "2"}, "is not a size WIDTHxHEIGHT"},
        {{"pixel-to-screen", "--size", "0x1080", "1", "2"}, "must be positive"},
        {{"pixel-to-screen", "--size", "1920xabc", "1", "2"}, "'abc' is not an integer"},
        {{"pixel-to-screen", "--size", "1920x1080", "1"}, "expects 2 values (X Y), got 1"},
        {{"pixel-to-screen", "--size", "1920x1080", "1", "2", "3"}, "3"},
        {{"pixel-to-screen", "--size", "1920x1080", "1.5", "2"}, "X: '1.5' is not an integer"},
        {{"screen-to-pixel", "--size", "1920x1080", "0", "zero"}, "SY: 'zero' is not a number"},
        {{"pixel-to-screen", "--size", "1920x1080", "--bogus", "1", "2"}, "--bogus"},
    };
    for (const auto &c : cases) {
        // In contrast to a batch, a bad point on the command line prints nothing on stdout, not
        // even "error".
        auto r = vantro_tool(c.args);
        // The first case has no arguments at all, so args[0] must not be read for it.
        EXPECT_EQ(r.status, 2) << (c.args.empty() ? "" : c.args[0]);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

// Messages quote input: bytes a terminal would act on, or that are no UTF-8,
// are escaped; UTF-8 text stays.
TEST(ToolFrame, MessagesEscapeWhatATerminalWouldActOn)
{
    // The last two inputs look like UTF-8 but are not: c3 lacks its second byte, and ed a0 80
    // encodes a surrogate, which UTF-8 excludes. c3 a9 is a whole character and stays as it is.
    struct Case {
        std::string input, quoted;
    } cases[] = {
        {"\x1b[2J 1\n", "'\\x1b[2J'"},
        {"\xff\xfe 1\n", "'\\xff\\xfe'"},
        {"\x7f 1\n", "'\\x7f'"},
        {"\xc3\xa9 1\n", "'\xc3\xa9'"},
        {"\xc3 1\n", "'\\xc3'"},
        {"\xed\xa0\x80 1\n", "'\\xed\\xa0\\x80'"},
    };
    for (const auto &c : cases) {
        auto r = vantro_tool({"to-pixel", "--hfov", "60", "--size", "1920x1080"}, c.input);
        EXPECT_EQ(r.status, 2);
        // The whole of stderr is compared, so no raw byte can slip through next to the escaped
        // quote.
        EXPECT_EQ(r.err, "vantro to-pixel: line 1: PAN: " + c.quoted + " is not a number\n") << c.quoted;
    }
    // A flag without its value says what it expects.
    auto r = vantro_tool({"to-pixel", "--hfov", "60", "--size", "1920x1080", "-d"});
    EXPECT_EQ(r.status, 2);
    // Only the first line is fixed; whatever follows it may change.
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')),
              "vantro to-pixel: -d needs a value N: Print floats and q16 degrees with N decimals");
}

TEST(ToolFrame, HelpExplainsUnitsAndConventions)
{
    auto r = vantro_tool({"help", "conventions"});
    EXPECT_EQ(r.status, 0);
    // Short phrases are checked one by one, so the text can be reworded around them, but each has
    // to stay unbroken on one line.
    for (const char *text : {"Pan grows to the right", "tilt is the elevation", "top-left corner",
                             "y downwards", "--fixed", "Exit status", "standard input"})
        EXPECT_NE(r.out.find(text), std::string::npos) << text;
    r = vantro_tool({"--help"});
    EXPECT_EQ(r.status, 0);
    for (const char *text : {"pixel-to-screen", "vantro help conventions"})
        EXPECT_NE(r.out.find(text), std::string::npos) << text;
    r = vantro_tool({"pixel-to-screen", "--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("0 at the left edge"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("--size"), std::string::npos);
    r = vantro_tool({"--version"});
    EXPECT_EQ(r.status, 0);
    // Only the leading 0 of the version is fixed, so a new minor version does not fail the test.
    EXPECT_NE(r.out.find("vantro 0."), std::string::npos) << r.out;
}

}  // namespace
