// Offsets at a zoom and tilt, in both forms, from contexts of both modes.
#include <cmath>

#include "numbers/q16.h"
#include "fixture.h"

namespace vantro::test {
namespace {

struct Lookup {
    float zoom;
    float tilt;
    float pan_f;
    float tilt_f;
    q16 pan_x;
    q16 tilt_x;
};

void check(vantro_context *c, const Lookup &k)
{
    SCOPED_TRACE("zoom " + std::to_string(k.zoom) + ", tilt " + std::to_string(k.tilt));
    float pan = 99, tilt = 99;
    vantro_get_misalignment_offset_f(c, k.zoom, k.tilt, &pan, &tilt);
    EXPECT_EQ(float_bits(pan), float_bits(k.pan_f)) << pan;
    EXPECT_EQ(float_bits(tilt), float_bits(k.tilt_f)) << tilt;
    q16 pan_x = 99, tilt_x = 99;
    vantro_get_misalignment_offset(c, q16_from_float(k.zoom), q16_from_float(k.tilt), &pan_x, &tilt_x);
    EXPECT_EQ(pan_x, k.pan_x);
    EXPECT_EQ(tilt_x, k.tilt_x);
}

class OffsetTest : public MisalignmentTest {
  protected:
    // A context whose table comes from the given texts, with 720 pan and 360
    // tilt steps per turn.
    static Context with_texts(bool float_mode, const char *opt, const char *mech)
    {
        Context c = make_context(float_mode);
        set_texts(c.get(), opt, mech);
        c->pan_rotation_steps = 720;
        c->tilt_rotation_steps = 360;
        c->mo_status = 1;
        EXPECT_EQ(vantro_set_misalignment_data(c.get()), 0);
        return c;
    }
};

constexpr q16 raw(double deg) { return static_cast<q16>(deg * 65536.0); }

TEST_F(OffsetTest, ExampleTable)
{
    const Lookup cases[] = {
        {5.5f, 0, -5.5f, 4.5f, -360448, 294912},
        {1, 0, -5, 5, raw(-5), raw(5)},
        {10, 0, -6, 4, raw(-6), raw(4)},
        {20, 0, -6.75f, 2, raw(-6.75), raw(2)},
        {30, 0, -7.5f, 0, raw(-7.5), 0},
        {40, 0, -7.5f, 0, raw(-7.5), 0},  // no extrapolation above the table
        {0.5f, 0, -5, 5, raw(-5), raw(5)},  // below the table: the first entry
        {-3, 0, -5, 5, raw(-5), raw(5)},
        // The zero range around both poles.
        {5.5f, -90, 0, 0, 0, 0},
        {5.5f, -95, 0, 0, 0, 0},
        {5.5f, -85, 0, 0, 0, 0},
        {5.5f, 85, 0, 0, 0, 0},
        {5.5f, 90, 0, 0, 0, 0},
        {5.5f, 95, 0, 0, 0, 0},
        // The fade near the nadir only.
        {5.5f, -80, -1.8333334f, 1.5f, -120147, 98303},
        {5.5f, -100, -1.8333334f, 1.5f, -120147, 98303},
        {5.5f, -75, -3.6666667f, 3.0f, -240300, 196610},
        {5.5f, -110, -5.5f, 4.5f, -360448, 294912},
        {5.5f, -70, -5.5f, 4.5f, -360448, 294912},
        {5.5f, 80, -5.5f, 4.5f, -360448, 294912},
        {5.5f, 100, -5.5f, 4.5f, -360448, 294912},
    };
    write_calibration(example_file);
    for (bool float_mode : {false, true}) {
        SCOPED_TRACE(mode_name(float_mode));
        Context c = make_context(float_mode);
        for (const Lookup &k : cases)
            check(c.get(), k);
    }
}

// Step counts whose 360 / N has no exact float: the product with 360 is
// rounded before the division, never 360 / N first (that rounds twice and
// moves each float below by one unit in the last place, and three of the
// four raw values by one).
TEST_F(OffsetTest, StepsBecomeDegreesThroughTheProductFirst)
{
    const Lookup cases[] = {
        {1, 0, 32.0132828f, -29.9300003f, 2098023, -1961493},
        {10, 0, -10.5433598f, 8.18000031f, -690970, 536085},
        {40, 0, -10.5433598f, 8.18000031f, -690970, 536085},
    };
    for (bool float_mode : {false, true}) {
        SCOPED_TRACE(mode_name(float_mode));
        Context c = with_texts(float_mode, "1,-9106,2993;10,2999,-818", "0,0");
        c->pan_rotation_steps = 102400;
        c->tilt_rotation_steps = 36000;
        for (const Lookup &k : cases)
            check(c.get(), k);
    }
}

// One raw step into the fade from the zero range, the weight rounds to 0.
TEST_F(OffsetTest, FixedPointFadeStartsAtZero)
{
    write_calibration(example_file);
    Context c = make_context(false);
    for (q16 tilt : {raw(-85) + 1, raw(-95) - 1}) {
        q16 pan = 1, tilt_offset = 1;
        vantro_get_misalignment_offset(c.get(), 360448, tilt, &pan, &tilt_offset);
        EXPECT_EQ(pan, 0) << tilt;
        EXPECT_EQ(tilt_offset, 0) << tilt;
    }
}

TEST_F(OffsetTest, OneEntryHoldsAtEveryZoom)
{
    for (bool float_mode : {false, true}) {
        SCOPED_TRACE(mode_name(float_mode));
        Context c = with_texts(float_mode, "1,4,-2", "0,0");
        for (float zoom : {0.5f, 1.0f, 50.0f})
            check(c.get(), {zoom, 0, -2, 2, raw(-2), raw(2)});
    }
}

TEST_F(OffsetTest, EqualZoomsGiveTheFirstEntry)
{
    for (bool float_mode : {false, true}) {
        SCOPED_TRACE(mode_name(float_mode));
        Context c = with_texts(float_mode, "5,4,-2;5,8,-6", "0,0");
        check(c.get(), {5, 0, -2, 2, raw(-2), raw(2)});
        check(c.get(), {6, 0, -4, 6, raw(-4), raw(6)});  // above: the last entry
    }
}

// Without the motor steps of a turn an axis has no calibration: offset 0,
// where dividing would give an infinite or NaN offset.
TEST_F(OffsetTest, ZeroStepCountGivesZeroOffset)
{
    for (bool float_mode : {false, true}) {
        SCOPED_TRACE(mode_name(float_mode));
        Context c = with_texts(float_mode, "1,4,-2;10,6,-1;30,9,3", "-12,6");
        c->pan_rotation_steps = 0;
        check(c.get(), {5.5f, 0, 0, 4.5f, 0, 294912});
        c->pan_rotation_steps = 720;
        c->tilt_rotation_steps = 0;
        check(c.get(), {5.5f, 0, -5.5f, 0, -360448, 0});
        check(c.get(), {30, 0, -7.5f, 0, raw(-7.5), 0});  // 0 steps over 0 would be NaN
    }
}

TEST_F(OffsetTest, NoUsableCalibrationGivesZero)
{
    Context c = with_texts(true, "1,4,-2", "0,0");
    c->mo_status = 2;
    check(c.get(), {1, 0, 0, 0, 0, 0});
    c->mo_status = 1;
    set_texts(c.get(), "", "");
    ASSERT_EQ(vantro_set_misalignment_data(c.get()), 0);
    check(c.get(), {1, 0, 0, 0, 0, 0});
}

}  // namespace
}  // namespace vantro::test
