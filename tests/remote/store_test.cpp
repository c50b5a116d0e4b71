/*
 * Tests how channel centres, calibration flags and the lens field of view are saved to and loaded
 * from a sectioned text file in a scratch tree. Each test starts with an empty config directory,
 * puts a file there or none, calls the C functions or remote::save_channel and load_channel_group,
 * then compares file contents and context values. A save builds a second file and renames it over
 * the first; failure tests replace one step in a copy of system_file_ops. A failed write, flush or
 * first sync removes the new file, later failures before the rename leave it, and a failed
 * directory sync comes too late to keep the old contents. The last test runs savers in threads and
 * processes against one reader.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "remote/store.h"
#include "support/test_support.h"
#include "vantro.h"

namespace vantro {
namespace {

using remote::ChannelValues;
using files::FileOps;

using test::Context;

const std::string config = test::rooted("/etc/vantro/remoteptz.conf");
// A save writes its new contents under this name before renaming it over config. It must be gone
// after a successful save, and whether it remains after a failed one depends on the step that
// failed.
const std::string config_new = test::rooted("/etc/vantro/remoteptz.conf.new");
const std::string config_dir = test::rooted("/etc/vantro");

// Splits text into lines that keep their line end, so a missing final one still shows as a
// difference: "a\nb" gives "a\n" and "b". Empty text gives no lines, and a final line end adds no
// empty line after it.
std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    while (start < text.size()) {
        std::string::size_type end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start + 1));
        start = end + 1;
    }
    return lines;
}

// What a save of channel 2 by either save2 must print below the header. Floats have six decimals,
// and the key order is fixed, so these lines must change together with the arguments in save2.
const char channel2_values[] =
    "center_pan = 12.500000\n"
    "center_tilt = -3.250000\n"
    "calibration_status = 7\n"
    "auto_calibrated = 1\n";


// Gives every test an empty config directory under the test root. The tree is removed before as
// well as after, so files left by an interrupted run cannot change the result.
class RemoteStore : public ::testing::Test {
  protected:
    void SetUp() override
    {
        test::remove_tree(test::root());
        test::make_dirs(config_dir);
    }
    void TearDown() override
    {
        test::remove_tree(test::root());
    }

    static int save2() { return vantro_set_remote_center(2, 12.5f, -3.25f, 7, 1); }
    // Same values as the overload above, but with the file operations passed in, so that a test
    // can make a single step fail.
    static int save2(const FileOps &ops) { return remote::save_channel(2, {12.5f, -3.25f, 7, 1}, ops); }
};

TEST_F(RemoteStore, SaveWithoutFileWritesTheWholeSection)
{
    ASSERT_EQ(save2(), 0);
    EXPECT_EQ(lines_of(test::read_file(config)),
              lines_of(std::string("[channel_2]\n") + channel2_values));
    EXPECT_FALSE(test::file_exists(config_new));
}

TEST_F(RemoteStore, RewriteKeepsEveryOtherLine)
{
    // 151 bytes with the line end, more than the 99 characters that fill one piece when the file
    // is read, so the line must be put together again from several pieces.
    const std::string long_line = std::string(150, 'x') + "\n";
    const std::string long_header = "[" + std::string(148, 'h') + "]\n";
    const std::string v = channel2_values;
    // Each case is a file before and after saving channel 2. A section runs from its header to the
    // next header, so unknown keys and blank lines in it go too: "foo = bar" and the empty line
    // before [lens_fov] are dropped. A header has its bracket first and "]" directly before the
    // line feed; "[channel_2]\r\n" or an unterminated "[channel_2]" fails that, and a new section
    // is appended. The NUL case gives its length of 14 because a string built from a bare literal
    // would end at the NUL.
    struct Case {
        const char *what;
        std::string before;
        std::string after;
    } cases[] = {
        {"no section: appended after the others",
         "[channel_1]\ncenter_pan = 1.0\n[lens_fov]\nvfov = 50\n",
         "[channel_1]\ncenter_pan = 1.0\n[lens_fov]\nvfov = 50\n[channel_2]\n" + v},
        {"old section: its lines up to the next header replaced",
         "[channel_1]\na = 1\n[channel_2]\ncenter_pan = 1\nfoo = bar\n\n[lens_fov]\nvfov = 50\n# end\n",
         "[channel_1]\na = 1\n[channel_2]\n" + v + "[lens_fov]\nvfov = 50\n# end\n"},
        {"leading zero: header kept as it stood",
         "[channel_02]\ncenter_pan = 1\n", "[channel_02]\n" + v},
        {"text after the number still counts", "[channel_2x]\nold\n[x]\n", "[channel_2x]\n" + v + "[x]\n"},
        {"a blank after the bracket does not", "[ channel_2]\nold\n", "[ channel_2]\nold\n[channel_2]\n" + v},
        {"two sections: both get the values", "[channel_2]\na\n[o]\nb\n[channel_2]\nc\n",
         "[channel_2]\n" + v + "[o]\nb\n[channel_2]\n" + v},
        {"long lines copied intact", "# top\n" + long_line + "[o]\n" + long_line,
         "# top\n" + long_line + "[o]\n" + long_line + "[channel_2]\n" + v},
        {"a long line in the section dropped whole", "[channel_2]\n" + long_line + "[o]\nb\n",
         "[channel_2]\n" + v + "[o]\nb\n"},
        {"a long header ends the section", "[channel_2]\n" + long_header + "b\n",
         "[channel_2]\n" + v + long_header + "b\n"},
        {"a last line without its line end gets one before the append", "[o]\nlast",
         "[o]\nlast\n[channel_2]\n" + v},
        {"no append: the last line stays as it was", "[channel_2]\nold\n[o]\nlast",
         "[channel_2]\n" + v + "[o]\nlast"},
        {"empty file", "", "[channel_2]\n" + v},
        {"a NUL byte inside a line is copied", std::string("[o]\nkey = a\0b\n", 14),
         std::string("[o]\nkey = a\0b\n", 14) + "[channel_2]\n" + v},
        {"CRLF header is an ordinary line", "[channel_2]\r\nold\n", "[channel_2]\r\nold\n[channel_2]\n" + v},
        {"a last line reading as the header but without its line end is none", "[o]\n[channel_2]",
         "[o]\n[channel_2]\n[channel_2]\n" + v},
    };
    for (const Case &c : cases) {
        test::write_file(config, c.before);
        // Stops the whole test if a save fails, because the file comparisons after it would then
        // say nothing; a mere difference in contents lets the remaining cases run.
        ASSERT_EQ(save2(), 0) << c.what;
        EXPECT_EQ(lines_of(test::read_file(config)), lines_of(c.after)) << c.what;
        EXPECT_EQ(test::read_file(config), c.after) << c.what;
    }
}

// Whether a line is a header is decided on the whole line, however many
// pieces it is read in: a header of any length ends the section before it,
// and a piece inside a longer line is no header, whatever it looks like.
TEST_F(RemoteStore, HeadersAreWholeLinesOfAnyLength)
{
    const std::string v = channel2_values;
    struct Case {
        std::string what;
        std::string before;
        std::string after;
    };
    std::vector<Case> cases;
    // The lengths count both brackets but not the line end, and lie around the 99-character piece.
    // With 98 the line feed is the 99th character and the line fits; with 99 only the line feed
    // falls into the second piece; with 100 the closing bracket does too; 150 is well beyond.
    for (std::size_t length : {98, 99, 100, 150}) {
        const std::string header = "[" + std::string(length - 2, 'h') + "]\n";
        const std::string n = std::to_string(length) + " characters";
        cases.push_back({"header of " + n + " after the section", "[channel_2]\nold\n" + header + "foo = bar\n",
                         "[channel_2]\n" + v + header + "foo = bar\n"});
        cases.push_back({"header of " + n + " before the section",
                         header + "foo = bar\n[channel_2]\nold\n[o]\nkeep\n",
                         header + "foo = bar\n[channel_2]\n" + v + "[o]\nkeep\n"});
    }
    // The number 2 is followed by 140 other characters, which do not matter: the line still counts
    // as channel 2's header and is kept as it stands, while the lines below it are replaced.
    const std::string own_long = "[channel_2" + std::string(140, 'x') + "]\n";
    // The first piece holds "[channel_" and 90 of the 120 zeros, so a number taken from that piece
    // alone would be 0. Only the whole line gives 2.
    const std::string zeros_long = "[channel_" + std::string(120, '0') + "2]\n";
    // Here the first piece has no digit at all. Blanks between the underscore and the number are
    // skipped, unlike a blank directly after the opening bracket.
    const std::string spaces_long = "[channel_" + std::string(120, ' ') + "2]\n";
    // 99 characters fill the first piece; the second starts the header text.
    const std::string second_piece = std::string(99, 'x') + "[channel_2]\n";
    // As above with another section's name. If the second piece were taken for a header, the
    // section would end there and "old" would survive the save.
    const std::string second_piece_other = std::string(99, 'x') + "[o]\n";
    // Begins like a header but has no closing bracket, so it belongs to the section it stands in
    // and is dropped with it.
    const std::string open_long = "[" + std::string(150, 'x') + "\n";
    cases.push_back({"a long header of this channel", "[o]\n" + own_long + "old\n" + std::string(150, 'y') + "\n[p]\n",
                     "[o]\n" + own_long + v + "[p]\n"});
    cases.push_back({"the whole line's number counts, past its first piece", zeros_long + "old\n[p]\n",
                     zeros_long + v + "[p]\n"});
    cases.push_back({"blanks before the number, past its first piece", spaces_long + "old\n[p]\n",
                     spaces_long + v + "[p]\n"});
    cases.push_back({"a later piece of a line is no header of this channel", "[o]\n" + second_piece + "keep\n",
                     "[o]\n" + second_piece + "keep\n[channel_2]\n" + v});
    cases.push_back({"nor of another, inside the section", "[channel_2]\n" + second_piece_other + "old\n[p]\n",
                     "[channel_2]\n" + v + "[p]\n"});
    cases.push_back({"a long line inside the section that repeats its header",
                     "[channel_2]\n" + second_piece + "old\n[p]\n", "[channel_2]\n" + v + "[p]\n"});
    cases.push_back({"a long line opening a bracket is no header", "[channel_2]\n" + open_long + "old\n[p]\n",
                     "[channel_2]\n" + v + "[p]\n"});
    for (const Case &c : cases) {
        test::write_file(config, c.before);
        ASSERT_EQ(save2(), 0) << c.what;
        EXPECT_EQ(test::read_file(config), c.after) << c.what;
    }
}

// Another component's section after this channel's, headed by a long line,
// survives a save with every line of it.
TEST_F(RemoteStore, LongHeaderAfterTheChannelKeepsItsSection)
{
    // The header has 121 characters. If it were not recognised, it would be dropped as part of
    // channel 1's section together with "foo = bar", up to [lens_fov].
    const std::string others = "[" + std::string(119, 'x') + "]\nfoo = bar\n[lens_fov]\nvfov = 50\n";
    test::write_file(config, "[channel_1]\ncenter_pan = 1.000000\ncenter_tilt = 2.000000\ncalibration_status = 3\n"
                             "auto_calibrated = 4\n" + others);
    ASSERT_EQ(vantro_set_remote_center(1, 5.0f, 6.0f, 7, 8), 0);
    EXPECT_EQ(test::read_file(config), "[channel_1]\ncenter_pan = 5.000000\ncenter_tilt = 6.000000\n"
                                       "calibration_status = 7\nauto_calibrated = 8\n" + others);
}

TEST_F(RemoteStore, WriterPrintsSixDecimalsAndNegativeChannels)
{
    // A value too small for six decimals keeps its sign, so -1e-7 is printed as -0.000000. A
    // negative channel puts its minus sign into the section name.
    ASSERT_EQ(vantro_set_remote_center(-5, 0.1f, -1e-7f, -3, 0), 0);
    EXPECT_EQ(test::read_file(config),
              "[channel_-5]\ncenter_pan = 0.100000\ncenter_tilt = -0.000000\n"
              "calibration_status = -3\nauto_calibrated = 0\n");
}

TEST_F(RemoteStore, SavedChannelReadsBackInBothModes)
{
    ASSERT_EQ(save2(), 0);
    // Both contexts must return the saved numbers exactly. 12.5 and -3.25 have no rounding error
    // as float or in q16, where they are 819200 and -212992, so plain equality holds in either
    // mode.
    for (bool float_mode : {false, true}) {
        Context c(float_mode ? vantro_context_create_f() : vantro_context_create());
        ASSERT_EQ(vantro_get_remote_center(c.get(), 2), 0);
        float pan, tilt;
        vantro_get_pantilt_f(c.get(), &pan, &tilt);
        EXPECT_EQ(pan, 12.5f);
        EXPECT_EQ(tilt, -3.25f);
    }
    // Returns an allocated pair, calibration status first and the automatic flag second, which the
    // caller must free. Null means that the channel could not be read completely.
    int *flags = vantro_get_remote_calibrated(2);
    ASSERT_NE(flags, nullptr);
    EXPECT_EQ(flags[0], 7);
    EXPECT_EQ(flags[1], 1);
    std::free(flags);
}

TEST_F(RemoteStore, IncompleteOrMissingChannelLeavesTheContext)
{
    Context c(vantro_context_create());
    // Raw q16 marker values. The one context serves all cases, so a failed load that wrote even
    // one of the two angles would show up here.
    vantro_set_pantilt_x(c.get(), 111, 222);
    // Every case must fail as a whole: a valid centre is not used when a flag is missing or has no
    // number. The reader matches the section by its exact name, so channel_02 is not channel 2
    // here, although a save accepts that header. A name holds 14 characters: channel_1000000 has
    // 15 and must be refused rather than cut to channel_100000, which is another channel.
    struct Case {
        const char *what;
        const char *file;  // null: no file
        int channel;
    } cases[] = {
        {"no file", nullptr, 2},
        {"only the centre keys", "[channel_2]\ncenter_pan = 1\ncenter_tilt = 2\n", 2},
        {"centre without a number", "[channel_2]\ncenter_pan = abc\ncenter_tilt = 2\n"
                                    "calibration_status = 1\nauto_calibrated = 1\n", 2},
        {"leading zero is another group", "[channel_02]\ncenter_pan = 1\ncenter_tilt = 2\n"
                                          "calibration_status = 1\nauto_calibrated = 1\n", 2},
        {"flag without a number", "[channel_2]\ncenter_pan = 1\ncenter_tilt = 2\n"
                                  "calibration_status = -\nauto_calibrated = 1\n", 2},
        {"name too long", "[channel_1000000]\ncenter_pan = 1\ncenter_tilt = 2\n"
                          "calibration_status = 1\nauto_calibrated = 1\n", 1000000},
        {"name too long, negative", "[channel_-100000]\ncenter_pan = 1\ncenter_tilt = 2\n"
                                    "calibration_status = 1\nauto_calibrated = 1\n", -100000},
        // The name cut to its 14 characters would be this section's.
        {"name too long, beside the name cut short", "[channel_100000]\ncenter_pan = 1\ncenter_tilt = 2\n"
                                                     "calibration_status = 1\nauto_calibrated = 1\n", 1000000},
        {"name too long, negative, beside the name cut short", "[channel_-10000]\ncenter_pan = 1\ncenter_tilt = 2\n"
                                                               "calibration_status = 1\nauto_calibrated = 1\n", -100000},
    };
    for (const Case &k : cases) {
        // Clears the file of the previous case, so that a case with a null file really runs
        // without one.
        test::remove_file(config);
        if (k.file != nullptr)
            test::write_file(config, k.file);
        EXPECT_EQ(vantro_get_remote_center(c.get(), k.channel), -1) << k.what;
        q16 p, t;
        vantro_get_pantilt_x(c.get(), &p, &t);
        EXPECT_EQ(p, 111) << k.what;
        EXPECT_EQ(t, 222) << k.what;
        EXPECT_EQ(vantro_get_remote_calibrated(k.channel), nullptr) << k.what;
    }
}

TEST_F(RemoteStore, ReadingStopsOnceAllFourAreFound)
{
    // The two channel_3 sections are read as one group, and center_tilt = 77 is ignored because it
    // stands in another section. The tilt of -2.5 is the fourth value found, so reading ends there
    // and the later center_pan = 99 does not replace 10.25.
    test::write_file(config,
                     "[channel_3]\ncalibration_status = 4\nauto_calibrated = 5\ncenter_pan = 10.25\n"
                     "[other]\ncenter_tilt = 77\n[channel_3]\ncenter_tilt = -2.5\ncenter_pan = 99\n");
    float pan = 0, tilt = 0;
    int status = 0, automatic = 0;
    // Returns 1 only when all four values were found; the next test shows the 0 for an incomplete
    // group.
    EXPECT_EQ(remote::load_channel_group(3, &pan, &tilt, &status, &automatic), 1);
    EXPECT_EQ(pan, 10.25f);
    EXPECT_EQ(tilt, -2.5f);
    EXPECT_EQ(status, 4);
    EXPECT_EQ(automatic, 5);
}

TEST_F(RemoteStore, LaterValuesReplaceEarlierOnesUntilComplete)
{
    // A later line with a number replaces the earlier value, and one without a number leaves it
    // alone: pan goes from 1 to 2, with "degrees" ignored, and "none" changes nothing. The status
    // stays 9 after "x", and blanks before -4 are skipped.
    test::write_file(config,
                     "[channel_3]\ncenter_pan = 1\ncenter_pan = 2 degrees\ncenter_pan = none\n"
                     "calibration_status = 9\ncalibration_status = x\ncenter_tilt =   -4\n");
    float pan = 0, tilt = 0;
    int status = 0, automatic = 42;
    // Incomplete: the values found are written all the same.
    EXPECT_EQ(remote::load_channel_group(3, &pan, &tilt, &status, &automatic), 0);
    EXPECT_EQ(pan, 2.0f);
    EXPECT_EQ(tilt, -4.0f);
    EXPECT_EQ(status, 9);
    // The file has no auto_calibrated line, so the caller's own 42 must still be there. Callers
    // have to set their variables before the call.
    EXPECT_EQ(automatic, 42);
}

TEST_F(RemoteStore, ChannelNumbersAtTheLimitsOfTheName)
{
    // -99999 and 999999 each take six characters, which with "channel_" fill the 14-character name
    // exactly. They are the widest channel numbers that can be read back.
    for (int channel : {-99999, 999999, 0}) {
        ASSERT_EQ(vantro_set_remote_center(channel, 1.5f, 2.5f, 3, 4), 0);
        float pan = 0, tilt = 0;
        int status = 0, automatic = 0;
        EXPECT_EQ(remote::load_channel_group(channel, &pan, &tilt, &status, &automatic), 1) << channel;
        EXPECT_EQ(pan, 1.5f);
        EXPECT_EQ(automatic, 4);
    }
    // Saved, but never found again.
    ASSERT_EQ(vantro_set_remote_center(1000000, 1.5f, 2.5f, 3, 4), 0);
    // The writer has no such limit on the name, so the save above returns 0 while the reader
    // refuses the 15-character name. A successful save alone does not prove that a channel can be
    // loaded.
    EXPECT_EQ(vantro_get_remote_calibrated(1000000), nullptr);
}

TEST_F(RemoteStore, LensFieldOfViewInBothModes)
{
    // Only vfov under [lens_fov] counts, so the 10 in channel_1 is ignored. Of the three lines
    // there, 55.5 is the last with a number and wins over 50, while "wide" is passed over.
    test::write_file(config, "[channel_1]\nvfov = 10\n[lens_fov]\nvfov = 50\nvfov = 55.5\nvfov = wide\n");
    Context f(vantro_context_create_f());
    vantro_set_pic_dim(f.get(), 1920, 1080);
    ASSERT_EQ(vantro_get_remote_fov(f.get()), 0);
    float h, v;
    vantro_get_horiz_fov_f(f.get(), &h);
    vantro_get_vert_fov_f(f.get(), &v);
    EXPECT_EQ(v, 55.5f);
    // The horizontal value is the vertical one times width over height, 55.5 * 1920 / 1080, and is
    // compared by its exact bit pattern.
    EXPECT_EQ(std::bit_cast<uint32_t>(h), std::bit_cast<uint32_t>(98.666664f));
    EXPECT_EQ(f->vert_fov_set, 1);

    Context x(vantro_context_create());
    vantro_set_pic_dim(x.get(), 1920, 1080);
    ASSERT_EQ(vantro_get_remote_fov(x.get()), 0);
    q16 hx, vx;
    vantro_get_horiz_fov_x(x.get(), &hx);
    vantro_get_vert_fov_x(x.get(), &vx);
    EXPECT_EQ(vx, 3637248);
    // The aspect ratio is formed first and truncated to raw 116508, then multiplied by 55.5,
    // giving 6466194. Multiplying before dividing would keep more of the fraction and give 6466218
    // instead.
    EXPECT_EQ(hx, 6466194);
    EXPECT_EQ(x->vert_fov_set, 1);
}

// Only an empty picture has no aspect ratio: a negative one gives a negative
// horizontal fov, in both modes.
TEST_F(RemoteStore, LensFieldOfViewOfANegativePictureArea)
{
    test::write_file(config, "[lens_fov]\nvfov = 40\n");
    Context f(vantro_context_create_f());
    // Width times height is -307200 here. A check that demanded a positive area would refuse this
    // picture, whereas only a zero area may fail.
    vantro_set_pic_dim(f.get(), -640, 480);
    ASSERT_EQ(vantro_get_remote_fov(f.get()), 0);
    float h, v;
    vantro_get_horiz_fov_f(f.get(), &h);
    vantro_get_vert_fov_f(f.get(), &v);
    EXPECT_EQ(v, 40.0f);
    EXPECT_EQ(h, (-640.0f / 480.0f) * 40.0f);

    Context x(vantro_context_create());
    vantro_set_pic_dim(x.get(), -640, 480);
    ASSERT_EQ(vantro_get_remote_fov(x.get()), 0);
    q16 hx, vx;
    vantro_get_horiz_fov_x(x.get(), &hx);
    vantro_get_vert_fov_x(x.get(), &vx);
    EXPECT_EQ(vx, 40 * 65536);
    // The raw ratio is -87381.33 before rounding and is cut towards zero; rounding down would give
    // -87382 and miss this value by 40.
    EXPECT_EQ(hx, 40 * -87381);  // -1.33333 in q16, times 40
}

TEST_F(RemoteStore, LensFieldOfViewFailuresLeaveTheContext)
{
    // A zero width or height must fail even with a readable vfov, since no ratio can be formed. In
    // the last case the hfov key is no substitute for a vfov without a number.
    struct Case {
        const char *what;
        const char *file;  // null: no file
        int width, height;
    } cases[] = {
        {"no file", nullptr, 1920, 1080},
        {"zero width, good file", "[lens_fov]\nvfov = 50\n", 0, 1080},
        {"zero height, good file", "[lens_fov]\nvfov = 50\n", 1920, 0},
        {"no lens section", "[channel_1]\nvfov = 50\n", 1920, 1080},
        {"no number", "[lens_fov]\nvfov = wide\nhfov = 40\n", 1920, 1080},
    };
    for (const Case &k : cases) {
        test::remove_file(config);
        if (k.file != nullptr)
            test::write_file(config, k.file);
        // A new context for each case keeps vert_fov_set at 0 beforehand, so a 1 at the end can
        // only come from the load under test.
        Context c(vantro_context_create());
        vantro_set_pic_dim(c.get(), k.width, k.height);
        vantro_set_horiz_fov_x(c.get(), 123);
        EXPECT_EQ(vantro_get_remote_fov(c.get()), -1) << k.what;
        q16 h;
        vantro_get_horiz_fov_x(c.get(), &h);
        EXPECT_EQ(h, 123) << k.what;
        EXPECT_EQ(c->vert_fov_set, 0) << k.what;
    }
}

TEST_F(RemoteStore, NewFileTakesModeAndGroupAndTheCallersUser)
{
    test::write_file(config, "[other]\na = 1\n");
    // Giving the file to another user needs the rights of a superuser, so without them the test
    // ends here as failed. The foreign owner is what makes the check of st_uid below meaningful.
    ASSERT_EQ(chown(config.c_str(), 1234, 55), 0);
    ASSERT_EQ(chmod(config.c_str(), 0640), 0);
    ASSERT_EQ(save2(), 0);
    struct stat st;
    ASSERT_EQ(stat(config.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_gid, 55u);
    // Mode and group come from the old file, but the owner does not: the replacement belongs to
    // the user who saved, not to 1234.
    EXPECT_EQ(st.st_uid, getuid());
}

// All twelve mode bits carry over: a setgid bit without group execute (a
// file that asks for mandatory locking) survives the change of owner too.
TEST_F(RemoteStore, NewFileKeepsTheSetgidBitOfTheOldOne)
{
    test::write_file(config, "[other]\na = 1\n");
    struct stat st;
    ASSERT_EQ(chmod(config.c_str(), 02664), 0);
    ASSERT_EQ(stat(config.c_str(), &st), 0);
    // chmod can succeed and still drop the setgid bit when the caller is not in the file's group,
    // so the mode is read back instead of relying on the return value.
    if ((st.st_mode & 07777) != 02664)
        GTEST_SKIP() << "this user cannot set the setgid bit on " << config;
    ASSERT_EQ(save2(), 0);
    ASSERT_EQ(stat(config.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 02664u);
}

// --- saves that cannot complete ---------------------------------------------

const std::string old_contents = "# written by someone else\n[channel_2]\ncenter_pan = 1\n[lens_fov]\nvfov = 50\n";

TEST_F(RemoteStore, FailedWriteFlushOrSyncKeepsTheOldFile)
{
    // Each case copies the real operations and replaces a single one, so the steps before it truly
    // run and there is a partly finished new file to clean up.
    struct Case {
        const char *what;
        FileOps ops;
    } cases[] = {
        {"write", [] {
             FileOps o = files::system_file_ops;
             o.write = [](FILE *, const char *, std::size_t) { return false; };
             return o;
         }()},
        {"flush", [] {
             FileOps o = files::system_file_ops;
             o.flush = [](FILE *) { return EOF; };
             return o;
         }()},
        {"fsync", [] {
             FileOps o = files::system_file_ops;
             o.sync_file = [](int) { return -1; };
             return o;
         }()},
    };
    for (const Case &c : cases) {
        test::write_file(config, old_contents);
        EXPECT_EQ(save2(c.ops), -1) << c.what;
        EXPECT_EQ(test::read_file(config), old_contents) << c.what;
        EXPECT_FALSE(test::file_exists(config_new)) << c.what;
    }
    // Without an old file, nothing is left behind either.
    test::remove_file(config);
    // Index 1 is the failing flush, so the order of the cases above matters here.
    EXPECT_EQ(save2(cases[1].ops), -1);
    EXPECT_FALSE(test::file_exists(config));
    EXPECT_FALSE(test::file_exists(config_new));
}

TEST_F(RemoteStore, OldFileThatCannotBeReadFailsTheSave)
{
    // A symbolic link to itself exists but does not open.
    ASSERT_EQ(symlink("remoteptz.conf", config.c_str()), 0);
    // An old file that exists but cannot be opened must not be treated like a missing one.
    // Otherwise the save would start from nothing and rename its file over the link, losing what
    // was there.
    EXPECT_EQ(save2(), -1);
    EXPECT_FALSE(test::file_exists(config_new));
    // readlink adds no terminating NUL, so the array is zeroed and one byte is held back for it.
    char target[64] = {};
    EXPECT_GT(readlink(config.c_str(), target, sizeof target - 1), 0);
    EXPECT_STREQ(target, "remoteptz.conf");
    // The link has to go first, because the directory is made under the same name.
    test::remove_file(config);

    // A directory opens but does not read.
    test::make_dirs(config);
    EXPECT_EQ(save2(), -1);
    EXPECT_FALSE(test::file_exists(config_new));
    struct stat st;
    ASSERT_EQ(stat(config.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

// Once the new file is written and synced, a failure no longer removes it: the old file stays in
// force and the finished one remains beside it under its temporary name.
TEST_F(RemoteStore, FailuresAfterTheNewFileIsComplete)
{
    FileOps no_chmod = files::system_file_ops;
    no_chmod.chmod_path = [](const char *, mode_t) { return -1; };
    FileOps no_chown = files::system_file_ops;
    no_chown.chown_path = [](const char *, uid_t, gid_t) { return -1; };
    FileOps no_resync = files::system_file_ops;
    // This is the second sync, made by path after the mode and owner are set. The first one goes
    // through sync_file and has already succeeded here.
    no_resync.sync_path = [](const char *) { return -1; };
    FileOps no_rename = files::system_file_ops;
    no_rename.rename_file = [](const char *, const char *) { return -1; };
    const std::string expected = "# written by someone else\n[channel_2]\n" + std::string(channel2_values) +
                                 "[lens_fov]\nvfov = 50\n";
    for (const FileOps *ops : {&no_chmod, &no_chown, &no_resync, &no_rename}) {
        test::write_file(config, old_contents);
        // Without this, the file left by the previous round could satisfy the check below even if
        // this round wrote nothing.
        test::remove_file(config_new);
        EXPECT_EQ(save2(*ops), -1);
        EXPECT_EQ(test::read_file(config), old_contents);
        EXPECT_EQ(test::read_file(config_new), expected);
    }

    // The rename is done when the directory fails to sync.
    FileOps no_dir_sync = files::system_file_ops;
    no_dir_sync.sync_dir = [](int) { return -1; };
    test::write_file(config, old_contents);
    test::remove_file(config_new);
    // Here -1 does not mean that the old contents are still in place: the new ones are already
    // visible and only their lasting through a power cut is in doubt.
    EXPECT_EQ(save2(no_dir_sync), -1);
    EXPECT_EQ(test::read_file(config), expected);
    EXPECT_FALSE(test::file_exists(config_new));
}

TEST_F(RemoteStore, NoDirectoryNoSave)
{
    test::remove_tree(config_dir);
    ASSERT_FALSE(test::file_exists(config_dir));
    // A save does not create the config directory; it fails and leaves nothing behind.
    EXPECT_EQ(save2(), -1);
    EXPECT_FALSE(test::file_exists(config));
}

// --- saves at the same time -------------------------------------------------

// Every saver owns one channel and saves it `rounds` times with the round as
// its flag; in the end each channel must be there once, with its last round.
void save_rounds(int channel, int rounds, std::atomic<int> &failures)
{
    // Failures are counted rather than asserted, because this also runs in forked children, whose
    // test results would not reach the parent. The last round stored is rounds - 1.
    for (int r = 0; r < rounds; ++r)
        if (vantro_set_remote_center(channel, static_cast<float>(channel) + 0.25f, -1.5f, channel, r) != 0)
            ++failures;
}

TEST_F(RemoteStore, ConcurrentSavesFromThreadsAndProcessesLeaveOneCompleteFile)
{
    const std::string foreign = "# other firmware\n[lens_fov]\nvfov = 50\n";
    test::write_file(config, foreign);
    // Channel 0 is saved before any saver starts and by none of them afterwards. The reader can
    // therefore expect to find it at every moment.
    ASSERT_EQ(vantro_set_remote_center(0, 0.5f, 0.5f, 0, 0), 0);
    constexpr int threads = 6, processes = 3, rounds = 10;

    std::vector<pid_t> children;
    // The children are forked before any thread is started here. A child gets only the thread that
    // called fork, and a lock held by another thread at that moment would stay locked in it.
    for (int p = 0; p < processes; ++p) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            std::atomic<int> failures{0};
            save_rounds(100 + p, rounds, failures);
            // Leaves without returning from the test, so the child does not run TearDown, which
            // would delete the tree while the others are still saving. Its exit status carries the
            // result to the parent.
            _exit(failures == 0 ? 0 : 1);
        }
        children.push_back(pid);
    }
    std::atomic<int> failures{0};
    std::atomic<bool> done{false};
    std::atomic<int> torn_reads{0};
    // A reader during the saves always sees a whole file.
    std::thread reader([&] {
        while (!done) {
            int *flags = vantro_get_remote_calibrated(0);
            // A null result means that the file was missing or incomplete when it was read, which
            // the rename is there to rule out. Freeing null below has no effect.
            if (flags == nullptr)
                ++torn_reads;
            std::free(flags);
        }
    });
    std::vector<std::thread> savers;
    // Channels 1 to 6 belong to the threads and 100 to 102 to the processes, so no two savers
    // write the same section. std::ref is needed because std::thread would otherwise copy its
    // arguments.
    for (int t = 0; t < threads; ++t)
        savers.emplace_back(save_rounds, 1 + t, rounds, std::ref(failures));
    for (std::thread &t : savers)
        t.join();
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Set only after the threads and the children have finished, so the reader runs through the
    // whole time of saving.
    done = true;
    reader.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(torn_reads, 0);

    const std::string text = test::read_file(config);
    // A reverse search limited to position 0 tests whether the text begins with the foreign lines,
    // so they must be unchanged and still in front.
    EXPECT_EQ(text.rfind(foreign, 0), 0u);
    std::vector<int> channels = {0};
    for (int t = 0; t < threads; ++t)
        channels.push_back(1 + t);
    for (int p = 0; p < processes; ++p)
        channels.push_back(100 + p);
    for (int channel : channels) {
        // The closing bracket belongs to the search text, so looking for channel 1 does not hit
        // channel_100.
        const std::string header = "[channel_" + std::to_string(channel) + "]\n";
        std::string::size_type at = text.find(header);
        ASSERT_NE(at, std::string::npos) << channel;
        // A second header would mean that two savers worked from the same old file or that one
        // failed to recognise its section.
        EXPECT_EQ(text.find(header, at + 1), std::string::npos) << channel;
        float pan = 0, tilt = 0;
        int status = -1, round = -1;
        ASSERT_EQ(remote::load_channel_group(channel, &pan, &tilt, &status, &round), 1) << channel;
        EXPECT_EQ(status, channel);
        EXPECT_EQ(round, channel == 0 ? 0 : rounds - 1);
    }
    // Three foreign lines and five for each of the ten channels make 53. This catches stray or
    // doubled lines that the searches above would not notice.
    EXPECT_EQ(lines_of(text).size(), lines_of(foreign).size() + 5 * channels.size());
    EXPECT_FALSE(test::file_exists(config_new));
}

}  // namespace
}  // namespace vantro
