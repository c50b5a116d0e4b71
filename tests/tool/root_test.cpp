// --root DIR: every command reads the library's fixed files under DIR, a copy
// of a camera's files, and the test root stays as it was.
#include <gtest/gtest.h>

#include "support/test_support.h"
#include "tool_test_support.h"
#include "vantro.h"

namespace {

using vantro::test::f;
using vantro::test::line;
using vantro::test::vantro_tool;

// Builds a small copy of a camera's file system in a scratch directory. The path is a member, so
// it exists before SetUp and is shared by write and TearDown.
class ToolRoot : public ::testing::Test {
  protected:
    void SetUp() override
    {
        vantro::test::remove_tree(camera);
        // The offsets shown later are computed from these numbers. At zoom 1 the pan is -12 / 2 -
        // 4 = -10 and the tilt is 6 / 2 + 2 = 5: half the mechanical offset less the optical one
        // of that zoom.
        write("/var/run/ptz/mo_data_file",
              "PTZCAL_MECH_OFFSET = -12,6\nPTZCAL_OPT_OFFSET = 1,4,-2;10,6,-1;30,9,3\n"
              "PAN_ROTATION_STEPS = 720\nTILT_ROTATION_STEPS = 360\n");
        write("/etc/vantro/remoteptz.conf",
              "[channel_2]\ncenter_pan = 12.5\ncenter_tilt = -3.25\ncalibration_status = 7\n"
              "auto_calibrated = 1\n[lens_fov]\nvfov = 55.5\n");
        write("/etc/vantro/ovra.conf", "[lens_charac]\nfield_angle = 80\n");
        // The file is empty because its presence alone switches the default model.
        write("/usr/share/vantro/vantro_projection.conf", "");
    }
    void TearDown() override { vantro::test::remove_tree(camera); }

    void write(const std::string &path, const std::string &text) { vantro::test::write_file(camera + path, text); }

    const std::string camera = vantro::test::scratch_dir() + "/camera";
};

TEST_F(ToolRoot, EveryReaderTakesTheCamerasFiles)
{
    // The output must name the file with the directory in front, which proves where the data came
    // from, since the same file is missing in the test root.
    auto r = vantro_tool({"--root", camera, "misalignment", "show"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "status loaded\nfile " + camera +
                         "/var/run/ptz/mo_data_file\npan_rotation_steps 720\ntilt_rotation_steps 360\n"
                         "mech_offset -12,6\nopt_offset 1,4,-2;10,6,-1;30,9,3\n1 -10 5\n10 -12 4\n30 -15 0\n");
    // The flag also after the command.
    r = vantro_tool({"remote", "show", "--channel", "2", "--root", camera});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "12.5 -3.25 7 1\n");
    r = vantro_tool({"--root", camera, "remote", "lens-fov", "--size", "1920x1080"});
    EXPECT_EQ(r.out, "98.666290283203125 6466194 55.5 3637248\n");
    r = vantro_tool({"--root", camera, "ovra", "show", "--json"});
    EXPECT_NE(r.out.find("\"field_angle\": 80,"), std::string::npos) << r.out;

    // The projection marker makes the equidistant model the default.
    vantro_context *c = vantro_context_create_f();
    vantro_set_horiz_fov_f(c, 60);
    vantro_set_pic_dim(c, 1920, 1080);
    // Indexed by the model number, so the places 1 and 2 are used.
    std::string want[3];
    for (int model : {1, 2}) {
        vantro_set_projection_type(c, model);
        float sx, sy, off = vantro_ptz_to_screen(c, &sx, &sy, 10, 5);
        want[model] = line({f(sx), f(sy), f(off)});
    }
    vantro_context_delete(c);
    EXPECT_EQ(vantro_tool({"--root", camera, "to-screen", "--hfov", "60", "--size", "1920x1080", "10", "5"}).out,
              want[1]);
    // The same command without --root finds no marker file and falls back to model 2. The pair of
    // checks shows that the default follows the files and not the build.
    EXPECT_EQ(vantro_tool({"to-screen", "--hfov", "60", "--size", "1920x1080", "10", "5"}).out, want[2]);
    // Without --root: the build's own (empty) test root.
    r = vantro_tool({"misalignment", "show"});
    // A missing file is reported as a state in the output, and the path that was tried is still
    // named.
    EXPECT_EQ(r.out.substr(0, 15), "status missing\n") << r.out;
    EXPECT_NE(r.out.find(vantro::test::root() + "/var/run/ptz/mo_data_file"), std::string::npos) << r.out;
}

TEST_F(ToolRoot, TrailingSlashesAreDropped)
{
    // Joined as given, the path would contain "///var". The exact match on the file name shows
    // that both slashes are removed before the fixed path is added.
    auto r = vantro_tool({"--root", camera + "//", "misalignment", "show", "--json"});
    EXPECT_NE(r.out.find("\"file\": \"" + camera + "/var/run/ptz/mo_data_file\""), std::string::npos) << r.out;
}

TEST_F(ToolRoot, RootMustBeADirectory)
{
    // A path that does not exist, a regular file, and an empty string. The empty one has to be
    // refused as well; treated as no flag, it would quietly read the default root instead.
    for (const std::string &dir : {camera + "/none", camera + "/etc/vantro/ovra.conf", std::string()}) {
        auto r = vantro_tool({"--root", dir, "ovra", "show"});
        EXPECT_EQ(r.status, 2) << dir;
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("--root: "), std::string::npos) << r.err;
    }
}

}  // namespace
