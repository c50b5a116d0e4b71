// What the remote mapping asks of the system, seen through wrappers of stat,
// calloc and the configuration reader's open (the test is linked with --wrap
// for stat, stat64, calloc and kvini_opencfg): the projection marker is
// tested once per call and the configuration file parsed once per call,
// however many evaluations a wide-lens search makes, and a window context
// that cannot be allocated fails the call cleanly.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>

#include "files/paths.h"
#include "numbers/q16.h"
#include "outside/kvini.h"
#include "remote/search.h"
#include "support/test_support.h"
#include "vantro.h"

namespace {
std::atomic<int> marker_tests{0};
std::atomic<int> config_parses{0};
std::atomic<bool> fail_calloc{false};
}  // namespace

extern "C" void *__real_calloc(size_t count, size_t size);
extern "C" void *__wrap_calloc(size_t count, size_t size)
{
    return fail_calloc ? nullptr : __real_calloc(count, size);
}

// The tree is built with 64-bit file offsets, where the C library may bind
// stat to stat64; both names are wrapped so the count holds either way.
namespace {
void count_marker(const char *path)
{
    if (std::strcmp(path, vantro::paths::projection_marker) == 0)
        ++marker_tests;
}
}  // namespace

extern "C" void *__real_kvini_opencfg(const char *path);
extern "C" void *__wrap_kvini_opencfg(const char *path)
{
    if (std::strcmp(path, vantro::paths::remote_config) == 0)
        ++config_parses;
    return __real_kvini_opencfg(path);
}

extern "C" int __real_stat(const char *path, struct stat *st);
extern "C" int __wrap_stat(const char *path, struct stat *st)
{
    count_marker(path);
    return __real_stat(path, st);
}

extern "C" int __real_stat64(const char *path, void *st);
extern "C" int __wrap_stat64(const char *path, void *st)
{
    count_marker(path);
    return __real_stat64(path, st);
}

namespace vantro {
namespace {

using test::Context;

const std::string config = test::rooted("/etc/vantro/remoteptz.conf");

// A wide-lens q16 camera, 1920 x 1080 at 110 x 62 degrees, pointed at the
// centre saved for channel 1 in an otherwise empty test root.
class WideLensCamera : public ::testing::Test {
protected:
    void SetUp() override
    {
        clean();
        test::make_dirs(test::rooted("/etc/vantro"));
        ASSERT_EQ(vantro_set_remote_center(1, 20.0f, -10.0f, 0, 0), 0);
        vantro_set_pic_dim(c.get(), 1920, 1080);
        vantro_set_horiz_fov_x(c.get(), q16_from_int(110));
        vantro_set_vert_fov_x(c.get(), q16_from_int(62));
        ASSERT_EQ(vantro_get_remote_center(c.get(), 1), 0);
    }
    void TearDown() override
    {
        fail_calloc = false;
        clean();
    }
    static void clean()
    {
        test::remove_tree(test::root());
        test::remove_file(config);
    }

    Context c{vantro_context_create()};
};

using RemoteMarker = WideLensCamera;
using RemoteNoMemory = WideLensCamera;

TEST_F(RemoteMarker, TestedOncePerCall)
{
    marker_tests = 0;
    q16 pan, tilt;
    ASSERT_EQ(vantro_to_remote_ptz(c.get(), &pan, &tilt, 100, 100), 0);
    EXPECT_EQ(marker_tests, 1);

    // A direction in the corner takes several evaluations.
    int evaluations = 0;
    q16 hfov, vfov, p, t;
    vantro_get_horiz_fov_x(c.get(), &hfov);
    vantro_get_vert_fov_x(c.get(), &vfov);
    vantro_get_pantilt_x(c.get(), &p, &t);
    remote::SearchSetup s{1920, 1080, hfov, vfov, p, t, q16_from_int(65), q16_from_int(-38), 0};
    (void)remote::search_pixel(s, [&](int x, int y, q16 *rp, q16 *rt) {
        ++evaluations;
        return vantro_to_remote_ptz(c.get(), rp, rt, x, y) == 0;
    });
    ASSERT_GT(evaluations, 1);

    marker_tests = 0;
    config_parses = 0;
    int x, y;
    (void)vantro_remote_to_pixel(c.get(), &x, &y, q16_from_int(65), q16_from_int(-38), 1);
    EXPECT_EQ(marker_tests, 1);
    EXPECT_EQ(config_parses, 1);

    // An ordinary lens creates no context at all.
    vantro_set_horiz_fov_x(c.get(), q16_from_int(60));
    marker_tests = 0;
    config_parses = 0;
    (void)vantro_remote_to_pixel(c.get(), &x, &y, q16_from_int(25), q16_from_int(-12), 1);
    (void)vantro_to_remote_ptz(c.get(), &pan, &tilt, 100, 100);
    EXPECT_EQ(marker_tests, 0);
    EXPECT_EQ(config_parses, 1);
}

TEST_F(RemoteNoMemory, WindowContextThatCannotBeMadeFailsTheCall)
{
    vantro_set_pic_rot(c.get(), 180);

    fail_calloc = true;
    q16 pan = 7, tilt = 8;
    int r = vantro_to_remote_ptz(c.get(), &pan, &tilt, 100, 100);
    int x = 7, y = 8;
    int s = vantro_remote_to_pixel(c.get(), &x, &y, q16_from_int(25), q16_from_int(-12), 1);
    fail_calloc = false;

    EXPECT_EQ(r, -1);
    EXPECT_EQ(pan, 7);
    EXPECT_EQ(tilt, 8);
    EXPECT_EQ(s, -1);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -1);
    EXPECT_EQ(c->pic_rot, 180);

    // With memory the same search succeeds.
    EXPECT_EQ(vantro_remote_to_pixel(c.get(), &x, &y, q16_from_int(25), q16_from_int(-12), 1), 0);
}

}  // namespace
}  // namespace vantro
