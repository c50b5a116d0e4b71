// Loading the calibration file into a context: states, texts, defaults,
// messages and the table it leads to.
#include <syslog.h>

#include <optional>
#include <vector>

#include "numbers/q16.h"
#include "fixture.h"

namespace vantro::test {
namespace {

// An expected table row with its zoom as a plain number and its offsets in motor steps;
// expect_table converts the zoom to the context's form.
struct Entry {
    float zoom;
    int32_t pan;
    int32_t tilt;
};

void expect_table(const vantro_context *c, const std::vector<Entry> &want)
{
    // An ASSERT leaves only this helper, not the calling test, but it keeps the loop below from
    // reading past a shorter table.
    ASSERT_EQ(c->mo_count, static_cast<int32_t>(want.size()));
    if (want.empty()) {
        EXPECT_EQ(c->mo_table, nullptr);
        return;
    }
    ASSERT_NE(c->mo_table, nullptr);
    // The zoom field must be read in the form the context stores, so the mode comes from the
    // context itself rather than from the caller.
    const bool float_mode = (c->flags & VANTRO_FLAG_FLOAT_MODE) != 0;
    for (size_t k = 0; k < want.size(); ++k) {
        SCOPED_TRACE("entry " + std::to_string(k));
        if (float_mode)
            EXPECT_EQ(float_bits(c->mo_table[k].zoom.f), float_bits(want[k].zoom));
        else
            EXPECT_EQ(c->mo_table[k].zoom.x, q16_from_float(want[k].zoom));
        EXPECT_EQ(c->mo_table[k].pan_offset, want[k].pan);
        EXPECT_EQ(c->mo_table[k].tilt_offset, want[k].tilt);
    }
}

// An absent value stands for a null pointer, which is different from an empty text.
void expect_text(const char *have, std::optional<std::string> want, const char *what)
{
    SCOPED_TRACE(what);
    if (!want) {
        EXPECT_EQ(have, nullptr);
    } else {
        ASSERT_NE(have, nullptr);
        EXPECT_STREQ(have, want->c_str());
    }
}

std::string failure_message() { return "Failed to load misalignment data at " + rooted("/var/run/ptz/mo_data_file") + "."; }

// Counts the messages since the last clear_syslog, so a caller that makes several contexts without
// clearing gets their sum.
void expect_messages(size_t count)
{
    ASSERT_EQ(syslog_messages().size(), count);
    for (const LogMessage &m : syslog_messages()) {
        EXPECT_EQ(m.priority, LOG_ERR);
        EXPECT_EQ(m.text, failure_message());
    }
}

TEST_F(MisalignmentTest, WithoutFileNothingLoadsAndTheNextLookupPicksTheFileUp)
{
    for (bool float_mode : {false, true}) {
        SCOPED_TRACE(mode_name(float_mode));
        // The pass before ended by writing the calibration file, so it has to go before the next
        // mode starts from nothing.
        clear_root();
        clear_syslog();
        Context c = make_context(float_mode);
        EXPECT_EQ(c->mo_status, 0);
        EXPECT_EQ(c->mo_table, nullptr);
        EXPECT_EQ(c->opt_offset, nullptr);
        EXPECT_EQ(c->mech_offset, nullptr);

        float pan = 1, tilt = 1;
        vantro_get_misalignment_offset_f(c.get(), 5.5f, 0.0f, &pan, &tilt);
        EXPECT_EQ(pan, 0.0f);
        EXPECT_EQ(tilt, 0.0f);
        q16 pan_x = 1, tilt_x = 1;
        vantro_get_misalignment_offset(c.get(), 360448, 0, &pan_x, &tilt_x);
        EXPECT_EQ(pan_x, 0);
        EXPECT_EQ(tilt_x, 0);
        // An absent file is not an error: the status stays 0, nothing is logged, and a later
        // lookup tries again.
        EXPECT_EQ(c->mo_status, 0);
        expect_messages(0);

        write_calibration(example_file);
        vantro_get_misalignment_offset(c.get(), 360448, 0, &pan_x, &tilt_x);
        EXPECT_EQ(c->mo_status, 1);
        // The lookup that finds the file loads it and answers at once: -5.5 * 65536 = -360448 and
        // 4.5 * 65536 = 294912.
        EXPECT_EQ(pan_x, -360448);
        EXPECT_EQ(tilt_x, 294912);
        expect_messages(0);
    }
}

TEST_F(MisalignmentTest, ExampleFileGivesItsTable)
{
    write_calibration(example_file);
    for (bool float_mode : {false, true}) {
        SCOPED_TRACE(mode_name(float_mode));
        Context c = make_context(float_mode);
        EXPECT_EQ(c->mo_status, 1);
        EXPECT_STREQ(c->mech_offset, "-12,6");
        EXPECT_STREQ(c->opt_offset, "1,4,-2;10,6,-1;30,9,3");
        EXPECT_EQ(c->pan_rotation_steps, 720u);
        EXPECT_EQ(c->tilt_rotation_steps, 360u);
        // An entry is half the mechanical offset minus the optical one. -12,6 halves to -6,3, so
        // 4,-2 at zoom 1 gives -6 - 4 = -10 and 3 + 2 = 5.
        expect_table(c.get(), {{1, -10, 5}, {10, -12, 4}, {30, -15, 0}});
    }
    expect_messages(0);
}

TEST_F(MisalignmentTest, ZoomIsStoredInTheContextsNumberForm)
{
    write_calibration("PTZCAL_OPT_OFFSET=2.5,0,0;1,0,0\nPAN_ROTATION_STEPS=1\nTILT_ROTATION_STEPS=1\n");
    Context x = make_context(false);
    // The entries stay in file order, 2.5 before 1, and are not sorted by zoom. 2.5 * 65536 =
    // 163840.
    ASSERT_EQ(x->mo_count, 2);
    EXPECT_EQ(x->mo_table[0].zoom.x, 163840);
    EXPECT_EQ(x->mo_table[1].zoom.x, 65536);
    Context f = make_context(true);
    ASSERT_EQ(f->mo_count, 2);
    EXPECT_EQ(f->mo_table[0].zoom.f, 2.5f);
    EXPECT_EQ(f->mo_table[1].zoom.f, 1.0f);
}

// Describes one file and what a context made from it must hold. Status 1 means loaded and 2
// unavailable. The contents pointer is borrowed, so the text behind it has to outlive the table.
struct FileCase {
    const char *name;
    const char *contents;
    int32_t status;
    std::optional<std::string> mech;
    std::optional<std::string> opt;
    uint32_t pan_steps;
    uint32_t tilt_steps;
    std::vector<Entry> table;
    size_t messages;
};

const char steps[] = "PAN_ROTATION_STEPS=720\nTILT_ROTATION_STEPS=360\n";

// Returns a new string, which callers keep in a named variable before taking c_str() from it; a
// pointer into the temporary would dangle.
std::string with_steps(const char *lines) { return std::string(lines) + steps; }

TEST_F(MisalignmentTest, FileCases)
{
    const std::string mech_only = with_steps("PTZCAL_MECH_OFFSET=10,20\n");
    const std::string opt_only = with_steps("PTZCAL_OPT_OFFSET=1,4,-2\n");
    // The last semicolon makes the whole value invalid. The default that replaces it happens to
    // have the same text without the semicolon, so here the logged message is what shows the
    // rejection.
    const std::string trailing_separator = with_steps("PTZCAL_MECH_OFFSET=-12,6\nPTZCAL_OPT_OFFSET=1,0,0;100,0,0;\n");
    // Without a mechanical offset nothing valid remains: the status is 2, the texts are null, and
    // even the well-formed step counts are left at 0.
    const std::string trailing_separator_alone = with_steps("PTZCAL_OPT_OFFSET=1,0,0;100,0,0;\n");
    const std::string empty_offsets = with_steps("PTZCAL_OPT_OFFSET=\nPTZCAL_MECH_OFFSET=\nPTZCAL_MECH_OFFSET=4,2\n");
    const std::string empty_mech = with_steps("PTZCAL_MECH_OFFSET=\nPTZCAL_OPT_OFFSET=1,4,-2\n");
    const std::string steps_only = steps;
    // Integer division drops the fraction: -7 / 2 = -3 and 5 / 2 = 2.
    const std::string odd_halving = with_steps("PTZCAL_MECH_OFFSET=-7,5\nPTZCAL_OPT_OFFSET=1,0,0\n");
    // Four bad values lead to a single message, and valid lines after them still count: the
    // optical offset becomes 3,1,1 and the pan steps 720, while the tilt steps stay 0.
    const std::string many_invalid = "PTZCAL_MECH_OFFSET=x\nPTZCAL_OPT_OFFSET=1,2\nPTZCAL_OPT_OFFSET=3,1,1\n"
                                     "PAN_ROTATION_STEPS=abc\nTILT_ROTATION_STEPS=\nPAN_ROTATION_STEPS=720\n";
    // The valid 4,6 replaces 1,1 and then survives the malformed 4;6. Halved to 2,3 it gives 1,2
    // and -1,0 against the optical offsets 1,1 and 3,3.
    const std::string later_entries = with_steps(
        "PTZCAL_MECH_OFFSET=1,1\nPTZCAL_MECH_OFFSET=4,6\nPTZCAL_MECH_OFFSET=4;6\n"
        "PTZCAL_OPT_OFFSET=1,0,0\nPTZCAL_OPT_OFFSET=2,1,1;8,3,3\nPTZCAL_OPT_OFFSET=2,1,1;8,3\n");
    // The texts are kept as written, trailing words included, while the numbers are read from
    // their start. 3,-4 halves to 1,-2, and taking off 2,3 leaves -1,-5.
    const std::string value_forms = with_steps(
        "PTZCAL_MECH_OFFSET=3, -4xyz\nPTZCAL_OPT_OFFSET=1.5, 2, 3 ; 4,5,6 junk\n");
    const std::string comma_after_blank = with_steps("PTZCAL_MECH_OFFSET=3 ,4\nPTZCAL_OPT_OFFSET=1,0,0\n");
    // Lower-case keys and keys that merely share a beginning do not match, so the mechanical
    // offset takes its default of 0,0.
    const std::string other_keys =
        "[calibration]\nptzcal_mech_offset = 2,2\nPTZCAL_MECH = 2,2\nCOMMENT = hello\nPTZCAL_OPT_OFFSET = 1,4,-2\n"
        "[motors]\nPAN_ROTATION_STEPS = 720\nTILT_ROTATION_STEPS = 360\n";
    // The counts are kept unsigned, so -720 becomes 2^32 - 720 = 4294966576; 1x is read as 1.
    const std::string negative_steps = "PTZCAL_OPT_OFFSET=1,4,-2\nPAN_ROTATION_STEPS=-720\nTILT_ROTATION_STEPS=1x\n";
    // Read as the camera reads them, whatever the target: a 64-bit C library
    // would keep the low 32 bits (the pan steps would read as 2).
    const std::string beyond_int =
        "PTZCAL_MECH_OFFSET = 4294967298,-4294967298\nPTZCAL_OPT_OFFSET = 1,4294967299,-1\n"
        "PAN_ROTATION_STEPS = 4294967298\nTILT_ROTATION_STEPS = -4294967298\n";

    // A missing offset takes a default as long as the other one is valid: 0,0 for the mechanical
    // and 1,0,0;100,0,0 for the optical text. An empty offset value is passed over silently, but
    // an empty step count logs a message. In the last row the pan offset saturates to 2147483647,
    // halves to 1073741823 and then has the saturated optical 2147483647 taken off.
    const FileCase cases[] = {
        {"only the mechanical offset", mech_only.c_str(), 1, "10,20", "1,0,0;100,0,0", 720, 360,
         {{1, 5, 10}, {100, 5, 10}}, 0},
        {"only the optical offsets", opt_only.c_str(), 1, "0,0", "1,4,-2", 720, 360, {{1, -4, 2}}, 0},
        {"trailing separator counts as absent", trailing_separator.c_str(), 1, "-12,6", "1,0,0;100,0,0", 720, 360,
         {{1, -6, 3}, {100, -6, 3}}, 1},
        {"trailing separator and no other offset", trailing_separator_alone.c_str(), 2, std::nullopt, std::nullopt,
         0, 0, {}, 1},
        {"empty offset values are skipped silently", empty_offsets.c_str(), 1, "4,2", "1,0,0;100,0,0", 720, 360,
         {{1, 2, 1}, {100, 2, 1}}, 0},
        {"empty mechanical value", empty_mech.c_str(), 1, "0,0", "1,4,-2", 720, 360, {{1, -4, 2}}, 0},
        {"no offset key", steps_only.c_str(), 2, std::nullopt, std::nullopt, 0, 0, {}, 0},
        {"empty file", "", 2, std::nullopt, std::nullopt, 0, 0, {}, 0},
        {"no step keys", "PTZCAL_OPT_OFFSET=1,4,-2\n", 1, "0,0", "1,4,-2", 0, 0, {{1, -4, 2}}, 0},
        {"empty step value", "PTZCAL_OPT_OFFSET=1,4,-2\nPAN_ROTATION_STEPS=\nTILT_ROTATION_STEPS=360\n", 1, "0,0",
         "1,4,-2", 0, 360, {{1, -4, 2}}, 1},
        {"mechanical offset halves toward zero", odd_halving.c_str(), 1, "-7,5", "1,0,0", 720, 360, {{1, -3, 2}}, 0},
        {"one message for many invalid values", many_invalid.c_str(), 1, "0,0", "3,1,1", 720, 0, {{3, -1, -1}}, 1},
        {"a later valid value replaces, a later invalid one does not", later_entries.c_str(), 1, "4,6",
         "2,1,1;8,3,3", 720, 360, {{2, 1, 2}, {8, -1, 0}}, 1},
        {"blanks before numbers and text after them", value_forms.c_str(), 1, "3, -4xyz",
         "1.5, 2, 3 ; 4,5,6 junk", 720, 360, {{1.5f, -1, -5}, {4, -4, -8}}, 0},
        {"a comma must follow the number directly", comma_after_blank.c_str(), 1, "0,0", "1,0,0", 720, 360,
         {{1, 0, 0}}, 1},
        {"groups and other keys are not looked at", other_keys.c_str(), 1, "0,0", "1,4,-2", 720, 360,
         {{1, -4, 2}}, 0},
        {"step counts as read", negative_steps.c_str(), 1, "0,0", "1,4,-2", 4294966576u, 1, {{1, -4, 2}}, 0},
        {"numbers beyond int saturate", beyond_int.c_str(), 1, "4294967298,-4294967298", "1,4294967299,-1",
         2147483647u, 2147483648u, {{1, 1073741823 - 2147483647, -1073741824 + 1}}, 0},
    };
    for (const FileCase &fc : cases) {
        for (bool float_mode : {false, true}) {
            SCOPED_TRACE(std::string(fc.name) + ", " + mode_name(float_mode));
            clear_root();
            write_calibration(fc.contents);
            // Has to come before the context is made, because creation loads the file and logs its
            // message.
            clear_syslog();
            Context c = make_context(float_mode);
            EXPECT_EQ(c->mo_status, fc.status);
            expect_text(c->mech_offset, fc.mech, "mechanical text");
            expect_text(c->opt_offset, fc.opt, "optical text");
            EXPECT_EQ(c->pan_rotation_steps, fc.pan_steps);
            EXPECT_EQ(c->tilt_rotation_steps, fc.tilt_steps);
            expect_table(c.get(), fc.table);
            expect_messages(fc.messages);
        }
    }
}

TEST_F(MisalignmentTest, FileTheReaderCannotLoadMakesCalibrationUnavailableForGood)
{
    // A directory at this path counts as present but unreadable, which gives status 2 and a
    // message instead of the silent status 0 of an absent file.
    make_dirs(paths::misalignment_data);  // exists, but is no file
    Context c = make_context(false);
    EXPECT_EQ(c->mo_status, 2);
    EXPECT_EQ(c->mo_table, nullptr);
    expect_messages(1);

    // The directory has to go before a regular file can take its name.
    remove_tree(paths::misalignment_data);
    write_calibration(example_file);
    q16 pan = 1, tilt = 1;
    // A good file is there now, yet status 2 is final: the lookup gives zeros and does not try to
    // load again, so no second message appears.
    vantro_get_misalignment_offset(c.get(), 360448, 0, &pan, &tilt);
    EXPECT_EQ(pan, 0);
    EXPECT_EQ(tilt, 0);
    EXPECT_EQ(c->mo_status, 2);
    expect_messages(1);
}

TEST_F(MisalignmentTest, LoadedCalibrationIsNotReadAgain)
{
    write_calibration(example_file);
    Context c = make_context(true);
    ASSERT_EQ(c->mo_status, 1);
    // This file would give offsets of zero, so the unchanged -5.5 and 4.5 below can only come from
    // the table loaded at creation.
    write_calibration("PTZCAL_OPT_OFFSET=1,0,0\nPAN_ROTATION_STEPS=1\nTILT_ROTATION_STEPS=1\n");
    float pan, tilt;
    vantro_get_misalignment_offset_f(c.get(), 5.5f, 0.0f, &pan, &tilt);
    EXPECT_EQ(pan, -5.5f);
    EXPECT_EQ(tilt, 4.5f);
}

// A calibration of one degree on both axes at every zoom, carried from the
// file through the table and the lookup to a compensated direction.
TEST_F(MisalignmentTest, FileToCompensatedDirection)
{
    // Taking -2,-1 from a zero mechanical offset gives 2 pan and 1 tilt steps. At 720 and 360
    // steps per turn each is one degree, and since zoom 1 and zoom 100 agree, zoom 4 gives the
    // same.
    write_calibration("[ptzcal]\nPTZCAL_MECH_OFFSET = 0,0\nPTZCAL_OPT_OFFSET = 1,-2,-1;100,-2,-1\n"
                      "PAN_ROTATION_STEPS = 720\nTILT_ROTATION_STEPS = 360\n");
    for (bool float_mode : {false, true}) {
        SCOPED_TRACE(mode_name(float_mode));
        Context c = make_context(float_mode);
        float pan, tilt;
        vantro_compensate_misalignment_offset_f(c.get(), 4.0f, 1, 30.0f, 45.0f, &pan, &tilt);
        // The same results as compensate_f gives for an offset of 1,1. One degree is exact in q16,
        // so both context modes must reach identical floats.
        EXPECT_EQ(pan, 31.438723f);
        EXPECT_EQ(tilt, 45.991127f);
        vantro_compensate_misalignment_offset_f(c.get(), 4.0f, 0, 30.0f, 45.0f, &pan, &tilt);
        EXPECT_EQ(pan, 28.610397f);
        EXPECT_EQ(tilt, 43.991428f);
        q16 pan_x, tilt_x;
        // The fixed-point call must work on a float context too, with the results compensate_x
        // gives for 65536,65536.
        vantro_compensate_misalignment_offset(c.get(), q16_from_int(4), 1, q16_from_int(30), q16_from_int(45), &pan_x,
                                              &tilt_x);
        EXPECT_EQ(pan_x, 2060368);
        EXPECT_EQ(tilt_x, 3014075);
        vantro_compensate_misalignment_offset(c.get(), q16_from_int(4), 0, q16_from_int(30), q16_from_int(45), &pan_x,
                                              &tilt_x);
        EXPECT_EQ(pan_x, 1875011);
        EXPECT_EQ(tilt_x, 2883022);
    }
    // Covers the contexts of both modes, as the log was last cleared in SetUp.
    expect_messages(0);
}

}  // namespace
}  // namespace vantro::test
