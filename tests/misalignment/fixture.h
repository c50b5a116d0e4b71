// A clean test root per test, contexts of either number mode, and the
// calibration file written the way the other firmware component writes it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "files/paths.h"
#include "support/test_support.h"
#include "vantro.h"

namespace vantro::test {

using test::Context;

inline Context make_context(bool float_mode)
{
    return Context(float_mode ? vantro_context_create_f() : vantro_context_create());
}

inline const char *mode_name(bool float_mode) { return float_mode ? "float mode" : "q16 mode"; }

// The calibration of the example file: table (1, -10, 5), (10, -12, 4),
// (30, -15, 0) with 720 pan and 360 tilt steps per turn.
inline constexpr char example_file[] =
    "[ptzcal]\n"
    "PTZCAL_MECH_OFFSET = -12,6\n"
    "PTZCAL_OPT_OFFSET = 1,4,-2;10,6,-1;30,9,3\n"
    "PAN_ROTATION_STEPS = 720\n"
    "TILT_ROTATION_STEPS = 360\n";

inline void write_calibration(const std::string &contents) { write_file(paths::misalignment_data, contents); }

// Clears the test root, the calibration file (or a directory standing in
// its place) included.
inline void clear_root() { remove_tree(root()); }

inline char *owned(const char *text)
{
    char *copy = static_cast<char *>(std::malloc(std::strlen(text) + 1));
    std::strcpy(copy, text);
    return copy;
}

// Replaces the context's two texts as another component would before calling
// vantro_set_misalignment_data; null leaves a text missing.
inline void set_texts(vantro_context *c, const char *opt, const char *mech)
{
    std::free(c->opt_offset);
    std::free(c->mech_offset);
    c->opt_offset = opt ? owned(opt) : nullptr;
    c->mech_offset = mech ? owned(mech) : nullptr;
}

inline uint32_t float_bits(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

class MisalignmentTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        clear_root();
        clear_syslog();
    }
    void TearDown() override { clear_root(); }
};

}  // namespace vantro::test
