// The help texts and the help command.
#include <CLI/CLI.hpp>

#include "help.h"

#include <algorithm>
#include <ostream>

namespace vantro::tool {

// Writes the help texts and answers questions about the command line from the tree of CLI11
// commands. add_command() splits a description into a short list entry and a full footer,
// fit_help() later wraps the finished tree, and the help command walks it on request. Another
// group of functions walks the raw arguments along the same tree, apart from the real parse, to
// reorder values, spot a version request or explain an error. Except for command_named(), these
// share is_flag(), option_of(), takes_value() and subcommand_named(), so a change there affects
// them together.
const char conventions[] = R"(Conventions of all vantro commands

Directions
  (pan, tilt) in degrees. Pan grows to the right (clockwise seen from
  above); tilt is the elevation: 0 the horizon, +90 straight up, -90
  straight down.

Pixels and screen coordinates
  Pixels are integers with the origin at the top-left corner, x to the
  right, y downwards. A pixel coordinate names a pixel corner: the centre of
  a 1920x1080 picture is (960, 540) and its right edge is x = 1920.
  Screen coordinates are normalised: x from -1 (left edge) to +1 (right),
  y from -1 (bottom) to +1 (top), (0, 0) the picture centre.

Numbers
  Float results print with the fewest digits that read back as the same
  float; -d N prints N decimals instead. --fixed runs the Q16.16 fixed-point
  functions: their inputs are decimal numbers rounded to the nearest 1/65536
  (halves away from zero), and every q16 result prints as two columns, its
  exact decimal value (degrees, for angles) and its raw value (value x
  65536); in JSON "name" and "name_raw".

The camera
  --pan, --tilt, --hfov, --vfov, --size, --rotation and --model describe the
  camera. --camera FILE gives any of them in a file of "key = value" lines,
  the library's configuration syntax (keys pan, tilt, hfov, vfov, size,
  rotation, model; under a [camera] header or none; another group is not
  read, with a warning that names it); flags override it.
  A camera that cannot exist is refused: a field of view of 0 or less, or
  for the rectilinear model one of 180 degrees or more. --any-camera passes
  such values to the library unchanged, to explore its edge behaviour.

Input and output
  A command that maps points takes one point as its arguments, or else reads
  the input files it names ("-" for standard input), or standard input, one
  point per line, and writes one line for each input line: output line N
  belongs to input line N.
  - The arguments are one point when every one reads as a number, by the
    rules the command reads its values with: decimal numbers such as 10, +5,
    -2.5 or 1e3 (not nan or inf), integers for pixels. Anything else is a
    list of input files, whatever files the directory holds: a file named
    10 is given as ./10.
  - Values are separated by blanks or by one comma ("10,,5" is an error).
    -c 2,3 takes them from those columns (1 is the first); -s N copies the
    first N lines of each input unchanged. A UTF-8 byte-order mark is
    ignored.
  - Comment lines (starting with #) and blank lines are copied unchanged.
  - A point's line holds its results, then the input columns it did not
    use, then the line's trailing "# comment", if any.
  - A point without a result reads "error" (then the other columns), with a
    message on standard error; so does a line whose values do not split.
  --csv reads CSV with a header row and writes CSV with a header row: the
  result columns as the command names them, then the other input columns.
  Without -c the values come from the columns the header names as the
  command's values (X and Y, PAN and TILT, ... as its help writes them, in
  any case), or from the first columns when it names none; -c may give
  header names or column numbers. A column serves one value only.
  --json writes one JSON object per line: the results by name (non-finite
  numbers as null), "columns" and "comment" for what was carried along,
  {"comment": ...} for a line without a point and {"error": ...} for a point
  without a result.

Files
  The library reads and writes fixed files (the misalignment calibration,
  remoteptz.conf, ovra.conf, the projection marker; see vantro(1)).
  --root DIR, before or after the command, uses the copy of a camera's files
  under DIR instead: DIR/etc/vantro/ovra.conf and so on.

Exit status
  0 success; 1 when the library gives no result, or a result that is not a
  finite number, for some point, when a save fails, or when standard output
  cannot be written; 2 for bad arguments or input. A run over many points
  exits with the worst status of its lines. Messages go to standard error.
)";

namespace {

const char see_conventions[] =
    "Units, input and output, and exit status: vantro help conventions, or the manual page vantro(1).";
const size_t name_column = 28;  // where option descriptions start
// Running text is wrapped to 78 characters, and descriptions beside the names to 80 - 28 = 52.
const size_t help_width = 80;

// Fills lines greedily. Runs of blanks shrink to one and leading blanks vanish, because empty
// words are skipped. With width 10, "aaaa bbbb cc" breaks before "cc", as 9 + 1 + 2 = 12 is too
// long. Widths are counted in bytes.
std::string wrap_paragraph(const std::string &text, size_t width)
{
    std::string out, line, word;
    auto flush_word = [&] {
        if (word.empty())
            return;
        // The test for an empty line lets a word longer than the width stand uncut on its own
        // line, with no blank line before it.
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            out += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        word.clear();
    };
    // The added blank flushes the last word.
    for (char c : text + " ") {
        if (c == ' ')
            flush_word();
        else
            word += c;
    }
    return out + line;
}

}  // namespace

// Wraps each line of the text by itself, so existing line breaks and blank lines survive, while
// indentation does not.
std::string wrap(const std::string &text, size_t width)
{
    std::string out;
    size_t start = 0;
    // "<=" gives a text ending in a line break one more, empty piece, which preserves that break.
    // After the last piece start is size() + 1, which ends the loop.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        out += (start ? "\n" : "") + wrap_paragraph(text.substr(start, end - start), width);
        start = end + 1;
    }
    return out;
}

namespace {

// Optimal string alignment distance: a swap of two neighbours counts once.
size_t edit_distance(const std::string &a, const std::string &b)
{
    // d[i][j] is the number of edits that turn the first i characters of a into the first j of b;
    // row and column 0 are pure deletions and insertions.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j) {
            // The cheapest of deleting from a, inserting from b, and replacing, which is free when
            // the characters match.
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1])});
            // "hlep" is one edit from "help" by this rule; two replacements would cost 2. The
            // bounds on i and j keep the indices from falling below 0.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

std::vector<std::string> command_names(const CLI::App &app)
{
    std::vector<std::string> names;
    // The empty filter asks CLI11 for all registered subcommands; the call without an argument
    // would give only those already parsed.
    for (const CLI::App *sub : app.get_subcommands({}))
        names.push_back(sub->get_name());
    return names;
}

// The flags a command accepts: its own, then those of the commands above it
// (--root, --help).
std::vector<std::string> flag_names(const CLI::App &app)
{
    std::vector<std::string> names;
    auto add = [&names](const std::string &name) {
        // Flags such as --help exist on several levels; the first, from the nearest command, is
        // kept.
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    };
    for (const CLI::App *a = &app; a != nullptr; a = a->get_parent())
        for (const CLI::Option *o : a->get_options({})) {
            for (const auto &s : o->get_snames())
                add("-" + s);
            for (const auto &l : o->get_lnames())
                add("--" + l);
        }
    return names;
}

// Goes depth first and prints a group before its members, such as "remote" and then "remote show".
// The names come without "vantro", as the help command expects them.
void list_commands(std::ostream &out, const CLI::App &app, const std::string &prefix)
{
    for (const CLI::App *sub : app.get_subcommands({})) {
        out << prefix << sub->get_name() << '\n';
        list_commands(out, *sub, prefix + sub->get_name() + " ");
    }
}

// The command the words name, from `app` down; BadInput for a word that
// names none, with a "did you mean".
const CLI::App *find_command(const CLI::App &app, const std::vector<std::string> &words)
{
    // With no words the result is app itself, which is how a bare "vantro help" shows the general
    // help.
    const CLI::App *at = &app;
    for (const auto &w : words) {
        const CLI::App *next = nullptr;
        for (const CLI::App *sub : at->get_subcommands({}))
            if (sub->check_name(w))
                next = sub;
        if (next == nullptr)
            throw BadInput("no command '" + w + "'" + (at == &app ? "" : " in " + full_name(*at)) +
                           did_you_mean(w, command_names(*at)));
        at = next;
    }
    return at;
}

// Filled by the parse and read when the action runs; add_help_command() shares it between the two.
struct HelpFlags {
    std::vector<std::string> words;
    bool commands = false;
    bool flags = false;
    std::string values;
};

// Answers one request, in a fixed precedence: --values, then --commands, then the conventions
// page, then a command. Together with --flags the word "conventions" is looked up as a command.
int help_action(Io &io, const CLI::App &app, const HelpFlags &f)
{
    if (!f.values.empty()) {
        // The flag is named without its dashes, as in --values model.
        const std::vector<std::string> *values = flag_values(f.values);
        if (values == nullptr)
            throw BadInput("--values: no list of values for --" + f.values + " (model, rotation)");
        for (const auto &v : *values)
            io.out << v << '\n';
        return status_ok;
    }
    if (f.commands) {
        list_commands(io.out, app, "");
        return status_ok;
    }
    if (f.words.size() == 1 && f.words[0] == "conventions" && !f.flags) {
        io.out << conventions;
        return status_ok;
    }
    const CLI::App *command = find_command(app, f.words);
    if (f.flags) {
        for (const auto &n : flag_names(*command))
            io.out << n << '\n';
        return status_ok;
    }
    // Through the formatter: App::help would show the help command's own
    // help, the command chosen on this command line.
    io.out << command->get_formatter()->make_help(command, full_name(*command), CLI::AppFormatMode::Normal);
    return status_ok;
}

}  // namespace

std::string did_you_mean(const std::string &word, const std::vector<std::string> &candidates)
{
    // Two edits turn a short word into almost any other: only one for words
    // of up to five characters.
    std::string best;
    // An exclusive limit: 2 admits one edit and 3 admits two. It shrinks to the best distance so
    // far, so among equals the first candidate wins. The dashes of a flag count as characters:
    // "--hfv" has five and still finds "--hfov" at distance 1.
    size_t best_distance = word.size() <= 5 ? 2 : 3;
    for (const auto &c : candidates) {
        size_t d = edit_distance(word, c);
        if (d < best_distance)
            best = c, best_distance = d;
    }
    // Empty when nothing is close enough, so callers can append the result without a test.
    return best.empty() ? "" : " (did you mean " + best + "?)";
}

// Climbs to the root, giving "vantro remote show" for a nested command. Callers that cut the first
// 6 characters rely on the root being named "vantro".
std::string full_name(const CLI::App &app)
{
    std::string n = app.get_name();
    for (const CLI::App *p = app.get_parent(); p != nullptr; p = p->get_parent())
        n = p->get_name() + " " + n;
    return n;
}

CLI::App *add_command(CLI::App &parent, const std::string &name, const std::string &description)
{
    // The list entry ends before " (prints", or else before the first ". ": "Pixel to normalised
    // screen coordinates (prints: SX SY)" loses its bracket. With neither present, cut is npos and
    // substr() keeps the whole text. The footer holds the full description in each case.
    size_t cut = description.find(" (prints");
    if (cut == std::string::npos)
        cut = description.find(". ");
    CLI::App *sub = parent.add_subcommand(name, description.substr(0, cut));
    sub->footer("\n" + wrap(description, help_width - 2) + "\n\n" + wrap(see_conventions, help_width - 2));
    return sub;
}

CLI::App *add_command(Tool &tool, CLI::App &parent, const std::string &name, const std::string &description,
                      std::function<int()> action)
{
    CLI::App *sub = add_command(parent, name, description);
    // The callback only stores the action; run_action() calls it after the whole line has parsed
    // and --root is in effect. With an empty action no callback is set, and the caller has to
    // provide one.
    if (action)
        sub->callback([&tool, where = full_name(*sub), action] {
            tool.where = where;
            tool.action = action;
        });
    return sub;
}

// A group does nothing itself: the parse fails unless one of its subcommands follows.
// listing_group is the heading it appears under.
CLI::App *add_group(CLI::App &parent, const std::string &name, const std::string &description,
                    const std::string &listing_group)
{
    CLI::App *group = add_command(parent, name, description);
    group->group(listing_group);
    group->require_subcommand(1);
    return group;
}

void add_help_command(Tool &tool, CLI::App &app)
{
    auto f = std::make_shared<HelpFlags>();
    // app is held by reference and walked only when the action runs, so the position of this call
    // among the registrations does not limit what help can find.
    CLI::App *help = add_command(
        tool, app, "help",
        "Help on a command (vantro help COMMAND...), on the conventions all commands share (vantro help "
        "conventions), or on vantro itself. --commands lists every command, --flags the flags of one.",
        [&tool, &app, f] { return reporting_errors(tool.io, "vantro help", [&] { return help_action(tool.io, app, *f); }); });
    help->add_option("COMMAND", f->words, "A command, e.g. to-pixel or remote show, or conventions")
        ->type_name("")
        ->allow_extra_args();
    help->add_flag("--commands", f->commands, "List every command, one per line");
    help->add_flag("--flags", f->flags, "List the flags of the command, one per line");
    help->add_option("--values", f->values, "List the values a flag takes, one per line: model or rotation")
        ->type_name("FLAG");
    help->group("Help");
}

namespace {

// A command's own help starts with its description on lines of the full
// width; the command lists show it in the column beside the names.
class HelpFormatter : public CLI::Formatter {
  public:
    std::string make_description(const CLI::App *app) const override
    {
        std::string d = app->get_description();
        // Undoes the line breaks that fit_help() put in for the narrow column before the text is
        // wrapped again at 78.
        std::replace(d.begin(), d.end(), '\n', ' ');
        return d.empty() ? "" : wrap(d, help_width - 2) + "\n";
    }
};

}  // namespace

// Subcommands take over the formatter when they are created, so this has to come before they are
// added.
void use_help_formatter(CLI::App &app) { app.formatter(std::make_shared<HelpFormatter>()); }

// Recurses through the tree, so it must run after the last command is registered. Descriptions
// hold line breaks from then on, and code that prints them elsewhere has to turn these back into
// blanks.
void fit_help(CLI::App &app)
{
    for (CLI::Option *o : app.get_options({}))
        o->description(wrap(o->get_description(), help_width - name_column));
    for (CLI::App *sub : app.get_subcommands({})) {
        sub->description(wrap(sub->get_description(), help_width - name_column));
        fit_help(*sub);
    }
    app.get_formatter()->column_width(name_column);
}

std::string command_named(const CLI::App &app, const std::vector<std::string> &args)
{
    const CLI::App *at = &app;
    // Skips words that start with a dash, except a lone "-", and stops at the first other word
    // that names no subcommand. "vantro remote show x" therefore gives "vantro remote show".
    for (size_t k = 1; k < args.size() && args[k] != "--"; ++k) {
        if (args[k].size() > 1 && args[k][0] == '-')
            continue;
        const CLI::App *next = nullptr;
        for (const CLI::App *sub : at->get_subcommands({}))
            if (sub->check_name(args[k]))
                next = sub;
        if (next == nullptr)
            break;
        at = next;
    }
    return full_name(*at);
}

namespace {

// Whether args[k] is a flag (and not a negative number).
bool is_flag(const std::string &a)
{
    // "-2.5" and "-.5" are numbers and "-" alone is a file argument, while "-d3" is a flag. The
    // cast is needed because isdigit() is undefined for negative values.
    bool number = a.size() > 1 && (std::isdigit(static_cast<unsigned char>(a[1])) || a[1] == '.');
    return a.size() > 1 && a[0] == '-' && !number;
}

// The option a flag names for the command `at`, or one above it.
const CLI::Option *option_of(const CLI::App *at, const std::string &flag, std::string &name)
{
    // "--size=640x480" is looked up as "--size", and "-d3" as "-d". name is set even when no
    // option matches, since callers use it in their messages.
    name = flag.substr(0, flag.find('='));
    if (name.size() > 2 && name[1] != '-')
        name = name.substr(0, 2);  // -d3
    const CLI::Option *o = nullptr;
    // Looks in the parents too, matching the fallthrough setting that allows global flags after
    // the command.
    for (const CLI::App *c = at; c != nullptr && o == nullptr; c = c->get_parent())
        o = c->get_option_no_throw(name);
    return o;
}

bool takes_value(const CLI::Option *o, const std::string &flag, const std::string &name)
{
    // True when the value is the next argument. The sizes differ when it is attached, as in "-d3"
    // or "--root=/x", and a plain flag expects no items.
    return o != nullptr && o->get_items_expected_max() > 0 && flag.size() == name.size();
}

const CLI::App *subcommand_named(const CLI::App *at, const std::string &word)
{
    for (const CLI::App *sub : at->get_subcommands({}))
        if (sub->check_name(word))
            return sub;
    return nullptr;
}

}  // namespace

// Gathers the values of a line that contains "--" behind the separator, in their order, so that
// none stays in front of it. "vantro pixel-to-screen 5 --size 10x10 -- -3" becomes "vantro
// pixel-to-screen --size 10x10 -- 5 -3". args[0] must exist.
std::vector<std::string> values_after_separator(const CLI::App &app, const std::vector<std::string> &args)
{
    std::vector<std::string> before, values;
    const CLI::App *at = &app;
    size_t k = 1;
    for (; k < args.size() && args[k] != "--"; ++k) {
        std::string name;
        if (is_flag(args[k])) {
            before.push_back(args[k]);
            // A flag's separate value moves along with it; otherwise it would end up among the
            // values of the point.
            if (takes_value(option_of(at, args[k], name), args[k], name) && k + 1 < args.size())
                before.push_back(args[++k]);
        } else if (const CLI::App *sub = subcommand_named(at, args[k]); sub != nullptr && values.empty()) {
            // A word counts as a command only before the first value; after that the same word is
            // a value.
            at = sub;
            before.push_back(args[k]);
        } else {
            values.push_back(args[k]);
        }
    }
    // Without a separator the arguments go back unchanged.
    if (k == args.size())
        return args;
    std::vector<std::string> out = {args[0]};
    out.insert(out.end(), before.begin(), before.end());
    out.push_back("--");
    out.insert(out.end(), values.begin(), values.end());
    // The + 1 skips the separator itself, which has already been added.
    out.insert(out.end(), args.begin() + static_cast<long>(k) + 1, args.end());
    return out;
}

// The first word of the arguments that is an unknown flag or command of the
// command it belongs to, and what it might have meant.
ParseProblem unknown_word(const CLI::App &app, const std::vector<std::string> &args)
{
    // Follows the commands down as it reads, so that each flag is looked up for the command
    // reached at that point.
    const CLI::App *at = &app;
    for (size_t k = 1; k < args.size() && args[k] != "--"; ++k) {
        std::string name;
        if (is_flag(args[k])) {
            const CLI::Option *o = option_of(at, args[k], name);
            if (o == nullptr)
                return {full_name(*at), "unknown flag " + name + did_you_mean(name, flag_names(*at))};
            // Steps over the flag's value, which could otherwise be taken for an unknown command.
            if (takes_value(o, args[k], name))
                ++k;
        } else if (const CLI::App *sub = subcommand_named(at, args[k])) {
            at = sub;
        } else if (at->get_require_subcommand_min() > 0) {
            // Only a command that requires a subcommand gets here; elsewhere a plain word is an
            // ordinary value. For "vantro" alone with a misspelt command the suggestion comes from
            // the top-level names.
            return {full_name(*at),
                    "unknown command '" + args[k] + "'" + did_you_mean(args[k], command_names(*at))};
        }
    }
    // An empty message tells the callers that nothing unknown was found.
    return {};
}

namespace {

// The words of a command's name after "vantro".
std::vector<std::string> words_of(const std::string &command)
{
    // "vantro remote show" gives "remote" and "show"; "vantro" alone gives no words, for which
    // find_command() returns the application.
    std::vector<std::string> words;
    size_t start = command.find(' ');
    while (start != std::string::npos) {
        size_t end = command.find(' ', start + 1);
        words.push_back(command.substr(start + 1, end == std::string::npos ? end : end - start - 1));
        start = end;
    }
    return words;
}

}  // namespace

ParseProblem explain_parse_error(const CLI::App &app, const std::vector<std::string> &args,
                                 const CLI::ParseError &error)
{
    // An unknown word comes first because the parser's own complaint may be about a consequence of
    // it, such as a required flag that was merely mistyped.
    ParseProblem unknown = unknown_word(app, args);
    if (!unknown.message.empty())
        return unknown;
    std::string what = error.what();
    const std::string where = command_named(app, args);
    // A flag at the end of the line without its value: what it expects.
    if (dynamic_cast<const CLI::ArgumentMismatch *>(&error) != nullptr) {
        std::string name;
        // The flag is the part of CLI11's message before the colon. The command's name is turned
        // back into its App here; the lookup succeeds because the name was built from the same
        // tree.
        const CLI::Option *o = option_of(find_command(app, words_of(where)), what.substr(0, what.find(':')), name);
        if (o != nullptr) {
            std::string d = o->get_description();
            // fit_help() has wrapped the description, and the message needs it on one line.
            std::replace(d.begin(), d.end(), '\n', ' ');
            return {where, name + " needs a value " + o->get_type_name() + ": " + d};
        }
    }
    // Compares with the exact wording of CLI11. The message already says where to find help, so
    // the false at the end stops parse() from adding its own hint.
    if (what == "A subcommand is required")
        return {where, what + ": " + (where == "vantro" ? "vantro help lists the commands"
                                                        : "vantro help" + where.substr(6) + " lists its commands"),
                false};
    return {where, what};
}

// Finds --version or -V as a word of its own ahead of "--", at whatever command level. A flag's
// value is skipped, so in "--root --version" the second word is a directory name and not a
// request.
bool asks_for_version(const CLI::App &app, const std::vector<std::string> &args)
{
    const CLI::App *at = &app;
    for (size_t k = 1; k < args.size() && args[k] != "--"; ++k) {
        std::string name;
        if (args[k] == "--version" || args[k] == "-V")
            return true;
        if (is_flag(args[k])) {
            if (takes_value(option_of(at, args[k], name), args[k], name))
                ++k;
        } else if (const CLI::App *sub = subcommand_named(at, args[k])) {
            at = sub;
        }
    }
    return false;
}

}  // namespace vantro::tool
