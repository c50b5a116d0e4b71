// The scanf conversions of the file readers, as the camera's 32-bit C library
// performs them, on whatever target the test runs.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "files/scan.h"

namespace vantro::files {
namespace {

// Differs from every value in the tables, so a result that was never stored can be told from a
// stored 0.
constexpr int untouched = 12345;

TEST(Scan, IntConversionIsScanfsOnTheCamera)
{
    // The count includes leading blanks and the sign: five blanks and "-12" make 8, with the x
    // left over. "0x10" is read as decimal, so it gives 0 and stops at the x after one character.
    // 4294967298 is 2^32 + 2; keeping the low 32 bits would give 2, but saturation gives INT_MAX.
    // A sign without a digit directly after it is no number.
    struct Case {
        const char *text;
        bool ok;
        int value;
        int used;  // characters the conversion took
    } cases[] = {
        {"7", true, 7, 1},
        {"  +7 and more", true, 7, 4},
        {"-0", true, 0, 2},
        {"\t\n\v\f\r-12x", true, -12, 8},
        {"1 2", true, 1, 1},
        {"0x10", true, 0, 1},
        {"0000000000000000000000000042", true, 42, 28},
        {"2147483647", true, INT_MAX, 10},
        {"2147483648", true, INT_MAX, 10},
        {"4294967298", true, INT_MAX, 10},
        {"99999999999999999999", true, INT_MAX, 20},
        {"-2147483647", true, -INT_MAX, 11},
        {"-2147483648", true, INT_MIN, 11},
        {"-2147483649", true, INT_MIN, 11},
        {"-4294967298", true, INT_MIN, 11},
        {"-99999999999999999999", true, INT_MIN, 21},
        {"", false, 0, 0},
        {"   ", false, 0, 0},
        {"-", false, 0, 0},
        {"+", false, 0, 0},
        {"+ 1", false, 0, 0},
        {"--1", false, 0, 0},
        {"+-1", false, 0, 0},
        {"x1", false, 0, 0},
    };
    for (const Case &c : cases) {
        int v = untouched;
        const char *end = convert_int(c.text, &v);
        EXPECT_EQ(end != nullptr, c.ok) << '"' << c.text << '"';
        // Runs on the same variable as convert_int, so on a failing row the check below shows that
        // neither call wrote to it.
        EXPECT_EQ(scan_int(c.text, &v), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(v, c.ok ? c.value : untouched) << '"' << c.text << '"';
        // A failed conversion returns null, from which no length can be computed.
        if (end != nullptr) {
            EXPECT_EQ(end - c.text, c.used) << '"' << c.text << '"';
        }
    }
}

// "%d,%d" and "%f,%d,%d": the comma right after a number, blanks before the
// next one, each conversion stored as it succeeds and the rest left alone.
TEST(Scan, CompoundFormsConvertAsScanfDoes)
{
    // The counts say how many conversions were stored. In "1.5, 2, 3 ; 4" the pair form reads 1
    // and meets a point instead of a comma, so it stops at one; the triple form reads 1.5, 2 and
    // 3. "3 ,4" stops at one in both forms because of the blank before the comma.
    struct Case {
        const char *text;
        int pair_count;
        int pair[2];
        int triple_count;
        float real;
        int triple[2];
    } cases[] = {
        {"3,4", 2, {3, 4}, 2, 3.0f, {4, untouched}},
        {"3, -4xyz", 2, {3, -4}, 2, 3.0f, {-4, untouched}},
        {"3 ,4", 1, {3, untouched}, 1, 3.0f, {untouched, untouched}},
        {"1.5, 2, 3 ; 4", 1, {1, untouched}, 3, 1.5f, {2, 3}},
        {"2.5,1,2;3,4,5", 1, {2, untouched}, 3, 2.5f, {1, 2}},
        {"1e3,+7,08", 1, {1, untouched}, 3, 1000.0f, {7, 8}},
        {"1,4294967298,-4294967298", 2, {1, INT_MAX}, 3, 1.0f, {INT_MAX, INT_MIN}},
        {"1,,2", 1, {1, untouched}, 1, 1.0f, {untouched, untouched}},
        {"1,2,", 2, {1, 2}, 2, 1.0f, {2, untouched}},
        {",1,2", 0, {untouched, untouched}, 0, -1.0f, {untouched, untouched}},
        {"x,1", 0, {untouched, untouched}, 0, -1.0f, {untouched, untouched}},
        {"", 0, {untouched, untouched}, 0, -1.0f, {untouched, untouched}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE('"' + std::string(c.text) + '"');
        int a = untouched, b = untouched;
        EXPECT_EQ(scan_int_pair(c.text, &a, &b), c.pair_count);
        EXPECT_EQ(a, c.pair[0]);
        EXPECT_EQ(b, c.pair[1]);
        float real = -1.0f;
        // The pair call may have stored into these, so they are reset before the triple form is
        // checked. The -1 in real does the same job, as no row converts to it.
        a = b = untouched;
        EXPECT_EQ(scan_float_int_pair(c.text, &real, &a, &b), c.triple_count);
        EXPECT_EQ(real, c.real);
        EXPECT_EQ(a, c.triple[0]);
        EXPECT_EQ(b, c.triple[1]);
    }
}

}  // namespace
}  // namespace vantro::files
