// Rebuilding the table from the context's two texts.
#include "fixture.h"

namespace vantro::test {
namespace {

class TableTest : public MisalignmentTest {
  protected:
    // A context holding the table (1, -10, 5), (10, -12, 4), (30, -15, 0).
    Context with_example_table(bool float_mode)
    {
        Context c = make_context(float_mode);
        // The optical text lists zoom,pan,tilt items and the mechanical text one pan,tilt pair.
        // The mechanical pair is halved and the optical one subtracted from it: for the first item
        // -12 / 2 - 4 = -10 and 6 / 2 - (-2) = 5.
        set_texts(c.get(), "1,4,-2;10,6,-1;30,9,3", "-12,6");
        EXPECT_EQ(vantro_set_misalignment_data(c.get()), 0);
        EXPECT_EQ(c->mo_count, 3);
        return c;
    }
};

TEST_F(TableTest, BothTextsEmptyLeavesNoTable)
{
    Context c = with_example_table(false);
    set_texts(c.get(), "", "");
    EXPECT_EQ(vantro_set_misalignment_data(c.get()), 0);
    EXPECT_EQ(c->mo_table, nullptr);
    EXPECT_EQ(c->mo_count, 0);
}

TEST_F(TableTest, UnreadableMechanicalTextKeepsTheTable)
{
    // An empty mechanical text fails beside a readable optical one, while two empty texts are a
    // valid request for no table.
    for (const char *mech : {"abc", "", "5", "5;6"}) {
        SCOPED_TRACE(mech);
        Context c = with_example_table(true);
        const mo_entry *before = c->mo_table;
        // The optical text is readable here, so the -1 comes from the mechanical one. Had the new
        // item been used, the count would be 1.
        set_texts(c.get(), "2,0,0", mech);
        EXPECT_EQ(vantro_set_misalignment_data(c.get()), -1);
        EXPECT_EQ(c->mo_table, before);
        ASSERT_EQ(c->mo_count, 3);
        EXPECT_EQ(c->mo_table[2].pan_offset, -15);
    }
}

TEST_F(TableTest, UnreadableOpticalItemLeavesNoTable)
{
    // A trailing or doubled semicolon makes an empty item, and one bad item discards the good ones
    // before it. The old table goes too, unlike after a bad mechanical text.
    for (const char *opt : {"1,2", "", "1,0,0;", "1,0,0;;2,0,0", "1,0,0;x,0,0"}) {
        SCOPED_TRACE(opt);
        Context c = with_example_table(false);
        set_texts(c.get(), opt, "0,0");
        EXPECT_EQ(vantro_set_misalignment_data(c.get()), -1);
        EXPECT_EQ(c->mo_table, nullptr);
        EXPECT_EQ(c->mo_count, 0);
    }
}

TEST_F(TableTest, MissingTextChangesNothing)
{
    for (int missing = 0; missing < 2; ++missing) {
        Context c = with_example_table(false);
        const mo_entry *before = c->mo_table;
        // Null is not the same as empty: a null optical text keeps the old table, an empty one
        // drops it.
        set_texts(c.get(), missing == 0 ? nullptr : "1,0,0", missing == 0 ? "0,0" : nullptr);
        EXPECT_EQ(vantro_set_misalignment_data(c.get()), -1);
        EXPECT_EQ(c->mo_table, before);
        EXPECT_EQ(c->mo_count, 3);
    }
}

TEST_F(TableTest, OffsetsAreHalvedMechanicalMinusOptical)
{
    struct Case {
        const char *mech;
        int32_t pan;
        int32_t tilt;
    };
    // Halving truncates toward zero; the difference wraps on 32 bits.
    const Case cases[] = {
        {"-7,5", -3 - 1, 2 - 2},
        {"7,-5", 3 - 1, -2 - 2},
        {"-1,1", -1, -2},
        {"-2147483648,2147483647", -1073741824 - 1, 1073741823 - 2},
    };
    // In the first case -7 / 2 gives -3, less 1 is -4, and 5 / 2 gives 2, less 2 is 0.
    for (const Case &k : cases) {
        SCOPED_TRACE(k.mech);
        Context c = make_context(true);
        set_texts(c.get(), "1,1,2", k.mech);
        ASSERT_EQ(vantro_set_misalignment_data(c.get()), 0);
        ASSERT_EQ(c->mo_count, 1);
        EXPECT_EQ(c->mo_table[0].pan_offset, k.pan);
        EXPECT_EQ(c->mo_table[0].tilt_offset, k.tilt);
    }

    Context c = make_context(false);
    set_texts(c.get(), "1,2147483647,-2147483648", "-4,2");
    ASSERT_EQ(vantro_set_misalignment_data(c.get()), 0);
    EXPECT_EQ(c->mo_table[0].pan_offset, 2147483647);   // -2 - INT_MAX wraps
    EXPECT_EQ(c->mo_table[0].tilt_offset, -2147483647); // 1 - INT_MIN wraps
}

TEST_F(TableTest, RebuildingKeepsTheStatus)
{
    // A successful build does not set mo_status, which is still 0 afterwards; it has to be set
    // separately from the table.
    Context c = make_context(false);
    set_texts(c.get(), "1,0,0", "0,0");
    EXPECT_EQ(vantro_set_misalignment_data(c.get()), 0);
    EXPECT_EQ(c->mo_status, 0);
}

}  // namespace
}  // namespace vantro::test
