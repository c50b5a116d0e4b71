// Moving a direction by given offsets, and the whole path from a context.
#include <cmath>

#include "numbers/q16.h"
#include "fixture.h"
#include "misalignment/compensate.h"

namespace vantro::test {
namespace {

using misalignment::compensate_f;
using misalignment::compensate_x;
using misalignment::Direction;
using misalignment::Offset;

// One row holds the offset in degrees, the direction it is applied to and the expected direction.
// A flag of 1 applies the offset, 0 takes it back.
struct Move {
    const char *name;
    float po;
    float to;
    int flag;
    float pan;
    float tilt;
    float pan_out;
    float tilt_out;
};

TEST(CompensateTest, FloatForm)
{
    // Away from the horizon a one degree offset rotates the direction, so pan 30 at tilt 45 moves
    // by more than a degree; at tilt 0.3 it is simply added, 10 + 1 = 11. Wrapping takes off a
    // full turn: 170 + 15 = 185 becomes -175, and 179.8 + 1 = 180.8 becomes -179.2. Offsets below
    // 0.01 in size leave the direction alone, even a pan of 200 that would otherwise wrap.
    const Move cases[] = {
        {"rotation", 1, 1, 1, 30, 45, 31.438723f, 45.991127f},
        {"rotation taken back", 1, 1, 0, 30, 45, 28.610397f, 43.991428f},
        {"dead band", 0.005f, -0.009f, 1, 30, 45, 30, 45},
        {"dead band does not wrap", 0.001f, 0, 1, 200, 10, 200, 10},
        {"dead band bound is strict", 0.01f, 0, 1, 10, 0.3f, 10.01f, 0.3f},
        {"plain addition near the horizon", 1, 1, 1, 10, 0.3f, 11, 1.3f},
        {"plain subtraction near the horizon", 1, 1, 0, 10, -0.3f, 9, -1.3f},
        {"near tilt 180, wrapped and flipped", 1, 1, 1, 10, 179.8f, 9, -179.20001f},
        {"pan wraps once, no flip", 15, 0, 1, 170, 0, -175, 0},
        {"clamped over the pole, flipped, not wrapped again", 0, 2, 1, 0, 89, 67.00322f, -267.43747f},
        {"clamped, no flip", 2, 0, 1, 0, -89, 67.044365f, -87.43746f},
    };
    for (const Move &m : cases) {
        SCOPED_TRACE(m.name);
        const Direction<float> d = compensate_f({m.po, m.to}, m.flag, m.pan, m.tilt);
        // Compares bit patterns, so a difference in the last place or in the sign of zero fails.
        EXPECT_EQ(float_bits(d.pan_deg), float_bits(m.pan_out)) << d.pan_deg;
        EXPECT_EQ(float_bits(d.tilt_deg), float_bits(m.tilt_out)) << d.tilt_deg;
    }
}

TEST(CompensateTest, FixedPointForm)
{
    struct Case {
        const char *name;
        Offset<q16> offset;
        int flag;
        q16 pan;
        q16 tilt;
        q16 pan_out;
        q16 tilt_out;
    };
    // 65536 is one degree, and 2060368 / 65536 is about 31.4387, matching the float form. The dead
    // band bound of 0.01 degree is 655.36 raw units, so 655 still lies inside. Its inputs sit one
    // raw unit off 30 and -45 degrees, which makes a change of a single unit visible.
    const Case cases[] = {
        {"rotation", {65536, 65536}, 1, q16_from_int(30), q16_from_int(45), 2060368, 3014075},
        {"rotation taken back", {65536, 65536}, 0, q16_from_int(30), q16_from_int(45), 1875011, 2883022},
        {"dead band gives the raw arguments", {655, -655}, 1, 1966081, -2949119, 1966081, -2949119},
        {"plain addition", {65536, 65536}, 1, q16_from_int(10), 19661, q16_from_int(11), 85197},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        const Direction<q16> d = compensate_x(k.offset, k.flag, k.pan, k.tilt);
        EXPECT_EQ(d.pan_deg, k.pan_out);
        EXPECT_EQ(d.tilt_deg, k.tilt_out);
    }
}

// Gives these tests a suite name of their own while keeping the clean root and empty log of the
// base fixture.
class CompensateContextTest : public MisalignmentTest {};

// The offsets come from the context: the fade near the nadir removes them,
// and so does a calibration without step counts.
TEST_F(CompensateContextTest, DirectionUnchangedWhereTheLookupGivesNothing)
{
    struct Case {
        const char *file;
        float tilt;
    };
    const std::string without_steps = "PTZCAL_MECH_OFFSET=-12,6\nPTZCAL_OPT_OFFSET=1,4,-2;10,6,-1;30,9,3\n";
    // An empty text here means that no file is written at all, not that an empty one is.
    const Case cases[] = {{"", 45}, {example_file, -90}, {example_file, 88}, {without_steps.c_str(), 45}};
    for (const Case &k : cases) {
        for (bool float_mode : {false, true}) {
            SCOPED_TRACE(std::string(k.file) + ", tilt " + std::to_string(k.tilt) + ", " + mode_name(float_mode));
            // The previous round's file would otherwise still be there when the next context is
            // created.
            clear_root();
            if (k.file[0] != '\0')
                write_calibration(k.file);
            Context c = make_context(float_mode);
            float pan = 0, tilt = 0;
            vantro_compensate_misalignment_offset_f(c.get(), 5.5f, 1, 30, k.tilt, &pan, &tilt);
            EXPECT_EQ(pan, 30.0f);
            EXPECT_EQ(tilt, k.tilt);
            q16 pan_x = 0, tilt_x = 0;
            // 360448 is zoom 5.5 in q16. The float call applies the offset and this one takes it
            // back, so both directions are covered.
            vantro_compensate_misalignment_offset(c.get(), 360448, 0, q16_from_int(30), q16_from_float(k.tilt), &pan_x,
                                                  &tilt_x);
            EXPECT_EQ(pan_x, q16_from_int(30));
            EXPECT_EQ(tilt_x, q16_from_float(k.tilt));
        }
    }
}

// Applying the offsets and taking them back from the example calibration
// moves by the same amount in opposite directions (up to rounding).
TEST_F(CompensateContextTest, ExampleCalibrationAppliedAndTakenBack)
{
    write_calibration(example_file);
    Context c = make_context(true);
    float pan, tilt;
    // Zoom 5.5 lies halfway between the entries at 1 and 10, giving -11 pan and 4.5 tilt steps.
    // With 720 and 360 steps per turn that is -5.5 and 4.5 degrees. Tilt 0.2 is close enough to
    // the horizon for plain addition, so pan becomes 20 - 5.5 = 14.5.
    vantro_compensate_misalignment_offset_f(c.get(), 5.5f, 1, 20.0f, 0.2f, &pan, &tilt);
    EXPECT_EQ(pan, 14.5f);
    EXPECT_EQ(tilt, 0.2f + 4.5f);
    vantro_compensate_misalignment_offset_f(c.get(), 5.5f, 0, 20.0f, 0.2f, &pan, &tilt);
    EXPECT_EQ(pan, 25.5f);
    EXPECT_EQ(tilt, 0.2f - 4.5f);
}

// Taking the offsets back from a compensated direction is no exact inverse:
// the undo turns by the offsets at the moved direction's tilt, on the sphere,
// where applying them turned from the old one. The misses the header states,
// for offsets of -6 in pan and 4 in tilt (zoom 10), at any pan.
TEST_F(CompensateContextTest, TakingBackMissesByWhatTheHeaderStates)
{
    write_calibration(example_file);
    Context c = make_context(true);
    struct Case {
        float tilt;
        float pan_miss, tilt_miss;  // at most, in degrees
    } cases[] = {
        {0.0f, 0.015f, 0.022f},
        {10.0f, 0.093f, 0.133f},
        {30.0f, 0.33f, 0.39f},
        {60.0f, 1.84f, 1.16f},
    };
    for (const Case &k : cases)
        for (float pan : {-170.0f, -45.0f, 0.0f, 10.0f, 137.5f}) {
            SCOPED_TRACE(testing::Message() << "pan " << pan << ", tilt " << k.tilt);
            float moved_pan, moved_tilt, back_pan, back_tilt;
            vantro_compensate_misalignment_offset_f(c.get(), 10.0f, 1, pan, k.tilt, &moved_pan, &moved_tilt);
            vantro_compensate_misalignment_offset_f(c.get(), 10.0f, 0, moved_pan, moved_tilt, &back_pan, &back_tilt);
            EXPECT_LE(std::fabs(vantro_get_pan_delta(back_pan, pan)), k.pan_miss);
            EXPECT_LE(std::fabs(back_tilt - k.tilt), k.tilt_miss);
            // A miss, not rounding.
            EXPECT_GE(std::fabs(vantro_get_pan_delta(back_pan, pan)), k.pan_miss * 0.9f);
        }
    float pan, tilt;
    vantro_compensate_misalignment_offset_f(c.get(), 10.0f, 1, 10.0f, 0.0f, &pan, &tilt);
    EXPECT_EQ(pan, 4.0f);
    EXPECT_EQ(tilt, 4.0f);
    vantro_compensate_misalignment_offset_f(c.get(), 10.0f, 0, pan, tilt, &pan, &tilt);
    EXPECT_EQ(pan, 9.98526382f);
    EXPECT_EQ(tilt, -0.0218391027f);
}

}  // namespace
}  // namespace vantro::test
