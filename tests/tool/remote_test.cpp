// Remote camera commands on a configuration file in the test root, compared
// with the library's known values and with direct calls.
#include <gtest/gtest.h>

#include "support/test_support.h"
#include "tool_test_support.h"

namespace {

using vantro::test::line;
using vantro::test::vantro_tool;
using vantro::test::x;

using Args = std::vector<std::string>;

// The one path that the fixture, the direct library calls and the expected messages share; error
// texts are matched against this exact string.
const std::string config = vantro::test::rooted("/etc/vantro/remoteptz.conf");

// Channel 1 lacks auto_calibrated on purpose, so its section exists yet the channel counts as
// unavailable, while channel 2 has all four keys. Tests that append to this text or compare the
// file with it rely on it ending in a newline.
const char file[] =
    "[channel_1]\n"
    "center_pan = 40.000000\n"
    "center_tilt = -10.000000\n"
    "calibration_status = 0\n"
    "[channel_2]\n"
    "center_pan = 12.500000\n"
    "center_tilt = -3.250000\n"
    "calibration_status = 7\n"
    "auto_calibrated = 1\n"
    "[lens_fov]\n"
    "vfov = 55.5\n";

// Each test starts from a freshly written copy of the configuration, so a test may rewrite or
// delete it without affecting the next one.
class ToolRemote : public ::testing::Test {
protected:
    void SetUp() override
    {
        vantro::test::remove_file(config);
        vantro::test::write_file(config, file);
    }
    void TearDown() override { vantro::test::remove_file(config); }

    // This camera as the tool sets it up, centred on channel 2.
    static vantro_context *context(int hfov, int vfov)
    {
        // The caller owns the returned context and has to release it with vantro_context_delete.
        vantro_context *c = vantro_context_create();
        vantro_set_pic_dim(c, 1920, 1080);
        // Whole degrees become 16.16 fixed point: 60 turns into 3932160.
        vantro_set_horiz_fov_x(c, hfov * 65536);
        vantro_set_vert_fov_x(c, vfov * 65536);
        // Has to agree with the "--model 2" passed to the tool, or the two sides would compute
        // with different projections.
        vantro_set_projection_type(c, 2);
        // An ASSERT macro returns without a value and so cannot be used in a function that returns
        // a pointer; a failure here is recorded and the context is still handed back.
        EXPECT_EQ(vantro_get_remote_center(c, 2), 0);
        return c;
    }
};

// Takes the first list by value, so a base command can be reused for every case of a loop.
Args with(Args a, const Args &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(ToolRemote, ShowAndLensFieldOfView)
{
    auto r = vantro_tool({"remote", "show", "--channel", "2"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "12.5 -3.25 7 1\n");
    r = vantro_tool({"remote", "show", "--channel", "2", "--json"});
    EXPECT_EQ(r.out, "{\"center_pan\": 12.5, \"center_tilt\": -3.25, \"calibration_status\": 7, \"auto_calibrated\": 1}\n");
    r = vantro_tool({"remote", "lens-fov", "--size", "1920x1080"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The configuration gives only vfov = 55.5, which is 3637248 in 16.16. The horizontal value
    // matches scaling it by the picture's aspect ratio: 1920/1080 cut to 16.16 is 116508, and 55.5
    // * 116508 = 6466194.
    EXPECT_EQ(r.out, line({x(6466194), x(3637248)}));
}

TEST_F(ToolRemote, MissingChannelOrLensIsAFailure)
{
    // Three causes with one outcome: channel 1 has an incomplete section, channel 3 has none, and
    // 1000000 lies outside the range that can be read. a[3] is the channel number in each list.
    for (Args a : {Args{"remote", "show", "--channel", "1"}, Args{"remote", "show", "--channel", "3"},
                   Args{"remote", "to-ptz", "--channel", "1", "--size", "1920x1080", "960", "540"},
                   Args{"remote", "to-pixel", "--channel", "1000000", "--size", "1920x1080", "0", "0"}}) {
        auto r = vantro_tool(a);
        EXPECT_EQ(r.status, 1) << a[3];
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("is not available"), std::string::npos) << r.err;
    }
    // Channel 2 is complete here but [lens_fov] is gone, so zoom without --hfov has no angle to
    // work from. That is a failure with status 1, not a usage error with status 2.
    vantro::test::write_file(config, "[channel_2]\ncenter_pan = 1\ncenter_tilt = 2\ncalibration_status = 0\nauto_calibrated = 0\n");
    auto r = vantro_tool({"remote", "zoom", "--size", "1920x1080", "960", "540", "192"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no lens field of view"), std::string::npos) << r.err;
    vantro::test::remove_file(config);
    r = vantro_tool({"remote", "show", "--channel", "2"});
    EXPECT_EQ(r.status, 1);
}

// A channel beyond the reader's section names is refused before anything is
// written; the ends of the range save and read back.
TEST_F(ToolRemote, SetCenterRefusesChannelsThatCannotBeReadBack)
{
    // 1000000 and -100000 are the first values outside the range at either end. The "--" ends the
    // options, so that a negative channel is taken as an argument.
    for (const char *channel : {"99999999", "1000000", "-100000"}) {
        auto r = vantro_tool({"remote", "set-center", "--", channel, "1", "1"});
        EXPECT_EQ(r.status, 2) << channel;
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("could never be read back: the library reads channels -99999 to 999999 only"),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(vantro::test::read_file(config), file);
    }
    // Both names, channel_999999 and channel_-99999, are 14 characters long. Neither section
    // exists beforehand, so saving creates it with both calibration fields at 0.
    for (const char *channel : {"999999", "-99999"}) {
        auto r = vantro_tool({"remote", "set-center", "--", channel, "1", "2"});
        EXPECT_EQ(r.status, 0) << channel << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(vantro_tool({"remote", "show", "--channel", channel}).out, "1 2 0 0\n") << channel;
    }
}

// "Not available" says which cause it is; a section the reader does not see
// is named, and saving into it warns.
TEST_F(ToolRemote, UnavailableChannelsSayWhy)
{
    // Adds a zero-padded section for channel 3 and, as the very last line, a header for channel 4
    // with no newline after it.
    vantro::test::write_file(config, std::string(file) + "[channel_03]\ncenter_pan = 1\n[channel_4]");
    auto r = vantro_tool({"remote", "show", "--channel", "1"});
    EXPECT_EQ(r.status, 1);
    // The message lists all four required keys, although only auto_calibrated is absent from this
    // section.
    EXPECT_NE(r.err.find("channel 1 is not available: its section [channel_1] in " + config +
                         " lacks one of center_pan, center_tilt, calibration_status, auto_calibrated"),
              std::string::npos)
        << r.err;
    r = vantro_tool({"remote", "show", "--channel", "3"});
    EXPECT_NE(r.err.find("channel 3 is not available: " + config +
                         " has no section [channel_3] (the library does not read [channel_03] as channel 3)"),
              std::string::npos)
        << r.err;
    // A last line without its newline is no header, for the rewrite either.
    r = vantro_tool({"remote", "to-ptz", "--channel", "4", "--size", "1920x1080", "960", "540"});
    EXPECT_EQ(r.status, 1);
    // The newline right after the section name is part of the match: it shows that no hint about a
    // similar section follows, unlike for channel 3.
    EXPECT_NE(r.err.find("channel 4 is not available: " + config + " has no section [channel_4]\n"),
              std::string::npos)
        << r.err;
    r = vantro_tool({"remote", "show", "--channel", "1000000"});
    EXPECT_NE(r.err.find("the library reads channels -99999 to 999999 only"), std::string::npos) << r.err;
    vantro::test::remove_file(config);
    r = vantro_tool({"remote", "show", "--channel", "2"});
    EXPECT_NE(r.err.find("channel 2 is not available: " + config + " does not exist"), std::string::npos) << r.err;

    vantro::test::write_file(config, "[channel_02]\ncenter_pan = 1\ncenter_tilt = 2\ncalibration_status = 7\n"
                                     "auto_calibrated = 1\n");
    r = vantro_tool({"remote", "set-center", "2", "5", "6"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("warning: the library rewrites [channel_02] as channel 2 but reads channel 2 only from "
                         "a section [channel_2]"),
              std::string::npos)
        << r.err;
    // The library's rewrite stays as it is.
    EXPECT_EQ(vantro::test::read_file(config),
              "[channel_02]\ncenter_pan = 5.000000\ncenter_tilt = 6.000000\ncalibration_status = 0\n"
              "auto_calibrated = 0\n");
    // With the readable section there too, no warning.
    vantro::test::write_file(config, std::string(file) + "[channel_02]\n");
    r = vantro_tool({"remote", "set-center", "2", "5", "6"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
}

TEST_F(ToolRemote, ZoomOfRegions)
{
    // The expected values fit a rounded angle per pixel: 110 * 65536 / 1920 is about 3754.67,
    // taken as 3755, and 3755 * 192 = 720960. Moving the point to 480 changes nothing, a width of
    // -192 counts like 192, and widths 0 and 1 both give 0.
    Args zoom = {"remote", "zoom", "--hfov", "110", "--size", "1920x1080"};
    struct Case {
        Args point;
        q16 raw;
    } cases[] = {
        {{"960", "540", "192"}, 720960},  {{"960", "540", "1920"}, 7209600}, {{"480", "540", "192"}, 720960},
        {{"960", "540", "0"}, 0},         {{"960", "540", "1"}, 0},          {{"960", "540", "--", "-192"}, 720960},
    };
    for (const auto &c : cases) {
        auto r = vantro_tool(with(zoom, c.point));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, line({x(c.raw)})) << c.point[2];
    }
}

TEST_F(ToolRemote, PixelToRemoteDirectionMatchesTheLibrary)
{
    for (int hfov : {60, 110}) {
        vantro_context *c = context(hfov, hfov == 60 ? 40 : 62);
        std::string input, want;
        // Walks the picture's diagonal from 0,0 to 1920,1080 in 41 points and meets the centre
        // 960,540 at i = 20. All points go to the tool as input of a single run, so its output
        // must keep their order.
        for (int i = 0; i <= 40; ++i) {
            int px = 48 * i, py = 27 * i;
            q16 pan, tilt;
            ASSERT_EQ(vantro_to_remote_ptz(c, &pan, &tilt, px, py), 0);
            input += std::to_string(px) + " " + std::to_string(py) + "\n";
            want += line({x(pan), x(tilt)});
        }
        vantro_context_delete(c);
        auto r = vantro_tool({"remote", "to-ptz", "--channel", "2", "--hfov", std::to_string(hfov), "--vfov",
                              hfov == 60 ? "40" : "62", "--size", "1920x1080", "--model", "2"},
                             input);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, want) << hfov;
    }
    // The centre of the picture is the channel's centre.
    auto r = vantro_tool({"remote", "to-ptz", "--channel", "2", "--hfov", "60", "--vfov", "40", "--size",
                          "1920x1080", "--model", "2", "960", "540"});
    // The 12 characters cover the pan only, in degrees and as 12.5 * 65536 = 819200; the tilt is
    // not compared here.
    EXPECT_EQ(r.out.substr(0, 12), "12.5 819200 ") << r.out;
}

TEST_F(ToolRemote, RemoteDirectionToPixelMatchesTheLibrary)
{
    for (int hfov : {60, 110}) {
        Args cmd = {"remote", "to-pixel", "--channel", "2", "--hfov", std::to_string(hfov), "--vfov",
                    hfov == 60 ? "40" : "62", "--size", "1920x1080", "--model", "2"};
        // The first direction is the centre of channel 2, the others lie up to 137.5 degrees of
        // pan away from it. Naming std::pair once fixes the type for the remaining braces.
        for (auto [pan, tilt] : {std::pair{12.5, -3.25}, {30.0, 5.0}, {-10.0, -20.0}, {150.0, 60.0}}) {
            vantro_context *c = context(hfov, hfov == 60 ? 40 : 62);
            int px = 7, py = 7;
            int rc = vantro_remote_to_pixel(c, &px, &py, static_cast<q16>(pan * 65536), static_cast<q16>(tilt * 65536), 2);
            vantro_context_delete(c);
            auto r = vantro_tool(with(cmd, {std::to_string(pan), std::to_string(tilt)}));
            // The library's own result decides which outcome is expected, so a direction it cannot
            // place must make the tool fail with status 1 instead of printing a pixel.
            if (rc == 0) {
                EXPECT_EQ(r.status, 0) << r.err;
                EXPECT_EQ(r.out, line({std::to_string(px), std::to_string(py)})) << hfov << " " << pan;
            } else {
                EXPECT_EQ(r.status, 1) << hfov << " " << pan;
                EXPECT_NE(r.err.find("no pixel found"), std::string::npos) << r.err;
            }
        }
    }
    // Narrow lens: the centre direction is the picture centre.
    auto r = vantro_tool({"remote", "to-pixel", "--channel", "2", "--hfov", "60", "--vfov", "40", "--size",
                          "1920x1080", "12.5", "-3.25"});
    EXPECT_EQ(r.out, "960 540\n");
}

TEST_F(ToolRemote, BadArguments)
{
    // In order: no subcommand, no channel, a channel that is not a number, no picture size, --vfov
    // without --hfov, and a zoom region with two numbers instead of three. Status 2 separates
    // these from well-formed requests that cannot be met, which end with 1.
    for (Args a : {Args{"remote"}, Args{"remote", "show"}, Args{"remote", "show", "--channel", "two"},
                   Args{"remote", "to-ptz", "--channel", "2", "960", "540"},
                   Args{"remote", "to-ptz", "--channel", "2", "--size", "1920x1080", "--vfov", "40", "1", "2"},
                   Args{"remote", "zoom", "--size", "1920x1080", "--hfov", "110", "1", "2"}}) {
        auto r = vantro_tool(a);
        EXPECT_EQ(r.status, 2) << a.back();
        EXPECT_FALSE(r.err.empty());
    }
}

}  // namespace
