// Helpers of the overview-lens tests: owned contexts, field-by-field
// comparison and the text a default context is saved as.
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "files/paths.h"
#include "support/test_support.h"
#include "vantro.h"

namespace vantro::test {

// Lets a unique_ptr own a context that has to go back through the library's own delete function
// instead of plain delete.
struct OvraDeleter {
    void operator()(vantro_ovra_context *c) const { vantro_ovra_context_delete(c); }
};
using OvraContext = std::unique_ptr<vantro_ovra_context, OvraDeleter>;

inline vantro_ovra_context ovra_defaults()
{
    // Zeroed first, so a field that the defaults might leave alone still has a fixed value when
    // contexts are compared.
    vantro_ovra_context c{};
    set_context_to_default(&c);
    return c;
}

// The name tells the four compensators apart in a failure, as they share these lines. Comparison
// is exact: 0 equals -0, and a NaN fails even against itself.
inline void expect_same_compensator(const ovra_compensator &a, const ovra_compensator &b, const char *name)
{
    EXPECT_EQ(a.type, b.type) << name;
    EXPECT_EQ(a.A, b.A) << name;
    EXPECT_EQ(a.B, b.B) << name;
    EXPECT_EQ(a.C, b.C) << name;
    EXPECT_EQ(a.D, b.D) << name;
}

// Every field, exactly (padding aside).
inline void expect_same(const vantro_ovra_context &a, const vantro_ovra_context &b)
{
    EXPECT_EQ(a.center_x, b.center_x);
    EXPECT_EQ(a.center_y, b.center_y);
    EXPECT_EQ(a.field_angle, b.field_angle);
    EXPECT_EQ(a.radius_x, b.radius_x);
    EXPECT_EQ(a.radius_y, b.radius_y);
    EXPECT_EQ(a.rotation, b.rotation);
    EXPECT_EQ(a.mirror, b.mirror);
    expect_same_compensator(a.pan_comp, b.pan_comp, "pan_comp");
    expect_same_compensator(a.tilt_comp, b.tilt_comp, "tilt_comp");
    expect_same_compensator(a.x_comp, b.x_comp, "x_comp");
    expect_same_compensator(a.y_comp, b.y_comp, "y_comp");
    EXPECT_EQ(a.ovra_center_pan, b.ovra_center_pan);
    EXPECT_EQ(a.ovra_center_tilt, b.ovra_center_tilt);
}

// Values carry six decimals, so the radius 0.3046875 appears as 0.304688 and the text does not
// hold it exactly. Rotation and mirror are not part of the saved text.
inline const std::string default_file_text =
    "[common]\n"
    "ovra_center_pan = 0.000000\n"
    "ovra_center_tilt = -90.000000\n"
    "[lens_charac]\n"
    "center_x = 0.500000\n"
    "center_y = 0.500000\n"
    "radius_x = 0.304688\n"
    "radius_y = 0.541667\n"
    "field_angle = 99.000000\n"
    "[pan_comp]\ntype = 0\nA = 0.000000\nB = 0.000000\nC = 0.000000\nD = 0.000000\n"
    "[tilt_comp]\ntype = 0\nA = 0.000000\nB = 0.000000\nC = 0.000000\nD = 0.000000\n"
    "[x_comp]\ntype = 0\nA = 0.000000\nB = 0.000000\nC = 0.000000\nD = 0.000000\n"
    "[y_comp]\ntype = 0\nA = 0.000000\nB = 0.000000\nC = 0.000000\nD = 0.000000\n";

// Starts every test with an empty configuration directory and no messages.
class OvraFiles : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // Also clears what an aborted run left behind. A derived SetUp must call this one before
        // it writes files, or they are deleted here.
        remove_tree(root());
        make_dirs(paths::config_dir);
        clear_syslog();
    }
    void TearDown() override { remove_tree(root()); }

    static std::string conf() { return paths::ovra_config; }
    static std::string backup() { return paths::ovra_backup; }
    // Must match the name the save uses, or checks that the file is gone would prove nothing; the
    // failed rename, which expects it to exist, confirms the name.
    static std::string temp() { return conf() + ".tmp"; }
};

}  // namespace vantro::test
