// Help: the help command, help that fits 80 columns and leaves the shared
// conventions to one place, the manual page covering every command, and a
// "did you mean" for mistyped commands and flags.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "files/paths.h"
#include "support/test_support.h"
#include "tool_test_support.h"

namespace {

using vantro::test::vantro_tool;
using Args = std::vector<std::string>;

// Splitting with getline drops the newlines, and a final newline adds no empty entry: text of "a",
// a blank line and "b" gives three entries, and empty text gives an empty vector.
std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

// Asks the tool itself for the list, anew on each call. An entry can hold several words, such as
// remote show, so callers split it with words() before passing it on as arguments.
std::vector<std::string> commands() { return lines_of(vantro_tool({"help", "--commands"}).out); }

// Splits at runs of white space and knows no quoting, so remote show becomes two arguments and an
// empty string becomes none.
Args words(const std::string &command)
{
    Args a;
    std::istringstream in(command);
    for (std::string w; in >> w;)
        a.push_back(w);
    return a;
}

// Counts UTF-8 code points rather than bytes: a number 15 followed by a degree sign is four bytes
// but three columns.
size_t columns(const std::string &line)
{
    size_t n = 0;
    for (unsigned char c : line)
        n += (c & 0xC0) != 0x80;  // UTF-8 continuation bytes take no column
    return n;
}

TEST(ToolHelp, HelpCommandVersionAndTheirFlags)
{
    // Both spellings must print the same text, so the wording can change without touching these
    // comparisons.
    EXPECT_EQ(vantro_tool({"help"}).out, vantro_tool({"--help"}).out);
    EXPECT_EQ(vantro_tool({"help", "to-pixel"}).out, vantro_tool({"to-pixel", "--help"}).out);
    EXPECT_EQ(vantro_tool({"help", "remote", "show"}).out, vantro_tool({"remote", "show", "--help"}).out);
    auto v = vantro_tool({"-V"});
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.out, vantro_tool({"--version"}).out);
    // rfind with position 0 can match at the very start alone, which makes it a prefix test; what
    // follows "vantro 0." is left open.
    EXPECT_EQ(v.out.rfind("vantro 0.", 0), 0u) << v.out;

    // The help command reports a wrong name in its own words, "no command ... in vantro remote",
    // while running the mistyped command says "unknown command".
    auto r = vantro_tool({"help", "remote", "shwo"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("no command 'shwo' in vantro remote (did you mean show?)"), std::string::npos) << r.err;
    const std::vector<std::string> all = commands();
    // The other tests loop over commands(); an empty list would let those loops pass without
    // checking a thing, so the size is pinned here.
    EXPECT_GT(all.size(), 30u);
    EXPECT_EQ(all.front(), "pixel-to-screen");
    r = vantro_tool({"help", "--flags", "remote", "show"});
    for (const char *flag : {"--channel", "--json", "-d", "--root", "--help", "-h"})
        EXPECT_NE(std::find(lines_of(r.out).begin(), lines_of(r.out).end(), flag), lines_of(r.out).end()) << flag;
}

TEST(ToolHelp, EveryHelpFitsEightyColumnsAndPointsToTheConventions)
{
    const std::string conventions = vantro_tool({"help", "conventions"}).out;
    // Guards the absence checks below: if this sentence were reworded in the conventions,
    // searching the other pages for it would prove nothing.
    ASSERT_NE(conventions.find("Pan grows to the right"), std::string::npos);
    // These two pages are put in by hand; the loop then adds one page per listed command, so
    // remote show becomes help remote show.
    std::vector<Args> helps = {{"help"}, {"help", "conventions"}};
    for (const auto &c : commands()) {
        Args a = words(c);
        a.insert(a.begin(), "help");
        helps.push_back(a);
    }
    for (const auto &h : helps) {
        auto r = vantro_tool(h);
        EXPECT_EQ(r.status, 0) << h.back();
        for (const auto &l : lines_of(r.out))
            EXPECT_LE(columns(l), 80u) << h.back() << ": " << l;
        // The width rule above holds for these two pages as well, but they are exempt from the
        // wording rules below. The size test comes first because the plain help entry has no h[1].
        if (h.size() < 2 || h[1] == "conventions")
            continue;
        // The shared conventions live in one place.
        EXPECT_EQ(r.out.find("Pan grows to the right"), std::string::npos) << h.back();
        EXPECT_EQ(r.out.find("Exit status"), std::string::npos) << h.back();
        EXPECT_NE(r.out.find("vantro help conventions"), std::string::npos) << h.back();
    }
}

TEST(ToolHelp, TheManualPageHasEveryCommandAndFlag)
{
    // The directory macro is joined to the file name as adjacent string literals, so it has to
    // expand to a literal.
    const std::string page = vantro::test::read_file(VANTRO_TOOL_SOURCE_DIR "/vantro.1");
    ASSERT_FALSE(page.empty());
    for (const auto &c : commands()) {
        // ".It Cm remote show" and the like, or a command of a shared entry.
        const Args w = words(c);
        // A one-word command is sought as "Cm to-pixel", one of several words by its full name, as
        // in "Cm remote show". back() needs at least one word, so the list must hold no blank
        // line.
        std::string entry = "Cm " + w.back();
        if (w.size() > 1)
            entry = "Cm " + c;
        // These names are not looked up as entries of their own; remote, for one, is a usage error
        // without a subcommand.
        if (c == "misalignment" || c == "remote" || c == "ovra")
            continue;
        EXPECT_NE(page.find(entry), std::string::npos) << c;
    }
    // In the page's mdoc source Fl prints a dash itself, so "Fl -root" stands for --root and "Fl
    // V" for -V.
    for (const char *flag : {"Fl -root", "Fl V", "Fl -camera", "Fl -any-camera", "Fl -csv", "Fl -json", "Fl c",
                             "Fl s", "Fl d", "Fl -where", "Fl -fixed"})
        EXPECT_NE(page.find(flag), std::string::npos) << flag;
}

// The manual page's FILES names each fixed file of the library: every path
// of the one list but the directory and the temporary file of a save.
TEST(ToolHelp, TheManualPageNamesEveryFixedFile)
{
    const std::string page = vantro::test::read_file(VANTRO_TOOL_SOURCE_DIR "/vantro.1");
    // Cuts out the text between the two headings, which relies on EXIT STATUS coming after FILES
    // in the page. Without a FILES heading substr throws and the test fails.
    const std::string files = page.substr(page.find(".Sh FILES"), page.find(".Sh EXIT STATUS") - page.find(".Sh FILES"));
// VANTRO_FIXED_PATHS applies this macro to each of its entries, giving pairs of the name as text
// and the path. A path added to that list is thereby demanded of the manual page too.
#define VANTRO_FIXED_PATH(name, path) {#name, path},
    const std::pair<std::string, std::string> fixed[] = {VANTRO_FIXED_PATHS(VANTRO_FIXED_PATH)};
#undef VANTRO_FIXED_PATH
    for (const auto &[name, path] : fixed) {
        if (name == "config_dir" || name == "remote_config_new")
            continue;
        EXPECT_NE(files.find("Pa " + path), std::string::npos) << name << " " << path;
    }
}

// What a user meets at the start: --version anywhere, each flag listed once,
// one pointer for a missing command, and descriptions on full lines.
TEST(ToolHelp, VersionFlagListsPointersAndFirstLines)
{
    const std::string version = vantro_tool({"--version"}).out;
    // The version must win wherever the flag stands: after the command, before it, below a group,
    // and between other flags and arguments.
    for (const Args &a : {Args{"to-pixel", "--version"}, Args{"--version", "to-pixel"},
                          Args{"remote", "show", "-V"}, Args{"to-pixel", "--hfov", "60", "-V", "1", "2"}}) {
        auto r = vantro_tool(a);
        EXPECT_EQ(r.status, 0) << a[0] << " " << a[1] << r.err;
        EXPECT_EQ(r.out, version) << a[0];
    }
    for (const std::string &c : commands()) {
        Args a = {"help", "--flags"};
        for (const auto &w : words(c))
            a.push_back(w);
        std::vector<std::string> flags = lines_of(vantro_tool(a).out);
        // Sorting brings equal lines together, so adjacent_find reaches the end exactly when no
        // flag is listed twice.
        std::sort(flags.begin(), flags.end());
        EXPECT_EQ(std::adjacent_find(flags.begin(), flags.end()), flags.end()) << c;
    }
    auto r = vantro_tool({"remote"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "vantro remote: A subcommand is required: vantro help remote lists its commands\n");
    r = vantro_tool({});
    EXPECT_EQ(r.err, "vantro: A subcommand is required: vantro help lists the commands\n");
    // The first lines of a command's help: each as full as the next word
    // allows.
    for (const std::string &c : commands()) {
        const std::vector<std::string> lines = lines_of(vantro_tool(words(c + " --help")).out);
        // Stops before the line that is followed by Usage:, so the last line of the description
        // may be short.
        for (size_t k = 0; k + 1 < lines.size() && lines[k + 1].rfind("Usage:", 0) != 0; ++k) {
            const std::string next = lines[k + 1].substr(0, lines[k + 1].find(' '));
            // A line is too short if the next word would still have fitted in 78 columns: 70
            // columns, a space and a 7-letter word make 78 and fail, while an 8-letter word makes
            // 79 and passes.
            EXPECT_GT(columns(lines[k]) + 1 + columns(next), 78u) << c << ": '" << lines[k] << "'";
        }
    }
}

TEST(ToolHelp, AMistypedCommandOrFlagGetsADidYouMean)
{
    // The message is a part of the error output, so a case may leave out the prefix. Several cases
    // swap two neighbouring letters, as in shwo for show, which has to be recognised even in so
    // short a word.
    struct Case {
        Args args;
        std::string message;
    } cases[] = {
        {{"to-pixle", "1", "2"}, "vantro: unknown command 'to-pixle' (did you mean to-pixel?)"},
        {{"remote", "shwo"}, "vantro remote: unknown command 'shwo' (did you mean show?)"},
        {{"to-pixel", "--hfvo", "60", "--size", "1920x1080", "1", "2"},
         "vantro to-pixel: unknown flag --hfvo (did you mean --hfov?)"},
        {{"ovra", "save", "--feild-angle=80"}, "unknown flag --feild-angle (did you mean --field-angle?)"},
        {{"pan-delta", "--fxied", "1", "2"}, "unknown flag --fxied (did you mean --fixed?)"},
        {{"--rot", "x", "wrap-pan", "1"}, "unknown flag --rot (did you mean --root?)"},
        {{"to-pixel", "--model", "rectlinear", "--hfov", "60", "--size", "2x2", "1", "2"},
         "unknown model 'rectlinear'"},
    };
    for (const auto &c : cases) {
        auto r = vantro_tool(c.args);
        EXPECT_EQ(r.status, 2) << c.args[0];
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // The last case above pins the start of this error and this check the guess, leaving the text
    // between them free.
    EXPECT_NE(vantro_tool({"to-pixel", "--model", "rectlinear", "--hfov", "60", "--size", "2x2", "1", "2"})
                  .err.find("(did you mean rectilinear?)"),
              std::string::npos);
    // One missing letter is close enough here, yet the same word without remote gets no guess
    // below: zoom is proposed among the commands of remote.
    EXPECT_NE(vantro_tool({"remote", "zom"}).err.find("(did you mean zoom?)"), std::string::npos);
    // Nothing close: no guess; two edits are too many for a short word.
    for (const Args &a : {Args{"remote", "foo"}, Args{"remote", "shxyz"}, Args{"zom"}}) {
        auto r = vantro_tool(a);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err.find("did you mean"), std::string::npos) << r.err;
    }
    // A flag unlike the known ones is still named in the error, just without a guess.
    auto r = vantro_tool({"pan-delta", "--zzzzzz", "1", "2"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("unknown flag --zzzzzz"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("did you mean"), std::string::npos) << r.err;
}

}  // namespace
