// The command line: the application and its global flags, the one place that
// reports problems, the commands that map points or print one record, and the
// check that standard output took everything.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <istream>
#include <ostream>

#include <CLI/CLI.hpp>

#include "cli.h"
#include "files/paths.h"
#include "help.h"
#include "library_log.h"
#include "stream.h"
#include "tool.h"

#ifndef VANTRO_VERSION
// Takes one command line from its arguments to an exit status. run() builds the CLI11 application,
// registers the commands and parses; the parse only selects an action, which run_action() then
// calls under the chosen root, and a final flush decides whether the output arrived. The Tool
// carries the streams, the command name for messages and the selected action between these steps.
// Commands throw BadInput or Failure, and reporting_errors() turns these into a message and a
// status.
#define VANTRO_VERSION "unknown"
#endif

namespace vantro::tool {

// The integer syntax also decides how arguments are read: is_point() refuses "10.5" here, so it is
// taken for the name of an input file.
const std::vector<Input> pixel_inputs = {{"X", "pixel column, 0 at the left edge", Syntax::integer},
                                         {"Y", "pixel row, 0 at the top edge", Syntax::integer}};

namespace {

// The length of the well-formed UTF-8 sequence at text[i] of a character
// from U+0080 on, or 0.
size_t utf8_length(const std::string &text, size_t i)
{
    // Through unsigned char, since a plain char may be signed and would then compare below 0xC2
    // for bytes from 0x80 on.
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned lead = byte(i);
    // The lead byte gives the length. 0x80 to 0xBF only continue a sequence, 0xC0 and 0xC1 could
    // only start overlong forms, and from 0xF5 on the character would lie beyond U+10FFFF: all of
    // these give 0.
    const size_t n = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                     : lead >= 0xF0 && lead <= 0xF4                                   ? 4
                                                                                      : 0;
    // A sequence cut off by the end of the text counts as malformed, which also keeps the reads
    // below inside the string.
    if (n == 0 || i + n > text.size())
        return 0;
    for (size_t k = 1; k < n; ++k)
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
    // The second byte settles what the lead byte leaves open: E0 80 AF would spell "/" in three
    // bytes, and ED A0 80 would be the surrogate U+D800.
    const unsigned second = byte(i + 1);
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) ||
        (lead == 0xF4 && second > 0x8F))
        return 0;  // overlong forms, surrogates, beyond U+10FFFF
    return n;
}

// Messages quote input, which may be any bytes: what a terminal would act on
// or cannot show is written as \xHH (a tab as \t); line breaks stay.
std::string printable(const std::string &text)
{
    std::string o;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n' || (c >= 0x20 && c < 0x7F)) {
            o += text[i++];
        } else if (c == '\t') {
            o += "\\t", ++i;
        } else if (size_t n = c >= 0x80 ? utf8_length(text, i) : 0; n != 0) {
            o += text.substr(i, n), i += n;
        } else {
            static const char hex[] = "0123456789abcdef";
            // One byte at a time: 0x1B gives \x1b (1, then 11 = b). After a malformed lead byte
            // the scan resumes at the very next byte, so C3 28 becomes \xc3 followed by "(".
            o += {'\\', 'x', hex[c >> 4], hex[c & 15]};
            ++i;
        }
    }
    return o;
}

}  // namespace

// Hands the status back so that a caller can report and return in one statement. Both texts go
// through printable(), as either may hold bytes from the input.
int report_error(std::ostream &err, const std::string &where, const std::string &message, int status)
{
    err << printable(where) << ": " << printable(message) << '\n';
    return status;
}

int report_error(Io &io, const std::string &where, const std::string &message, int status)
{
    return report_error(io.err, where, message, status);
}

// Notes and warnings return nothing: they leave the exit status alone.
void report_note(Io &io, const std::string &where, const std::string &message)
{
    io.err << printable(where) << ": note: " << printable(message) << '\n';
}

void report_warning(Io &io, const std::string &where, const std::string &message)
{
    io.err << printable(where) << ": warning: " << printable(message) << '\n';
}

// Runs the step and maps the two expected exceptions to their statuses. Other exceptions pass
// through; for a command's action they end in the handler of run_action().
int reporting_errors(std::ostream &err, const std::string &where, const std::function<int()> &step)
{
    try {
        return step();
    } catch (const BadInput &e) {
        return report_error(err, where, e.what(), status_bad_input);
    } catch (const Failure &e) {
        return report_error(err, where, e.what(), status_failure);
    }
}

int reporting_errors(Io &io, const std::string &where, const std::function<int()> &step)
{
    return reporting_errors(io.err, where, step);
}

namespace {

// Names shorter than 8 characters are padded to 8, longer ones get a single blank: "SX" is
// followed by 6 blanks, so the help texts line up.
std::string values_help(const std::vector<Input> &inputs)
{
    std::string names, lines;
    for (const auto &i : inputs) {
        names += (names.empty() ? "" : " ") + i.name;
        lines += "  " + i.name + std::string(i.name.size() < 8 ? 8 - i.name.size() : 1, ' ') + i.help + "\n";
    }
    return "Values of a point (" + names + "):\n" + lines;
}

// The options keep references into f, so it must live as long as the application may parse;
// callers hold it in a shared_ptr that the command's callback also owns. Commands that print one
// record pass points = false and get only --json and -d.
void add_stream_flags(CLI::App *c, StreamFlags &f, bool points)
{
    const std::string g = "Input and output";
    c->add_flag("--json", f.json, "Print JSON objects")->group(g);
    c->add_option("-d", f.decimals, "Print floats and q16 degrees with N decimals")->type_name("N")->group(g);
    if (!points)
        return;
    c->add_flag("--csv", f.csv,
                "Read and write CSV with a header row; without -c the values are the columns the header names "
                "as the values below (any case)")
        ->group(g);
    c->add_option("-c", f.columns, "The input columns of the values, e.g. 2,3 (with --csv also names)")
        ->type_name("COLS")
        ->group(g);
    c->add_option("-s", f.skip, "Copy the first N lines of each input unchanged")->type_name("N")->group(g);
}

// One point when every value reads as a number of its input (the extra
// values of a wrong count as the last input's); else input files.
bool is_point(const std::vector<Input> &inputs, const std::vector<std::string> &values)
{
    for (size_t k = 0; k < values.size(); ++k) {
        // Needs at least one input, or size() - 1 wraps around. With X and Y, "10 20 30" still
        // counts as a point, so the user hears of the wrong count and not of a missing file.
        const Syntax syntax = inputs[std::min(k, inputs.size() - 1)].syntax;
        const bool number = syntax == Syntax::integer ? is_integer_text(values[k])
                            : syntax == Syntax::ratio ? is_ratio_text(values[k])
                                                      : is_decimal_text(values[k]);
        if (!number)
            return false;
    }
    return true;
}

std::string count_problem(const std::vector<Input> &inputs, size_t given)
{
    std::string names;
    for (const auto &i : inputs)
        names += (names.empty() ? "" : " ") + i.name;
    return "expects " + std::to_string(inputs.size()) + " values (" + names + "), got " + std::to_string(given);
}

// Throws BadInput on a wrong count before fn runs, because point functions index their values
// without a check of their own. A result that is not finite is still printed, then reported with
// the failure status.
int map_one_point(Io &io, const std::string &where, const std::vector<Input> &inputs, const PointFn &fn,
                  const StreamFlags &flags)
{
    const Output output = output_of(flags);
    if (flags.args.size() != inputs.size())
        throw BadInput(count_problem(inputs, flags.args.size()));
    Record r = fn(flags.args);
    print_record(io, output, r);
    if (!r.finite())
        return report_error(io, where, "the result is not a finite number", status_failure);
    return status_ok;
}

// Values meant as a point but one of them is not a number of its input: the
// first input file that does not exist is named, with what the values give
// as a point.
void check_input_files(const std::vector<Input> &inputs, const PointFn &fn, const std::vector<std::string> &args)
{
    for (const auto &a : args) {
        struct stat st;
        // Only existence is tested here; "-" names standard input and is skipped. With no
        // arguments the loop does nothing.
        if (a == "-" || ::stat(a.c_str(), &st) == 0)
            continue;
        const std::string missing = "cannot read " + a + ": " + std::strerror(errno);
        if (args.size() != inputs.size())
            throw BadInput(missing + "; as a point the values " + count_problem(inputs, args.size()));
        try {
            // Called only for its exception, which tells which value is wrong; the result is
            // dropped. For "10 20x" with no file named 10 the message names the missing file
            // first, then the problem with the point.
            fn(args);
        } catch (const BadInput &e) {
            throw BadInput(missing + "; as a point: " + e.what());
        }
        throw BadInput(missing);
    }
}

}  // namespace

// Registers a command whose arguments are either one point or input files. The choice is made when
// the action runs: no arguments, or one that is not a number of its input, leads to map_inputs().
// The callback holds tool by reference, so the Tool must outlive the application.
CLI::App *add_point_command(Tool &tool, CLI::App &parent, const std::string &name,
                            const std::string &description, std::vector<Input> inputs,
                            std::function<PointFn()> prepare)
{
    auto flags = std::make_shared<StreamFlags>();
    auto in = std::make_shared<std::vector<Input>>(std::move(inputs));
    CLI::App *sub = add_command(tool, parent, name, description, [&tool, flags, in, prepare] {
        return reporting_errors(tool.io, tool.where, [&] {
            // Comes first so that a bad flag value, such as a malformed --size, is reported before
            // input is read.
            const PointFn fn = prepare();
            if (!flags->args.empty() && is_point(*in, flags->args))
                return map_one_point(tool.io, tool.where, *in, fn, *flags);
            check_input_files(*in, fn, flags->args);
            return map_inputs(tool.io, tool.where, *in, fn, *flags);
        });
    });
    sub->add_option("VALUES", flags->args,
                    "The values of one point when all are numbers, else input files ('-': standard input, "
                    "./10 a file named 10); none: standard input")
        ->type_name("")
        ->allow_extra_args();
    add_stream_flags(sub, *flags, true);
    // The footer from add_command() begins with a line break, which leaves a blank line after the
    // list of values.
    sub->footer(values_help(*in) + sub->get_footer());
    return sub;
}

// Adds "where" ahead of the flags, and only on request; returns the same record so that calls can
// be chained.
Record &place(Record &r, bool where_column, const std::string &where,
              const std::vector<std::pair<std::string, bool>> &flags)
{
    if (where_column)
        r.s("where", where);
    for (const auto &[key, value] : flags)
        r.flag(key, value);
    return r;
}

// Registers a command that computes a single record and takes no points. With labelled set, text
// output is one "name value" line per column; the other modes ignore the setting and print the
// record as usual.
CLI::App *add_record_command(Tool &tool, CLI::App &parent, const std::string &name,
                             const std::string &description, std::function<Record()> compute, bool labelled)
{
    auto flags = std::make_shared<StreamFlags>();
    CLI::App *sub = add_command(tool, parent, name, description, [&tool, flags, compute, labelled] {
        return reporting_errors(tool.io, tool.where, [&] {
            const Output output = output_of(*flags);
            const Record r = compute();
            if (labelled && output.mode == Mode::text) {
                // The two lists run in parallel: names() and columns() must give the same number
                // of entries in the same order.
                const std::vector<std::string> names = r.names(), values = r.columns(output.format);
                for (size_t k = 0; k < names.size(); ++k)
                    tool.io.out << names[k] << ' ' << values[k] << '\n';
            } else {
                print_record(tool.io, output, r);
            }
            return status_ok;
        });
    });
    add_stream_flags(sub, *flags, false);
    return sub;
}

namespace {

// --root DIR: a directory (trailing slashes dropped; "/" is the machine's
// own root).
std::string checked_root(const std::string &dir)
{
    struct stat st;
    // stat() would refuse an empty name too; the separate test exists for the more helpful
    // message.
    if (dir.empty())
        throw BadInput("--root: give a directory (--root / for the machine's own files)");
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        throw BadInput("--root: " + dir + " is not a directory");
    std::string root = dir;
    // "/srv/cam//" becomes "/srv/cam", and "/" becomes the empty string.
    while (!root.empty() && root.back() == '/')
        root.pop_back();
    return root;
}

// The root of the library's files for one run; the one before afterwards.
class RootScope {
  public:
    // The old root is copied before the new one is set. The destructor puts it back even when the
    // action throws, so a later run() in the same process starts from the root it had before.
    explicit RootScope(const std::string &root) : before_(paths::root()) { paths::set_root(root); }
    ~RootScope() { paths::set_root(before_); }

  private:
    std::string before_;
};

struct Globals {
    std::string root;
    // Kept apart from the text so that --root "" is refused by checked_root() and not mistaken for
    // a missing flag.
    bool root_given = false;
};

void add_commands(Tool &tool, CLI::App &app)
{
    add_coordinate_commands(tool, app);
    add_projection_commands(tool, app);
    add_angle_commands(tool, app);
    add_misalignment_commands(tool, app);
    add_calibrate_command(tool, app);
    add_remote_commands(tool, app);
    add_ovra_commands(tool, app);
    add_plot_command(tool, app);
    add_help_command(tool, app);
}

// Must run before the commands are added: CLI11 copies the formatter, the fallthrough setting and
// the option defaults from parent to subcommand when the subcommand is created. The options refer
// to g, which has to outlive app.
void set_up(CLI::App &app, Globals &g)
{
    use_help_formatter(app);
    app.require_subcommand(1);
    // Global flags also after the command (vantro to-pixel --root DIR ...).
    app.fallthrough();
    // A flag given twice takes its last value, so a script can override one
    // it set earlier.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.set_version_flag("-V,--version", std::string("vantro ") + VANTRO_VERSION);
    app.add_option("--root", g.root,
                   "Read and write the library's files under DIR, a copy of a camera's files (DIR/etc/vantro/...)")
        ->type_name("DIR")
        ->each([&g](const std::string &) { g.root_given = true; });
    app.footer("\n" + wrap("vantro help COMMAND explains a command; vantro help conventions gives the units, "
                            "input and output, and exit status of all of them. The manual page is vantro(1).",
                            78));
}

// parse() calls this once it knows the command's name, and before it prints an error, so that
// warnings carry the right prefix and come first.
void warn_of_camera_files(Io &io, const std::string &where)
{
    for (const auto &w : take_camera_warnings())
        report_warning(io, where, w);
}

// Parses the arguments; the status to exit with when they ask for no action.
int parse(CLI::App &app, Tool &tool, const std::vector<std::string> &given, bool &run_action)
{
    const std::vector<std::string> args = values_after_separator(app, given);
    run_action = false;
    // Asked before the real parse, so the version is printed even when other arguments are wrong.
    if (asks_for_version(app, args)) {
        tool.io.out << "vantro " << VANTRO_VERSION << '\n';
        return status_ok;
    }
    std::vector<const char *> argv;
    // These pointers refer to the strings in args, which must stay unchanged until the parse is
    // over.
    for (const auto &a : args)
        argv.push_back(a.c_str());
    run_action = false;
    try {
        app.parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::ParseError &e) {
        // CLI11 also reports a request for help as a ParseError, with exit code 0; exit() then
        // prints the help text to the output stream.
        if (e.get_exit_code() == 0) {
            app.exit(e, tool.io.out, tool.io.err);
            return status_ok;
        }
        const ParseProblem p = explain_parse_error(app, args, e);
        warn_of_camera_files(tool.io, p.where);
        // substr(6) cuts "vantro" and keeps the blank: "vantro remote show" gives "vantro help
        // remote show".
        return report_error(tool.io, p.where,
                            p.message + (p.usage ? "\nRun 'vantro help" + p.where.substr(6) + "' for usage." : ""),
                            status_bad_input);
    } catch (const BadInput &e) {
        // From the checks once a command's flags are parsed; a mistyped flag
        // explains more.
        ParseProblem p = unknown_word(app, args);
        if (p.message.empty())
            p = {command_named(app, args), e.what()};
        warn_of_camera_files(tool.io, p.where);
        return report_error(tool.io, p.where, p.message, status_bad_input);
    }
    // The command chosen, for the messages of commands that set their action
    // themselves.
    const CLI::App *chosen = &app;
    // Without a filter get_subcommands() lists only the commands met in this parse, so the loop
    // goes down to the innermost one.
    while (!chosen->get_subcommands().empty())
        chosen = chosen->get_subcommands().front();
    tool.where = full_name(*chosen);
    warn_of_camera_files(tool.io, tool.where);
    run_action = static_cast<bool>(tool.action);
    return run_action ? status_ok : status_bad_input;
}

// Without --root the current root is set again, which changes nothing. A bad --root is reported
// under "vantro", as the flag belongs to no single command, and the action is not called.
int run_action(Tool &tool, const Globals &g)
{
    std::string root(paths::root());
    if (g.root_given) {
        int status = reporting_errors(tool.io, "vantro", [&] {
            root = checked_root(g.root);
            return status_ok;
        });
        if (status != status_ok)
            return status;
    }
    RootScope scope(root);
    // Whatever goes wrong beyond bad input ends with a message, never an abort.
    try {
        return tool.action();
    } catch (const std::exception &e) {
        return report_error(tool.io, tool.where, e.what(), status_failure);
    }
}

}  // namespace

// Writes out the whole buffer. write() may take only part of it, so the loop goes on from the
// first unsent byte, and an interrupted call is repeated. On failure the reason is kept and the
// unsent bytes are dropped, so the destructor's sync() does not try them again.
bool StandardOutput::drain()
{
    for (char *at = pbase(); at < pptr();) {
        ssize_t n = ::write(1, at, static_cast<size_t>(pptr() - at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error_ = n < 0 ? errno : EIO;
            setp(buffer_, buffer_ + sizeof buffer_);
            return false;
        }
        at += n;
    }
    setp(buffer_, buffer_ + sizeof buffer_);
    return true;
}

// Called when the buffer is full: empties it, then stores c in the space gained. An eof argument
// asks only for the emptying, and not_eof() keeps that success from looking like a failure.
StandardOutput::int_type StandardOutput::overflow(int_type c)
{
    if (!drain())
        return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof()))
        sputc(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
}

int StandardOutput::sync() { return drain() ? 0 : -1; }

int run(const std::vector<std::string> &args, std::istream &in, std::ostream &out, std::ostream &err)
{
    // Declared before app, and so destroyed after it, because its options and callbacks refer to
    // both objects.
    Tool tool{{in, out, err}};
    Globals globals;
    CLI::App app{"vantro - the viewing geometry of a pan/tilt/zoom camera, from the command line.\n"
                 "Each command calls the library libvantro and prints its numbers exactly.",
                 "vantro"};
    set_up(app, globals);
    add_commands(tool, app);
    // Needs the complete command tree and has to come before the parse, which may already print
    // help.
    fit_help(app);

    bool act = false;
    int status = parse(app, tool, args, act);
    // From here on tool.where names the command. The route is removed below because tool is local
    // to this call.
    route_library_log(&tool);
    if (act)
        status = run_action(tool, globals);
    route_library_log(nullptr);
    // A stream other than StandardOutput gives no reason of its own; clearing errno keeps an old
    // error out of the message.
    errno = 0;
    // Also fails when an earlier write did, since the stream stays bad; StandardOutput still holds
    // that reason.
    if (!out.flush()) {
        const auto *standard = dynamic_cast<const StandardOutput *>(out.rdbuf());
        const int error = standard != nullptr ? standard->error() : errno;
        // The worse status wins: success becomes 1, while 2 for bad input stays 2.
        status = std::max<int>(status, report_error(tool.io, tool.where,
                                                    std::string("cannot write standard output") +
                                                        (error ? std::string(": ") + std::strerror(error) : ""),
                                                    status_failure));
    }
    return status;
}

}  // namespace vantro::tool
