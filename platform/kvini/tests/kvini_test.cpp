// Behaviour of the libkvini.so stand-in, through its exported interface only.
#include <barrier>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "kvini_test_support.h"

using namespace std::string_literals;
using kvini_test::Entry;
using kvini_test::ScratchDir;

namespace {

// Writes small files into a scratch directory, reads them back through the two call families of
// the kvini reader and compares the entries with literal expectations. The handle family passes a
// kvini pointer to its load, read and free calls; the sequential family works on a current file
// that belongs to the calling thread. Checks that must hold for both take the family as a
// parameter, and the fixtures after them cover what is particular to one. A current file outlives
// the test that opened it unless it is closed, so sequential tests close it and handle tests free
// their reader.
enum class Family { Handle, Sequential };

// Loads the file through one family and returns all its entries; `loaded`
// tells whether the open/load call reported success.
std::vector<Entry> read_all(Family family, const std::string &path, bool *loaded)
{
    if (family == Family::Sequential) {
        *loaded = kvini_opencfg(path.c_str()) != nullptr;
        // Drained even when the open failed, so that a caller can also check that a failed open
        // yields no entries.
        std::vector<Entry> entries = kvini_test::drain_current();
        // Closing here cannot disturb the result, because the drained entries hold std::string
        // copies.
        kvini_closecfg();
        return entries;
    }
    kvini *reader = kvini_new(0);
    // EXPECT instead of ASSERT, since an ASSERT macro returns without a value and does not compile
    // in a function that returns a vector.
    EXPECT_NE(reader, nullptr);
    *loaded = kvini_load_cfg(reader, path.c_str()) != 0;
    std::vector<Entry> entries = kvini_test::drain(reader);
    kvini_free(reader);
    return entries;
}

// One input text with the entries it must give, in order. The name becomes part of a generated
// test name, so it must be unique and hold only letters, digits and underscores.
struct SyntaxCase {
    const char *name;
    // A std::string, because some cases contain NUL bytes. Those are written with the s suffix; a
    // plain literal would be cut at its first NUL when converted.
    std::string text;
    std::vector<Entry> expected;
};

// Rows run once per family. Two traced examples: "c = = d" splits at the first equals sign and
// both sides are trimmed, giving key "c" and value "= d". In "ke\0y = v" the line ends at the NUL,
// which leaves "ke" without an equals sign, so the line gives no entry and only k2 is expected.
const SyntaxCase syntax_cases[] = {
    {"groups_switch", "[alpha]\nx = 1\n[beta]\ny = 2\nz = 3\n",
     {{"alpha", "x", "1"}, {"beta", "y", "2"}, {"beta", "z", "3"}}},
    {"entries_before_any_group", "top = 1\nnext = 2\n[g]\nk = v\n",
     {{"", "top", "1"}, {"", "next", "2"}, {"g", "k", "v"}}},
    {"group_name_trimmed", "  [ \tnet cfg\t ]  \t\nk=v\n", {{"net cfg", "k", "v"}}},
    {"empty_group_name", "[a]\nx=1\n[]\ny=2\n", {{"a", "x", "1"}, {"", "y", "2"}}},
    // A broken group line is skipped and the group in force stays.
    {"malformed_group_lines_skipped", "[a]\nx=1\n[broken\ny=2\n[b] trailing\nz=3\n[c = d\nw=4\n",
     {{"a", "x", "1"}, {"a", "y", "2"}, {"a", "z", "3"}, {"a", "w", "4"}}},
    {"comments", "# a = 1\n; b = 2\n   # c = 3\n\t;d=4\n;[other]\n#\n;\n\n \t \nk = v\n",
     {{"", "k", "v"}}},
    {"blanks_trimmed", " \t key \t = \t inner  blanks kept \t \n", {{"", "key", "inner  blanks kept"}}},
    {"values_verbatim",
     "points = 1,0,0;100,0,0\nexpr = a=b = c\nnote = x # not a comment\nsemi = ;lead\n"
     "hash = #lead\nbrackets = [x]\n",
     {{"", "points", "1,0,0;100,0,0"},
      {"", "expr", "a=b = c"},
      {"", "note", "x # not a comment"},
      {"", "semi", ";lead"},
      {"", "hash", "#lead"},
      {"", "brackets", "[x]"}}},
    {"split_at_first_equals", "a==b\nc = = d\n", {{"", "a", "=b"}, {"", "c", "= d"}}},
    {"key_keeps_inner_blanks", "my key = v\n", {{"", "my key", "v"}}},
    {"empty_values", "a =\nb=\nc = \t \n", {{"", "a", ""}, {"", "b", ""}, {"", "c", ""}}},
    {"line_without_equals_skipped", "just words\n[g]\nalso words here\nk=v\n", {{"g", "k", "v"}}},
    {"empty_key_skipped", " = x\n=y\n\t=\t\n=\nk=v\n", {{"", "k", "v"}}},
    {"crlf", "[g]\r\nk = v\r\nspaced = v \r\nempty =\r\n\r\n# c\r\n[h]\r\nlast = 1\r\n",
     {{"g", "k", "v"}, {"g", "spaced", "v"}, {"g", "empty", ""}, {"h", "last", "1"}}},
    {"no_final_newline", "[g]\nk = last", {{"g", "k", "last"}}},
    {"no_final_newline_empty_value", "a = 1\nk =", {{"", "a", "1"}, {"", "k", ""}}},
    {"no_final_newline_after_cr", "k = v\r", {{"", "k", "v"}}},
    {"group_as_last_line", "k = v\n[g]", {{"", "k", "v"}}},
    {"nul_ends_line_content", "k = ab\0cd = e\nnext = 1\n"s, {{"", "k", "ab"}, {"", "next", "1"}}},
    {"nul_before_equals", "ke\0y = v\nk2 = v2\n"s, {{"", "k2", "v2"}}},
    {"nul_at_line_start", "\0k = v\n[g]\nk = w\n"s, {{"g", "k", "w"}}},
    {"nul_inside_group_line", "[a]\n[b\0]\nk = v\n"s, {{"a", "k", "v"}}},
    {"nul_right_after_equals", "k =\0x\nj = 1"s, {{"", "k", ""}, {"", "j", "1"}}},
    {"only_nuls", "\0\0\0\n\0"s, {}},
    {"empty_file", "", {}},
    {"only_blank_lines", "\n\n  \n\t\n", {}},
    {"duplicates_kept_in_file_order", "[g]\nk = 1\nk = 2\n[g]\nk = 3\n",
     {{"g", "k", "1"}, {"g", "k", "2"}, {"g", "k", "3"}}},
    {"case_kept", "[Group]\nKEY = VALUE\nkey=value\n", {{"Group", "KEY", "VALUE"}, {"Group", "key", "value"}}},
    {"any_byte_values", "\x01\x7f\xff = \x80\xc0\xfe\n", {{"", "\x01\x7f\xff", "\x80\xc0\xfe"}}},
};

// Takes a pair of case and family, so a failure names both the text and the way it was read.
class Syntax : public testing::TestWithParam<std::tuple<SyntaxCase, Family>> {};

TEST_P(Syntax, EntriesAreExactlyTheExpectedOnes)
{
    const auto &[c, family] = GetParam();
    // A new directory for each parameter pair, so that the common name case.ini cannot collide
    // between runs in parallel.
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    std::string path = dir.write("case.ini", c.text);
    bool loaded = false;
    std::vector<Entry> entries = read_all(family, path, &loaded);
    // Holds for the cases with no entries too: an empty or blank file loads successfully and
    // simply yields nothing.
    EXPECT_TRUE(loaded);
    // Vector equality covers number and order as well as content, so an extra, missing or swapped
    // entry fails.
    EXPECT_EQ(entries, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Syntax, testing::Combine(testing::ValuesIn(syntax_cases), testing::Values(Family::Handle, Family::Sequential)),
    [](const testing::TestParamInfo<Syntax::ParamType> &info) {
        // The family suffix keeps the names unique: the crlf case becomes crlf_handle and
        // crlf_sequential.
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) == Family::Handle ? "_handle" : "_sequential");
    });

// Base for behaviour that both families share; a test asks GetParam() which one to use.
class BothFamilies : public testing::TestWithParam<Family> {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the bodies can use dir
    // without checking it again.
    void SetUp() override { ASSERT_TRUE(dir.ok()); }
    ScratchDir dir;
};

INSTANTIATE_TEST_SUITE_P(Families, BothFamilies, testing::Values(Family::Handle, Family::Sequential),
                         [](const testing::TestParamInfo<Family> &info) {
                             return std::string(info.param == Family::Handle ? "handle" : "sequential");
                         });

// The lines the camera's own configuration writers produce.
TEST_P(BothFamilies, ReadsWhatTheWritersEmit)
{
    std::string text;
    char line[128];
    std::snprintf(line, sizeof line, "[%s]\n", "lens");
    text += line;
    // The format prints six decimals whatever the value, so 4.25 is expected back as the text
    // "4.250000"; the reader returns strings, not numbers.
    std::snprintf(line, sizeof line, "%s = %f\n", "focal", 4.25);
    text += line;
    std::snprintf(line, sizeof line, "%s = %f\n", "offset", -0.1);
    text += line;
    std::snprintf(line, sizeof line, "[channel_%d]\n", 3);
    text += line;
    std::snprintf(line, sizeof line, "type = %d\n", -2);
    text += line;
    // Adds the forms without blanks around the equals sign, and a last line without a newline.
    text += "key=value\nKEY = VALUE";

    bool loaded = false;
    std::vector<Entry> entries = read_all(GetParam(), dir.write("writers.ini", text), &loaded);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(entries, (std::vector<Entry>{{"lens", "focal", "4.250000"},
                                           {"lens", "offset", "-0.100000"},
                                           {"channel_3", "type", "-2"},
                                           {"channel_3", "key", "value"},
                                           {"channel_3", "KEY", "VALUE"}}));
}

TEST_P(BothFamilies, LongLinesAreReadWhole)
{
    const std::string key(10000, 'k');
    const std::string value(10000, 'v');
    const std::string huge(300000, 'h');  // far beyond any plausible line buffer
    std::string group(10000, 'g');
    // Short entries follow the long ones on purpose: if a long line were split or cut, its
    // remainder would show up as wrong or missing entries around "after" and "last".
    std::string text = "[" + group + "]\n" + key + " = " + value + "\nafter = 1\nhuge = " + huge + "\nlast = 2\n";
    bool loaded = false;
    std::vector<Entry> entries = read_all(GetParam(), dir.write("long.ini", text), &loaded);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(entries, (std::vector<Entry>{
                           {group, key, value}, {group, "after", "1"}, {group, "huge", huge}, {group, "last", "2"}}));
}

TEST_P(BothFamilies, ManyEntriesComeBackInFileOrder)
{
    std::string text;
    std::vector<Entry> expected;
    for (int g = 0; g < 40; g++) {
        std::string group = "channel_" + std::to_string(g);
        text += "[" + group + "]\n";
        // 37 and 100 have no common factor, so k from 0 to 99 gives each key number once, in the
        // order k0, k37, k74, k11 and so on.
        for (int k = 0; k < 100; k++) {
            // Keys repeat across groups and are not sorted, so only file order fits.
            std::string key = "k" + std::to_string((k * 37) % 100);
            // Unique over the whole file, since k stays below 1000: group 3 with k = 7 gives 3007.
            // An entry reported under the wrong group or position is therefore noticed.
            std::string value = std::to_string(g * 1000 + k);
            text += key + " = " + value + "\n";
            expected.push_back({group, key, value});
        }
    }
    bool loaded = false;
    std::vector<Entry> entries = read_all(GetParam(), dir.write("many.ini", text), &loaded);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(entries, expected);
}

TEST_P(BothFamilies, UnreadablePathsFail)
{
    // A directory exists and on Linux can be opened for reading; only the read itself fails. This
    // covers a failure that comes after a successful open.
    const std::string subdir = dir.path() + "/a_directory";
    ASSERT_EQ(mkdir(subdir.c_str(), 0700), 0);
    for (const std::string &path : {dir.path() + "/missing.ini", subdir, std::string()}) {
        // Starts as true, so the check below passes only if read_all stored a failure.
        bool loaded = true;
        std::vector<Entry> entries = read_all(GetParam(), path, &loaded);
        EXPECT_FALSE(loaded) << "'" << path << "'";
        EXPECT_TRUE(entries.empty()) << "'" << path << "'";
    }
}

// The whole file is taken in at open: changing it afterwards changes nothing.
TEST_P(BothFamilies, FileIsReadWholeAtOpen)
{
    std::string path = dir.write("gone.ini", "[g]\na = 1\nb = 2\n");
    // Stays null in the sequential run, where the release at the end passes it to kvini_free.
    kvini *reader = nullptr;
    if (GetParam() == Family::Sequential) {
        ASSERT_NE(kvini_opencfg(path.c_str()), nullptr);
    } else {
        reader = kvini_new(0);
        ASSERT_NE(reader, nullptr);
        ASSERT_NE(kvini_load_cfg(reader, path.c_str()), 0);
    }
    // Rewrites the same file in place before removing it. A reader still holding the file open
    // would see the new content, and one opening it again by name would find nothing.
    dir.write("gone.ini", "[other]\nz = 9\n");
    ASSERT_EQ(unlink(path.c_str()), 0);
    std::vector<Entry> entries =
        GetParam() == Family::Sequential ? kvini_test::drain_current() : kvini_test::drain(reader);
    EXPECT_EQ(entries, (std::vector<Entry>{{"g", "a", "1"}, {"g", "b", "2"}}));
    // Both releases run for either family; the one that does not apply gets no current file or a
    // null handle, cases that other tests here cover.
    kvini_closecfg();
    kvini_free(reader);
}

// Pointers handed out early must survive reading the rest of the file.
TEST_P(BothFamilies, EntryStringsStayValidUntilRelease)
{
    std::string text = "[g]\n";
    for (int i = 0; i < 500; i++)
        text += "key" + std::to_string(i) + " = value" + std::to_string(i) + "\n";
    std::string path = dir.write("stable.ini", text);

    kvini *reader = nullptr;
    if (GetParam() == Family::Sequential) {
        ASSERT_NE(kvini_opencfg(path.c_str()), nullptr);
    } else {
        reader = kvini_new(0);
        ASSERT_NE(reader, nullptr);
        ASSERT_NE(kvini_load_cfg(reader, path.c_str()), 0);
    }
    // Holds the raw pointers without copying, so the strings are first looked at when the last
    // entry has already been read.
    std::vector<const kvini_entry *> seen;
    while (const kvini_entry *e = GetParam() == Family::Sequential ? kvini_getcfg() : kvini_get_next_cfg(reader))
        seen.push_back(e);
    // Must stop the test on a wrong count, because the loop below indexes up to seen[499].
    ASSERT_EQ(seen.size(), 500u);
    for (int i = 0; i < 500; i++) {
        EXPECT_STREQ(seen[i]->group, "g");
        // One side is a std::string, so this compares the characters and not the pointers.
        EXPECT_EQ(seen[i]->key, "key" + std::to_string(i));
        EXPECT_EQ(seen[i]->value, "value" + std::to_string(i));
    }
    kvini_closecfg();
    kvini_free(reader);
}

class Sequential : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.ok()); }
    // Runs even when an ASSERT ended the body early, so a file left current cannot reach the next
    // test on this thread.
    void TearDown() override { kvini_closecfg(); }
    ScratchDir dir;
};

TEST_F(Sequential, NothingCurrentMeansNoEntries)
{
    EXPECT_EQ(kvini_getcfg(), nullptr);
    // Closes twice with nothing open: a close without a matching open must do nothing.
    kvini_closecfg();
    kvini_closecfg();
    EXPECT_EQ(kvini_getcfg(), nullptr);

    // The temporary path string lives until the end of the full expression, so c_str() stays valid
    // during the call.
    ASSERT_NE(kvini_opencfg(dir.write("one.ini", "a = 1\n").c_str()), nullptr);
    kvini_closecfg();
    // The entry was never read, so a null here shows that closing drops unread entries.
    EXPECT_EQ(kvini_getcfg(), nullptr);
}

TEST_F(Sequential, EndIsSticky)
{
    ASSERT_NE(kvini_opencfg(dir.write("one.ini", "a = 1\n").c_str()), nullptr);
    ASSERT_NE(kvini_getcfg(), nullptr);
    EXPECT_EQ(kvini_getcfg(), nullptr);
    // Asks once more after the end, so that a reader which starts over would be caught.
    EXPECT_EQ(kvini_getcfg(), nullptr);
}

// Opening another file without closing starts that file from its top; under
// AddressSanitizer this also shows the replaced file is not leaked.
TEST_F(Sequential, ReopenWithoutCloseSwitchesFiles)
{
    std::string a = dir.write("a.ini", "[a]\nx = 1\ny = 2\n");
    std::string b = dir.write("b.ini", "[b]\nz = 3\n");
    for (int i = 0; i < 100; i++) {
        ASSERT_NE(kvini_opencfg(a.c_str()), nullptr);
        // Odd rounds read one entry first, so files are replaced both untouched and partly read.
        // The last round is 99, so b.ini replaces a partly read file.
        if (i % 2) {
            ASSERT_NE(kvini_getcfg(), nullptr);
        }
    }
    ASSERT_NE(kvini_opencfg(b.c_str()), nullptr);
    EXPECT_EQ(kvini_test::drain_current(), (std::vector<Entry>{{"b", "z", "3"}}));
    ASSERT_NE(kvini_opencfg(a.c_str()), nullptr);
    EXPECT_EQ(kvini_test::drain_current(), (std::vector<Entry>{{"a", "x", "1"}, {"a", "y", "2"}}));
}

TEST_F(Sequential, FailedOpenLeavesNoCurrentFile)
{
    ASSERT_NE(kvini_opencfg(dir.write("a.ini", "x = 1\ny = 2\n").c_str()), nullptr);
    ASSERT_NE(kvini_getcfg(), nullptr);
    // At this point y is still unread. The null that follows shows that a failed open also drops
    // the earlier file.
    EXPECT_EQ(kvini_opencfg((dir.path() + "/missing.ini").c_str()), nullptr);
    EXPECT_EQ(kvini_getcfg(), nullptr);
}

// A handle and the current file are separate readers.
TEST_F(Sequential, IndependentOfHandles)
{
    ASSERT_NE(kvini_opencfg(dir.write("seq.ini", "s1 = 1\ns2 = 2\n").c_str()), nullptr);
    kvini *reader = kvini_new(0);
    ASSERT_NE(reader, nullptr);
    ASSERT_NE(kvini_load_cfg(reader, dir.write("handle.ini", "h1 = 1\nh2 = 2\n").c_str()), 0);

    EXPECT_STREQ(kvini_getcfg()->key, "s1");
    EXPECT_STREQ(kvini_get_next_cfg(reader)->key, "h1");
    // Freed with h2 unread; the current file must still go on to s2.
    kvini_free(reader);
    EXPECT_STREQ(kvini_getcfg()->key, "s2");
    EXPECT_EQ(kvini_getcfg(), nullptr);
}

// Two threads, each with its own current file, step through their files in
// lockstep so every call of one thread falls between calls of the other.
TEST_F(Sequential, EachThreadHasItsOwnCurrentFile)
{
    constexpr int kEntries = 200;
    std::string paths[2];
    std::vector<Entry> expected[2];
    for (int t = 0; t < 2; t++) {
        std::string group = "thread" + std::to_string(t);
        std::string text = "[" + group + "]\n";
        for (int i = 0; i < kEntries; i++) {
            std::string key = "t" + std::to_string(t) + "_" + std::to_string(i);
            // Thread 0 gets i and thread 1 gets twice i, so for i = 5 the values are 5 and 10.
            text += key + " = " + std::to_string(i * (t + 1)) + "\n";
            expected[t].push_back({group, key, std::to_string(i * (t + 1))});
        }
        paths[t] = dir.write("thread" + std::to_string(t) + ".ini", text);
    }

    for (int round = 0; round < 10; round++) {
        std::barrier step(2);
        std::vector<Entry> got[2];
        bool opened[2] = {false, false};
        // Each thread writes only its own got[t] and opened[t], and the results are compared after
        // the joins, so they need no lock. No ASSERT may be used inside: an early return would
        // leave the other thread waiting at the barrier forever.
        auto reader = [&](int t) {
            auto take = [&] {
                // A missing entry is passed over here and shows up later as a difference from the
                // expected list.
                if (const kvini_entry *e = kvini_getcfg())
                    got[t].push_back(kvini_test::to_entry(e));
            };
            opened[t] = kvini_opencfg(paths[t].c_str()) != nullptr;
            step.arrive_and_wait();  // both files are current at once
            // Stops one entry short, so that the last one can be read in a fixed order below.
            for (int i = 0; i < kEntries - 1; i++) {
                take();
                step.arrive_and_wait();
            }
            // Thread 0 finishes and closes while thread 1 still has an entry to go.
            if (t == 0) {
                take();
                kvini_closecfg();
            }
            // Thread 1 gets here at once, but passes only after thread 0 has read its last entry
            // and closed. Both threads arrive 1 + 199 + 1 = 201 times; the counts must stay equal
            // or the test hangs.
            step.arrive_and_wait();
            if (t == 1) {
                take();
                kvini_closecfg();
            }
            EXPECT_EQ(kvini_getcfg(), nullptr);
        };
        std::thread first(reader, 0), second(reader, 1);
        first.join();
        second.join();
        for (int t = 0; t < 2; t++) {
            EXPECT_TRUE(opened[t]);
            EXPECT_EQ(got[t], expected[t]) << "thread " << t << ", round " << round;
        }
    }
}

// A file opened by another thread is not current here.
TEST_F(Sequential, OtherThreadsFileIsNotCurrentHere)
{
    std::string path = dir.write("a.ini", "x = 1\n");
    bool opened = false;
    // Joined in the same statement, so opened is written before it is read below.
    std::thread([&] {
        opened = kvini_opencfg(path.c_str()) != nullptr;
        kvini_closecfg();
    }).join();
    EXPECT_TRUE(opened);
    EXPECT_EQ(kvini_getcfg(), nullptr);

    ASSERT_NE(kvini_opencfg(path.c_str()), nullptr);
    // The reverse case: a close in another thread must leave the file of this thread open and
    // unread.
    std::thread([] { kvini_closecfg(); }).join();
    EXPECT_EQ(kvini_test::drain_current(), (std::vector<Entry>{{"", "x", "1"}}));
}

class Handle : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.ok());
        reader = kvini_new(0);
        ASSERT_NE(reader, nullptr);
    }
    void TearDown() override { kvini_free(reader); }
    ScratchDir dir;
    // Null until SetUp has made the reader, because TearDown also runs when SetUp stopped at the
    // directory check.
    kvini *reader = nullptr;
};

TEST_F(Handle, NewReaderIsEmpty)
{
    EXPECT_EQ(kvini_get_next_cfg(reader), nullptr);
}

TEST_F(Handle, NullHandleIsHarmless)
{
    std::string path = dir.write("a.ini", "x = 1\n");
    // The path is a readable file, so the 0 can only come from the null handle.
    EXPECT_EQ(kvini_load_cfg(nullptr, path.c_str()), 0);
    EXPECT_EQ(kvini_get_next_cfg(nullptr), nullptr);
    kvini_free(nullptr);
}

// A second load replaces the first file and starts over, even when the first
// was only partly read.
TEST_F(Handle, SecondLoadReplacesTheFirst)
{
    ASSERT_NE(kvini_load_cfg(reader, dir.write("a.ini", "[a]\nx = 1\ny = 2\n").c_str()), 0);
    ASSERT_NE(kvini_get_next_cfg(reader), nullptr);
    ASSERT_NE(kvini_load_cfg(reader, dir.write("b.ini", "[b]\nz = 3\n").c_str()), 0);
    EXPECT_EQ(kvini_test::drain(reader), (std::vector<Entry>{{"b", "z", "3"}}));
    // Loads the first file again by its path; it must start at x, although one entry was read
    // before it was replaced.
    ASSERT_NE(kvini_load_cfg(reader, (dir.path() + "/a.ini").c_str()), 0);
    EXPECT_EQ(kvini_test::drain(reader), (std::vector<Entry>{{"a", "x", "1"}, {"a", "y", "2"}}));
}

TEST_F(Handle, FailedLoadLeavesTheReaderEmpty)
{
    ASSERT_NE(kvini_load_cfg(reader, dir.write("a.ini", "x = 1\ny = 2\n").c_str()), 0);
    EXPECT_EQ(kvini_load_cfg(reader, (dir.path() + "/missing.ini").c_str()), 0);
    EXPECT_EQ(kvini_get_next_cfg(reader), nullptr);
    // ...and still usable.
    ASSERT_NE(kvini_load_cfg(reader, (dir.path() + "/a.ini").c_str()), 0);
    // Two entries mean that the file was read from its top and nothing of the earlier load was
    // added.
    EXPECT_EQ(kvini_test::drain(reader).size(), 2u);
}

TEST_F(Handle, HandlesAreIndependent)
{
    kvini *other = kvini_new(0);
    ASSERT_NE(other, nullptr);
    std::string path = dir.write("a.ini", "x = 1\ny = 2\n");
    ASSERT_NE(kvini_load_cfg(reader, path.c_str()), 0);
    ASSERT_NE(kvini_load_cfg(other, path.c_str()), 0);
    EXPECT_STREQ(kvini_get_next_cfg(reader)->key, "x");
    EXPECT_STREQ(kvini_get_next_cfg(reader)->key, "y");
    // The first reader has already consumed both entries, so getting x here shows that each handle
    // keeps its own position.
    EXPECT_STREQ(kvini_get_next_cfg(other)->key, "x");
    kvini_free(other);
    EXPECT_EQ(kvini_get_next_cfg(reader), nullptr);
}

TEST_F(Handle, FreeAfterFailedLoad)
{
    // A separate handle whose only load failed, so it is freed without ever having held a file.
    kvini *failed = kvini_new(0);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(kvini_load_cfg(failed, (dir.path() + "/missing.ini").c_str()), 0);
    kvini_free(failed);
}

}  // namespace
