/*
 * Exercises the life of an ovra context: creation from defaults plus an optional file, field
 * access, saving, backup and restore. A file is applied on top of the defaults, so most tests
 * build an expected record from ovra_defaults(), change the few fields concerned and compare whole
 * records. Saved text carries six decimals and leaves out rotation and mirror, which is why a
 * record read back can differ from the one written. The file tests share the fixture's paths and
 * captured syslog messages, and a missing file is kept apart from one that exists but cannot be
 * read.
 */
#include <gtest/gtest.h>
#include <syslog.h>
#include <sys/stat.h>

#include <climits>
#include <cmath>
#include <cstddef>
#include <functional>
#include <string>

#include "outside/kvini.h"
#include "ovra_test_support.h"

namespace vantro::test {
namespace {

using OvraConfig = OvraFiles;

TEST_F(OvraConfig, CreateWithoutAFileGivesExactlyTheDefaults)
{
    OvraContext c(vantro_ovra_context_create());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->center_x, 0.5f);
    EXPECT_EQ(c->center_y, 0.5f);
    EXPECT_EQ(c->field_angle, 99.0f);
    EXPECT_EQ(c->radius_x, 0.3046875f);
    // 13/24 has no finite decimal form, so after a save and reload this default comes back as
    // 0.541667.
    EXPECT_EQ(c->radius_y, 13.0f / 24.0f);
    EXPECT_EQ(c->rotation, 0);
    EXPECT_EQ(c->mirror, 0);
    for (const ovra_compensator *comp : {&c->pan_comp, &c->tilt_comp, &c->x_comp, &c->y_comp})
        expect_same_compensator(*comp, ovra_compensator{0, 0.0f, 0.0f, 0.0f, 0.0f}, "default");
    EXPECT_EQ(c->ovra_center_pan, 0.0f);
    EXPECT_EQ(c->ovra_center_tilt, -90.0f);
    // A missing file is a normal start, not an error, so nothing is logged.
    EXPECT_TRUE(syslog_messages().empty());
}

// Five 4-byte floats put rotation at 20. The one-byte mirror at 24 is followed by three bytes of
// padding, so the compensators start at 28; three of 20 bytes lead to y_comp at 88, and the fourth
// ends at 108, where the two center angles begin. A new or reordered field shifts these numbers.
TEST_F(OvraConfig, RecordLayout)
{
    EXPECT_EQ(sizeof(ovra_compensator), 20u);
    EXPECT_EQ(offsetof(vantro_ovra_context, rotation), 20u);
    EXPECT_EQ(offsetof(vantro_ovra_context, mirror), 24u);
    EXPECT_EQ(offsetof(vantro_ovra_context, pan_comp), 28u);
    EXPECT_EQ(offsetof(vantro_ovra_context, y_comp), 88u);
    EXPECT_EQ(offsetof(vantro_ovra_context, ovra_center_pan), 108u);
    EXPECT_EQ(sizeof(vantro_ovra_context), 116u);
}

// The count is 3 lines for common, 6 for lens_charac and 4 * 6 for the compensators, group
// headings included: 33.
TEST_F(OvraConfig, SavingTheDefaultsWritesTheThirtyThreeLines)
{
    OvraContext c(vantro_ovra_context_create());
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(vantro_ovra_context_save(c.get()), 0);
    EXPECT_EQ(read_file(conf()), default_file_text);
    // The save goes through a temporary file, which must be gone once the save has succeeded.
    EXPECT_FALSE(file_exists(temp()));
    struct stat st;
    ASSERT_EQ(stat(conf().c_str(), &st), 0);
    // The mask drops the file type and keeps the permission, set-id and sticky bits. A common
    // umask of 022 would reduce a mode of 0664 given at creation to 0644, which this comparison
    // would catch.
    EXPECT_EQ(st.st_mode & 07777, 0664u);
    EXPECT_TRUE(syslog_messages().empty());
}

// The change function names the only fields the text may alter; the rest must still hold their
// defaults, so a key that lands in the wrong field fails the case too.
struct ReadingCase {
    const char *name;
    const char *text;
    std::function<void(vantro_ovra_context &)> change;  // applied to the defaults
};

TEST_F(OvraConfig, ReadingRules)
{
    const ReadingCase cases[] = {
        {"one key of one group", "[common]\novra_center_tilt = -45\n",
         [](vantro_ovra_context &c) { c.ovra_center_tilt = -45.0f; }},
        {"a key under a group where it does not belong", "[common]\ncenter_x = 0.25\n[lens_charac]\ntype = 2\n",
         [](vantro_ovra_context &) {}},
        {"coefficients are single letters", "[pan_comp]\nAB = 3\nA = 1.5\nAA = 2\n",
         [](vantro_ovra_context &c) { c.pan_comp.A = 1.5f; }},
        {"unconvertible type sets 0, unconvertible float keeps", "[x_comp]\ntype = 2\nA = 2\ntype = abc\nA = abc\n",
         [](vantro_ovra_context &c) { c.x_comp.A = 2.0f; }},
        {"a later entry wins, group order does not matter",
         "[lens_charac]\nfield_angle = 100\n[common]\novra_center_pan = 10\n[lens_charac]\nfield_angle = 120\n",
         [](vantro_ovra_context &c) {
             // Both lens_charac sections count as one group: 100 is stored first and 120 replaces
             // it, with the common section in between.
             c.field_angle = 120.0f;
             c.ovra_center_pan = 10.0f;
         }},
        {"groups and keys are case-sensitive",
         "[Common]\novra_center_pan = 5\n[common]\nOvra_center_pan = 6\n[lens_charac]\nCENTER_X = 0.1\n"
         "[pan_comp]\na = 1\nTYPE = 1\n",
         [](vantro_ovra_context &) {}},
        {"other groups and keys are ignored",
         "center_x = 0.1\n[other]\ntype = 1\nA = 1\n[common]\nrotation = 90\nmirror = 1\n[tilt_comp]\ntype = 1\n",
         [](vantro_ovra_context &c) { c.tilt_comp.type = 1; }},
        {"an entry without a value is ignored", "[y_comp]\ntype = 2\nB = 4\ntype =\nB =\n",
         [](vantro_ovra_context &c) {
             // The later empty entries leave 2 and 4 in place. This differs from a type with
             // unreadable text, which becomes 0.
             c.y_comp.type = 2;
             c.y_comp.B = 4.0f;
         }},
        {"values are read as %d and %f read them: the number at the start counts", "[pan_comp]\ntype = 1abc\nC = 0.25xyz\nD = -1e-3\n",
         [](vantro_ovra_context &c) {
             // Conversion stops at the first character that does not fit: 1abc gives 1 and 0.25xyz
             // gives 0.25.
             c.pan_comp.type = 1;
             c.pan_comp.C = 0.25f;
             c.pan_comp.D = -0.001f;
         }},
        {"a type beyond the int range saturates",
         "[pan_comp]\ntype = 4294967297\n[tilt_comp]\ntype = -99999999999\n",
         [](vantro_ovra_context &c) {
             // 4294967297 is 2^32 + 1, so keeping only its low 32 bits would give 1 instead of
             // INT_MAX.
             c.pan_comp.type = INT_MAX;
             c.tilt_comp.type = INT_MIN;
         }},
        {"every key",
         "[common]\novra_center_pan = 1\novra_center_tilt = 2\n"
         "[lens_charac]\ncenter_x = 3\ncenter_y = 4\nradius_x = 5\nradius_y = 6\nfield_angle = 7\n"
         "[pan_comp]\ntype = 1\nA = 8\nB = 9\nC = 10\nD = 11\n[tilt_comp]\ntype = 2\nA = 12\nB = 13\nC = 14\nD = 15\n"
         "[x_comp]\ntype = 3\nA = 16\nB = 17\nC = 18\nD = 19\n[y_comp]\ntype = -4\nA = 20\nB = 21\nC = 22\nD = 23\n",
         [](vantro_ovra_context &c) {
             c.ovra_center_pan = 1;
             c.ovra_center_tilt = 2;
             c.center_x = 3;
             c.center_y = 4;
             c.radius_x = 5;
             c.radius_y = 6;
             c.field_angle = 7;
             // The values stand in the order type, A, B, C, D.
             c.pan_comp = {1, 8, 9, 10, 11};
             c.tilt_comp = {2, 12, 13, 14, 15};
             c.x_comp = {3, 16, 17, 18, 19};
             // The type is stored as read, with no range check on loading: -4 is kept.
             c.y_comp = {-4, 20, 21, 22, 23};
         }},
    };
    for (const auto &rc : cases) {
        SCOPED_TRACE(rc.name);
        // The file must be in place before the context is created, since creation is what reads
        // it.
        write_file(conf(), rc.text);
        OvraContext c(vantro_ovra_context_create());
        ASSERT_NE(c, nullptr);
        vantro_ovra_context expected = ovra_defaults();
        rc.change(expected);
        expect_same(*c, expected);
    }
    // Unknown groups, unknown keys and unconvertible values are passed over without a log message.
    EXPECT_TRUE(syslog_messages().empty());
}

TEST_F(OvraConfig, EntryLoadersTellWhetherTheyChangedAField)
{
    vantro_ovra_context c = ovra_defaults();
    char common[] = "common", lens[] = "lens_charac", comp[] = "pan_comp";
    char tilt[] = "ovra_center_tilt", cx[] = "center_x", type[] = "type", b[] = "B";
    char good[] = "12.5", bad[] = "x", empty[] = "";
    // The loaders take different targets, a whole context or one compensator. Lambdas without
    // captures convert to one function pointer type, so a single table can hold them. An entry is
    // given as group, key, value.
    const struct {
        int (*apply)(vantro_ovra_context &, const kvini_entry &);
        kvini_entry entry;
        int result;
    } cases[] = {
        {[](vantro_ovra_context &o, const kvini_entry &e) { return load_common_group(&o, &e); },
         {common, tilt, good}, 1},
        {[](vantro_ovra_context &o, const kvini_entry &e) { return load_common_group(&o, &e); },
         {common, tilt, bad}, 0},
        {[](vantro_ovra_context &o, const kvini_entry &e) { return load_common_group(&o, &e); }, {common, cx, good}, 0},
        {[](vantro_ovra_context &o, const kvini_entry &e) { return load_lens_group(&o, &e); }, {lens, cx, good}, 1},
        {[](vantro_ovra_context &o, const kvini_entry &e) { return load_lens_group(&o, &e); }, {lens, cx, nullptr}, 0},
        {[](vantro_ovra_context &o, const kvini_entry &e) { return load_compensator(&o.pan_comp, &e); },
         {comp, type, bad}, 1},
        {[](vantro_ovra_context &o, const kvini_entry &e) { return load_compensator(&o.pan_comp, &e); },
         {comp, type, empty}, 0},
        {[](vantro_ovra_context &o, const kvini_entry &e) { return load_compensator(&o.pan_comp, &e); },
         {comp, b, good}, 1},
    };
    // The cases share one context and run in order, so a later failed load could spoil an earlier
    // result. An unreadable type still returns 1, because 0 is stored for it, while an empty or
    // null value returns 0.
    for (const auto &k : cases)
        EXPECT_EQ(k.apply(c, k.entry), k.result) << k.entry.key << " = " << (k.entry.value ? k.entry.value : "(null)");
    // Still 12.5 after the second case tried to load "x".
    EXPECT_EQ(c.ovra_center_tilt, 12.5f);
    EXPECT_EQ(c.center_x, 12.5f);
    // The default type is 0 already, so only the return value above shows that the unreadable text
    // was stored as 0.
    EXPECT_EQ(c.pan_comp.type, 0);
    EXPECT_EQ(c.pan_comp.B, 12.5f);
}

TEST_F(OvraConfig, SaveAndCreateRoundEveryFloatToSixDecimals)
{
    OvraContext c(vantro_ovra_context_create());
    ASSERT_NE(c, nullptr);
    // Rounded to six decimals these become 12.345679 and -0.000000; the minus sign survives in the
    // text.
    vantro_set_ovra_angles(c.get(), 12.3456789f, -0.0000004f);
    vantro_set_lens_characteristics(c.get(), 0.4999996f, 0.5f, 0.3046875f, 0.5416667f, 185.25f);
    // The first 2 is the index, which selects x_comp, and the second is the type. The coefficient
    // 1e-7 is too small for six decimals and comes back as 0.
    vantro_set_ovra_compensator(c.get(), 2, 2, 1e-7f, -2.5f, 1234.5678f, 0.1f);
    // Rotation and mirror get values other than their defaults so that the comparison below would
    // notice if they were saved.
    ptz_set_ovra_rotation(c.get(), 90);
    ptz_set_ovra_mirror(c.get(), 1);
    ASSERT_EQ(vantro_ovra_context_save(c.get()), 0);

    OvraContext back(vantro_ovra_context_create());
    ASSERT_NE(back, nullptr);
    vantro_ovra_context expected = ovra_defaults();
    expected.ovra_center_pan = 12.345679f;
    expected.ovra_center_tilt = -0.0f;  // written as -0.000000
    expected.center_x = 0.5f;
    expected.field_angle = 185.25f;
    expected.radius_x = 0.304688f;
    expected.radius_y = 0.541667f;
    // The float nearest to 1234.5678 is about 1234.567749, and the six decimals show that
    // difference.
    expected.x_comp = {2, 0.0f, -2.5f, 1234.567749f, 0.1f};
    expect_same(*back, expected);  // rotation and mirror are not in the file
    // -0.0 == 0.0 holds, so the sign needs its own check.
    EXPECT_TRUE(std::signbit(back->ovra_center_tilt));
}

TEST_F(OvraConfig, AFileThatCannotBeReadGivesNull)
{
    make_dirs(conf());  // exists, but the reader cannot read a directory
    // Null, not a context with defaults: a caller can thus tell an unreadable file from a missing
    // one.
    EXPECT_EQ(vantro_ovra_context_create(), nullptr);
    ASSERT_EQ(syslog_messages().size(), 1u);
    EXPECT_EQ(syslog_messages()[0].priority, LOG_ERR);
    EXPECT_EQ(syslog_messages()[0].text, "Failed to load vantro_ovra_context at " + conf() + ".");
}

TEST_F(OvraConfig, LoadConfReadsAnyPathIntoANewRecord)
{
    const std::string other = rooted("/tmp/other.conf");
    write_file(other, "[lens_charac]\nradius_x = 0.25\n");
    vantro_ovra_context *c = nullptr;
    // With a null pointer load_conf creates the record; with an existing one it fills that record
    // in place and the pointer stays the same.
    load_conf(&c, other.c_str());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->radius_x, 0.25f);
    // A record passed in is defaulted before the file is applied.
    c->field_angle = 1.0f;
    vantro_ovra_context *same = c;
    load_conf(&c, other.c_str());
    EXPECT_EQ(c, same);
    // The file sets only radius_x, so the 1.0 written above must give way to the default 99 and
    // not survive the reload.
    EXPECT_EQ(c->field_angle, 99.0f);
    // Both calls left the same record behind, so it is deleted once.
    vantro_ovra_context_delete(c);
}

TEST_F(OvraConfig, BackupWritesTheBackupOnly)
{
    vantro_ovra_context c = ovra_defaults();
    vantro_set_ovra_angles(&c, 45.0f, -60.0f);
    ASSERT_EQ(vantro_ovra_context_backup(&c), 0);
    // A backup must not create or touch the main file, and its own temporary file must be gone.
    EXPECT_FALSE(file_exists(conf()));
    EXPECT_FALSE(file_exists(backup() + ".tmp"));
    const std::string text = read_file(backup());
    const std::string head = "[common]\novra_center_pan = 45.000000\novra_center_tilt = -60.000000\n";
    const std::string default_head = "[common]\novra_center_pan = 0.000000\novra_center_tilt = -90.000000\n";
    // The two angles sit in the first three lines. Those are swapped for the expected ones, and
    // the remaining 30 lines must match the default text.
    EXPECT_EQ(text, head + default_file_text.substr(default_head.size()));
}

TEST_F(OvraConfig, RestoreInstallsAndSavesTheBackup)
{
    vantro_ovra_context saved = ovra_defaults();
    // Index 3 is y_comp, with type 1.
    vantro_set_ovra_compensator(&saved, 3, 1, 0.5f, 0.25f, 0.125f, 0.0f);
    vantro_set_ovra_angles(&saved, -30.0f, -80.0f);
    ASSERT_EQ(vantro_ovra_context_backup(&saved), 0);
    // The main file gets a different angle, so the test can see that restore overwrites it and
    // does not keep the 99.
    write_file(conf(), "[common]\novra_center_pan = 99\n");

    // A raw pointer is used because restore takes its address and may put another context there.
    // The caller deletes whatever the pointer holds at the end.
    vantro_ovra_context *c = vantro_ovra_context_create();
    ASSERT_NE(c, nullptr);
    ptz_set_ovra_rotation(c, 180);
    ptz_set_ovra_mirror(c, 1);
    EXPECT_EQ(vantro_ovra_context_restore(&c), 0);
    ASSERT_NE(c, nullptr);
    saved.radius_x = 0.304688f;  // as written with six decimals
    saved.radius_y = 0.541667f;
    expect_same(*c, saved);  // rotation and mirror back at 0
    // Values already rounded to six decimals are written again unchanged, so both files have the
    // same text.
    EXPECT_EQ(read_file(conf()), read_file(backup()));
    vantro_ovra_context_delete(c);
}

TEST_F(OvraConfig, RestoreWithoutABackupInstallsAndSavesTheDefaults)
{
    vantro_ovra_context *c = vantro_ovra_context_create();
    ASSERT_NE(c, nullptr);
    // The lens values are moved off their defaults first; otherwise a restore that did nothing
    // would pass.
    vantro_set_lens_characteristics(c, 0.1f, 0.2f, 0.3f, 0.4f, 50.0f);
    EXPECT_EQ(vantro_ovra_context_restore(&c), 0);
    ASSERT_NE(c, nullptr);
    expect_same(*c, ovra_defaults());
    EXPECT_EQ(read_file(conf()), default_file_text);
    // Restore saves to the main file only and does not create the missing backup.
    EXPECT_FALSE(file_exists(backup()));
    vantro_ovra_context_delete(c);
}

TEST_F(OvraConfig, RestoreFromAnUnreadableBackupLeavesEverythingAlone)
{
    // A directory in place of the backup exists but cannot be read, so this is a failure and not
    // the missing-backup case that falls back to defaults.
    make_dirs(backup());
    write_file(conf(), "[common]\novra_center_pan = 7\n");
    vantro_ovra_context *c = vantro_ovra_context_create();
    ASSERT_NE(c, nullptr);
    vantro_ovra_context *before = c;
    // The backup has to be read successfully before anything is replaced: the pointer, the record
    // and the main file stay as they were.
    EXPECT_EQ(vantro_ovra_context_restore(&c), -1);
    EXPECT_EQ(c, before);
    EXPECT_EQ(c->ovra_center_pan, 7.0f);
    EXPECT_EQ(read_file(conf()), "[common]\novra_center_pan = 7\n");
    ASSERT_EQ(syslog_messages().size(), 1u);
    EXPECT_EQ(syslog_messages()[0].text, "Failed to load vantro_ovra_context at " + backup() + ".");
    vantro_ovra_context_delete(c);
}

TEST_F(OvraConfig, RestoreReplacesTheContextAlsoWhenItsSaveFails)
{
    vantro_ovra_context saved = ovra_defaults();
    vantro_set_ovra_angles(&saved, 5.0f, 6.0f);
    ASSERT_EQ(vantro_ovra_context_backup(&saved), 0);
    make_dirs(temp());  // the temporary file cannot be created
    vantro_ovra_context *c = vantro_ovra_context_create();
    ASSERT_NE(c, nullptr);
    // Here -1 comes with a replaced context, unlike after an unreadable backup. The return value
    // alone does not tell a caller which context it now holds, so it must go on with the pointer
    // as restore left it.
    EXPECT_EQ(vantro_ovra_context_restore(&c), -1);
    ASSERT_NE(c, nullptr);
    saved.radius_x = 0.304688f;
    saved.radius_y = 0.541667f;
    expect_same(*c, saved);
    // No main file existed before, and a failed save must not leave a partial one.
    EXPECT_FALSE(file_exists(conf()));
    ASSERT_EQ(syslog_messages().size(), 1u);
    EXPECT_EQ(syslog_messages()[0].text, "Failed to save vantro_ovra_context at " + conf() + ", error code: 21/-2");
    vantro_ovra_context_delete(c);
}

TEST(OvraAccessors, SettersAndGettersReachTheirFields)
{
    vantro_ovra_context c = ovra_defaults();
    vantro_set_ovra_angles(&c, 12.5f, -33.25f);
    float pan = 0, tilt = 0;
    vantro_get_ovra_angles(&c, &pan, &tilt);
    EXPECT_EQ(pan, 12.5f);
    EXPECT_EQ(tilt, -33.25f);

    // Five different values make a swapped pair of arguments or fields visible, in the setter and
    // in the getter below.
    vantro_set_lens_characteristics(&c, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f);
    EXPECT_EQ(c.center_x, 0.1f);
    EXPECT_EQ(c.center_y, 0.2f);
    EXPECT_EQ(c.radius_x, 0.3f);
    EXPECT_EQ(c.radius_y, 0.4f);
    EXPECT_EQ(c.field_angle, 0.5f);
    float v[5] = {};
    vantro_get_lens_characteristics(&c, &v[0], &v[1], &v[2], &v[3], &v[4]);
    EXPECT_EQ(v[0], 0.1f);
    EXPECT_EQ(v[1], 0.2f);
    EXPECT_EQ(v[2], 0.3f);
    EXPECT_EQ(v[3], 0.4f);
    EXPECT_EQ(v[4], 0.5f);

    // The angle is stored as given: -450 is not reduced to a single turn.
    ptz_set_ovra_rotation(&c, -450);
    EXPECT_EQ(c.rotation, -450);
    // Only the low byte of the argument is kept: 257 is 0x101 and stores 1, 256 and INT_MIN have a
    // zero low byte and store 0, and -1 stores 255.
    const struct {
        int in;
        uint8_t stored;
    } mirrors[] = {{0, 0}, {1, 1}, {256, 0}, {257, 1}, {-1, 255}, {INT_MIN, 0}};
    for (const auto &m : mirrors) {
        ptz_set_ovra_mirror(&c, m.in);
        EXPECT_EQ(c.mirror, m.stored) << m.in;
    }
}

TEST(OvraAccessors, CompensatorIndexNamesTheFourInOrder)
{
    vantro_ovra_context c = ovra_defaults();
    // Index 2 stores type 3 and 2.5, 2.25, 2.125, 2.0625. These fractions are exact in a float and
    // differ within and between the compensators, so a wrong index or a swapped coefficient shows.
    for (unsigned i = 0; i < 4; ++i)
        vantro_set_ovra_compensator(&c, i, static_cast<int>(i) + 1, i + 0.5f, i + 0.25f, i + 0.125f, i + 0.0625f);
    const ovra_compensator *fields[] = {&c.pan_comp, &c.tilt_comp, &c.x_comp, &c.y_comp};
    for (unsigned i = 0; i < 4; ++i) {
        ovra_compensator want{static_cast<int>(i) + 1, i + 0.5f, i + 0.25f, i + 0.125f, i + 0.0625f};
        expect_same_compensator(*fields[i], want, "set");
        // The outputs start at -1, a value no compensator holds here, so one that the getter
        // failed to write would be noticed.
        int type = -1;
        float a = -1, b = -1, cc = -1, d = -1;
        vantro_get_ovra_compensator(&c, i, &type, &a, &b, &cc, &d);
        expect_same_compensator(ovra_compensator{type, a, b, cc, d}, want, "get");
    }
}

TEST(OvraAccessors, CompensatorIndexBeyondThreeTouchesNothing)
{
    // The two large values would be negative as signed ints and could slip past a check that only
    // tests for an upper limit of 3.
    for (unsigned index : {4u, 5u, 0x80000000u, UINT_MAX}) {
        vantro_ovra_context c = ovra_defaults();
        vantro_set_ovra_compensator(&c, index, 2, 1.0f, 2.0f, 3.0f, 4.0f);
        expect_same(c, ovra_defaults());
        // The getter reports nothing for a bad index. It leaves the outputs alone, so a caller
        // must initialize them to have defined values.
        int type = 77;
        float a = 7, b = 7, cc = 7, d = 7;
        vantro_get_ovra_compensator(&c, index, &type, &a, &b, &cc, &d);
        expect_same_compensator(ovra_compensator{type, a, b, cc, d}, ovra_compensator{77, 7, 7, 7, 7}, "untouched");
    }
}

TEST_F(OvraConfig, FileExistsIsStat)
{
    // The leading :: selects the global function under test and not a helper of the same name in
    // this namespace.
    EXPECT_EQ(::file_exists(conf().c_str()), 0);
    write_file(conf(), "");
    // An empty file counts as existing, and so does a directory in the next check.
    EXPECT_EQ(::file_exists(conf().c_str()), 1);
    EXPECT_EQ(::file_exists(paths::config_dir), 1);
}

}  // namespace
}  // namespace vantro::test
