// The fixed paths of vantro_rooted: the compile-time prefix until a root is
// set, then that root, and the library's sources open what lies there.
#include <gtest/gtest.h>

#include <string>

#include "files/paths.h"
#include "support/test_support.h"
#include "vantro.h"

namespace vantro {
namespace {

// The root is state shared by the whole process, so a test that moves it has to put it back or
// later tests would open files elsewhere.
class RootedPaths : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body, which keeps the tests from working at the
        // top of the real file system.
        ASSERT_FALSE(test::root().empty());
        test::remove_tree(camera);
    }
    void TearDown() override
    {
        paths::set_root(test::root());
        test::remove_tree(camera);
    }
    const std::string camera = test::root() + "/copy_of_a_camera";
};

TEST_F(RootedPaths, StartUnderTheCompileTimePrefix)
{
    // Holds in any test order because TearDown restores this same prefix.
    EXPECT_EQ(paths::root(), test::root());
    EXPECT_EQ(std::string(paths::ovra_config), test::root() + "/etc/vantro/ovra.conf");
    EXPECT_STREQ(paths::misalignment_data.on_camera(), "/var/run/ptz/mo_data_file");
}

TEST_F(RootedPaths, TheRootIsPutInFrontAsGiven)
{
    // The same path objects give new text after each change of root. Only strings are compared, so
    // the directory need not exist.
    paths::set_root("/srv/cam");
    EXPECT_EQ(paths::root(), "/srv/cam");
    EXPECT_STREQ(paths::remote_config, "/srv/cam/etc/vantro/remoteptz.conf");
    EXPECT_STREQ(paths::remote_config_new.c_str(), "/srv/cam/etc/vantro/remoteptz.conf.new");
    EXPECT_STREQ(paths::projection_marker, "/srv/cam/usr/share/vantro/vantro_projection.conf");
    // An empty root yields the bare camera paths; nothing may be opened while it is set.
    paths::set_root("");
    EXPECT_STREQ(paths::ovra_backup, "/etc/vantro/ovra.bak");
    EXPECT_STREQ(paths::config_dir, "/etc/vantro");
}

TEST_F(RootedPaths, TheLibraryReadsAndWritesUnderTheRoot)
{
    // The files are placed by full path before the root moves, so the library finds them only if
    // it follows set_root.
    test::write_file(camera + "/usr/share/vantro/vantro_projection.conf", "");
    test::make_dirs(camera + "/etc/vantro");
    paths::set_root(camera);
    vantro_context *c = vantro_context_create_f();
    EXPECT_EQ(vantro_context_get_projection_type(c), 1);
    vantro_context_delete(c);
    EXPECT_EQ(vantro_set_remote_center(3, 1.5f, -2.0f, 4, 0), 0);
    EXPECT_EQ(test::read_file(camera + "/etc/vantro/remoteptz.conf"),
              "[channel_3]\ncenter_pan = 1.500000\ncenter_tilt = -2.000000\n"
              "calibration_status = 4\nauto_calibrated = 0\n");

    paths::set_root(test::root());
    // Type 2 shows that the marker is looked up again under the current root. It needs
    // test::root() to hold no marker, and this fixture clears only the camera directory.
    c = vantro_context_create_f();
    EXPECT_EQ(vantro_context_get_projection_type(c), 2);
    vantro_context_delete(c);
}

}  // namespace
}  // namespace vantro
