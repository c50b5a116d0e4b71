/*
 * Checks the camera record behind the C functions from both sides: values go in through the
 * setters and come back through the getters or are read straight from the record's fields. Several
 * tests run once on a q16 context and once on a float one, because the same setter rounds in the
 * first and stores exactly in the second. The fixture empties the test root around each test,
 * since a marker file there changes the model that a new context starts with.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "context/context.h"
#include "files/paths.h"
#include "support/test_support.h"
#include "vantro.h"

namespace vantro {
namespace {

using test::Context;

Context make(bool float_mode) { return Context(float_mode ? vantro_context_create_f() : vantro_context_create()); }

// The root is emptied before a test as well as after it, so files left by a run that was cut short
// cannot change the next result.
class ContextTest : public ::testing::Test {
  protected:
    void SetUp() override { test::remove_tree(test::root()); }
    void TearDown() override { test::remove_tree(test::root()); }
};

TEST_F(ContextTest, NewContextIsZeroInBothModes)
{
    for (bool float_mode : {false, true}) {
        Context c = make(float_mode);
        ASSERT_NE(c, nullptr);
        // The outputs start at 1, so a getter that wrote nothing would fail the checks for zero.
        float p = 1, t = 1, h = 1;
        vantro_get_pantilt_f(c.get(), &p, &t);
        vantro_get_horiz_fov_f(c.get(), &h);
        EXPECT_EQ(p, 0.0f);
        EXPECT_EQ(t, 0.0f);
        EXPECT_EQ(h, 0.0f);
        int w = 1, ht = 1;
        vantro_get_pic_dim(c.get(), &w, &ht);
        EXPECT_EQ(w, 0);
        EXPECT_EQ(ht, 0);
        EXPECT_EQ(c->pic_rot, 0);
        EXPECT_EQ(c->mo_status, 0);
        EXPECT_EQ(c->mo_table, nullptr);
        EXPECT_EQ(c->opt_offset, nullptr);
        EXPECT_EQ(c->mech_offset, nullptr);
        EXPECT_EQ(c->vert_fov_set, 0);
        // The whole word is compared, so a new context may carry the number mode and no other
        // flag.
        EXPECT_EQ(c->flags, float_mode ? VANTRO_FLAG_FLOAT_MODE : 0u);
    }
}

TEST_F(ContextTest, RecordLayoutIsTheFirmwareOne)
{
    // The q16 and the float form of an angle share the same four bytes; the mode flag tells which
    // one is stored.
    EXPECT_EQ(sizeof(vantro_angle), 4u);
    EXPECT_EQ(offsetof(vantro_context, pan), 0u);
    EXPECT_EQ(offsetof(vantro_context, tilt), 4u);
    EXPECT_EQ(offsetof(vantro_context, horiz_fov), 8u);
    EXPECT_EQ(offsetof(vantro_context, vert_fov), 12u);
    EXPECT_EQ(offsetof(vantro_context, vert_fov_set), 16u);
    EXPECT_EQ(offsetof(vantro_context, pic_width), 20u);
    // From here on only the order of the fields is pinned, not their byte offsets.
    EXPECT_LT(offsetof(vantro_context, mo_status), offsetof(vantro_context, flags));
    EXPECT_LT(offsetof(vantro_context, flags), offsetof(vantro_context, projection_type));
    EXPECT_EQ(sizeof(mo_entry), 12u);
}

TEST_F(ContextTest, FloatSetterOnQ16ContextRounds)
{
    Context c = make(false);
    vantro_set_pantilt_f(c.get(), 10.5f, -20.25f);
    q16 p, t;
    vantro_get_pantilt_x(c.get(), &p, &t);
    // A raw unit is 1/65536 degree: 10.5 * 65536 = 688128 and -20.25 * 65536 = -1327104, so both
    // survive the way back unchanged.
    EXPECT_EQ(p, 688128);
    EXPECT_EQ(t, -1327104);
    float pf, tf;
    vantro_get_pantilt_f(c.get(), &pf, &tf);
    EXPECT_EQ(pf, 10.5f);
    EXPECT_EQ(tf, -20.25f);

    // Two to the power -17 is half a raw unit. Halves must round away from zero on both sides, to
    // 1 and -1; plain truncation would give 0 for both.
    struct Case {
        float in;
        q16 raw;
    } cases[] = {{std::ldexp(1.0f, -17), 1}, {-std::ldexp(1.0f, -17), -1}, {0.0f, 0}};
    for (const Case &k : cases) {
        vantro_set_pantilt_f(c.get(), k.in, k.in);
        vantro_get_pantilt_x(c.get(), &p, &t);
        EXPECT_EQ(p, k.raw) << k.in;
        EXPECT_EQ(t, k.raw) << k.in;
        EXPECT_EQ(c->pan.x, k.raw);
    }
}

TEST_F(ContextTest, FixedSetterOnFloatContextConverts)
{
    Context c = make(true);
    // 98304 / 65536 = 1.5, which a float holds exactly, so the q16 getter returns the same raw
    // value.
    vantro_set_horiz_fov_x(c.get(), 98304);
    EXPECT_EQ(c->horiz_fov.f, 1.5f);
    float h;
    vantro_get_horiz_fov_f(c.get(), &h);
    EXPECT_EQ(h, 1.5f);
    q16 hx;
    vantro_get_horiz_fov_x(c.get(), &hx);
    EXPECT_EQ(hx, 98304);

    vantro_set_pantilt_x(c.get(), -1327104, 688128);
    EXPECT_EQ(c->pan.f, -20.25f);
    EXPECT_EQ(c->tilt.f, 10.5f);
}

TEST_F(ContextTest, EveryAccessorFollowsTheStorageRule)
{
    // A value that is not a whole number of raw units shows the rounding of
    // a q16 context and the exact storage of a float one.
    const float v = 12.345678f;
    for (bool float_mode : {false, true}) {
        Context c = make(float_mode);
        vantro_set_horiz_fov_f(c.get(), v);
        vantro_set_vert_fov_f(c.get(), v);
        vantro_set_pantilt_f(c.get(), v, v);
        float want = float_mode ? v : q16_to_float(q16_from_float(v));
        float h, vv, p, t;
        vantro_get_horiz_fov_f(c.get(), &h);
        vantro_get_vert_fov_f(c.get(), &vv);
        vantro_get_pantilt_f(c.get(), &p, &t);
        EXPECT_EQ(h, want);
        EXPECT_EQ(vv, want);
        EXPECT_EQ(p, want);
        EXPECT_EQ(t, want);
        q16 hx, vx;
        vantro_get_horiz_fov_x(c.get(), &hx);
        vantro_get_vert_fov_x(c.get(), &vx);
        // Both modes agree here: a q16 context rounded when the value was stored, a float one
        // rounds when it is read.
        EXPECT_EQ(hx, q16_from_float(v));
        EXPECT_EQ(vx, q16_from_float(v));
    }
}

// The height follows from the width by the tangent of the half angle: for 60 degrees at 1920x1080,
// 2 * atan(tan(30) * 1080 / 1920) is about 35.983. The square picture gives one float step above
// 60, which is a quarter of a raw unit. The q16 context must return that too, so the derived value
// is not rounded to q16 on its way to a float.
TEST_F(ContextTest, DerivedVerticalFov)
{
    struct Case {
        int width, height;
        float vfov_f;
        q16 vfov_x;
    } cases[] = {
        {1920, 1080, 35.9833984375f, 2358208},
        {1000, 1000, 60.000003814697266f, 3932160},
    };
    for (bool float_mode : {false, true}) {
        for (const Case &k : cases) {
            Context c = make(float_mode);
            vantro_set_horiz_fov_f(c.get(), 60.0f);
            vantro_set_pic_dim(c.get(), k.width, k.height);
            float out = 0;
            EXPECT_EQ(vantro_get_vert_fov_f(c.get(), &out), k.vfov_f);
            EXPECT_EQ(out, k.vfov_f);
            q16 x;
            vantro_get_vert_fov_x(c.get(), &x);
            EXPECT_EQ(x, k.vfov_x);
        }
    }
}

// As the width goes to zero the ratio of height to width grows without bound, its arctangent tends
// to 90 degrees, and twice that is 180.
TEST_F(ContextTest, DerivedVerticalFovOfZeroWidthIs180)
{
    Context c = make(true);
    vantro_set_horiz_fov_f(c.get(), 60.0f);
    vantro_set_pic_dim(c.get(), 0, 1080);
    float v;
    EXPECT_FLOAT_EQ(vantro_get_vert_fov_f(c.get(), &v), 180.0f);
}

TEST_F(ContextTest, SetVerticalFovStopsDerivingForGood)
{
    Context c = make(false);
    vantro_set_horiz_fov_f(c.get(), 60.0f);
    vantro_set_pic_dim(c.get(), 1920, 1080);
    vantro_set_vert_fov_f(c.get(), 40.0f);
    // With deriving still active, 90 degrees on a square picture would give about 90; the value
    // set by hand has to stay at 40.
    vantro_set_horiz_fov_f(c.get(), 90.0f);
    vantro_set_pic_dim(c.get(), 640, 640);
    float v;
    EXPECT_EQ(vantro_get_vert_fov_f(c.get(), &v), 40.0f);
    q16 vx;
    vantro_get_vert_fov_x(c.get(), &vx);
    EXPECT_EQ(vx, 40 * 65536);
    EXPECT_EQ(c->vert_fov_set, 1);
}

// 3 has bit zero set and turns the flag on, 2 is nonzero but turns it off, and -1 has all bits
// set. Clearing the flag must leave the number mode alone.
TEST_F(ContextTest, DewarpStatusTakesBitZeroOnly)
{
    Context c = make(true);
    vantro_set_dewarp_status(c.get(), 3);
    EXPECT_EQ(c->flags, VANTRO_FLAG_FLOAT_MODE | VANTRO_FLAG_DEWARP_STATUS);
    vantro_set_dewarp_status(c.get(), 2);
    EXPECT_EQ(c->flags, VANTRO_FLAG_FLOAT_MODE);
    Context q = make(false);
    vantro_set_dewarp_status(q.get(), -1);
    EXPECT_EQ(q->flags, VANTRO_FLAG_DEWARP_STATUS);
}

TEST_F(ContextTest, SettersStoreCodesUnchecked)
{
    Context c = make(false);
    vantro_set_pic_rot(c.get(), 45);
    vantro_set_projection_type(c.get(), 7);
    vantro_set_pic_dim(c.get(), -5, 0);
    EXPECT_EQ(c->pic_rot, 45);
    EXPECT_EQ(vantro_context_get_projection_type(c.get()), 7);
    EXPECT_EQ(c->pic_width, -5);
}

TEST_F(ContextTest, ProjectionMarkerSelectsTheDefaultModel)
{
    EXPECT_EQ(vantro_context_get_projection_type(make(false).get()), 2);
    // An empty file is enough, so the presence of the marker decides and not its text. Removing it
    // brings model 2 back, so the answer is not remembered from one context to the next.
    test::write_file(paths::projection_marker, "");
    EXPECT_EQ(vantro_context_get_projection_type(make(false).get()), 1);
    EXPECT_EQ(vantro_context_get_projection_type(make(true).get()), 1);
    test::write_file(paths::projection_marker, "anything at all\n");
    EXPECT_EQ(vantro_context_get_projection_type(make(true).get()), 1);
    test::remove_file(paths::projection_marker);
    EXPECT_EQ(vantro_context_get_projection_type(make(true).get()), 2);
}

TEST_F(ContextTest, PathsLieUnderTheTestRoot)
{
    // With an empty root the expected paths below would be those of the real system, so the test
    // stops here.
    ASSERT_FALSE(test::root().empty());
    EXPECT_EQ(std::string(paths::projection_marker), test::root() + "/usr/share/vantro/vantro_projection.conf");
    EXPECT_EQ(std::string(paths::misalignment_data), test::root() + "/var/run/ptz/mo_data_file");
}

TEST_F(ContextTest, DeleteReleasesOwnedCalibration)
{
    // Under the leak checker this proves delete frees what the context owns.
    vantro_context *c = vantro_context_create();
    // The blocks come from calloc, so the delete function has to release them with free. The count
    // matches the table's two entries.
    c->mo_table = static_cast<mo_entry *>(std::calloc(2, sizeof(mo_entry)));
    c->mo_count = 2;
    c->opt_offset = static_cast<char *>(std::calloc(1, 8));
    c->mech_offset = static_cast<char *>(std::calloc(1, 8));
    vantro_context_delete(c);
}

}  // namespace
}  // namespace vantro
