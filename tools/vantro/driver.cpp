// The command line: the application, its help texts, and the driver that maps
// one point from the arguments or one point per line of standard input.
#include <algorithm>
#include <istream>
#include <ostream>

#include "cli.h"
#include "tool.h"

#ifndef VANTRO_VERSION
#define VANTRO_VERSION "unknown"
#endif

namespace vantro::tool {

namespace {

const char conventions[] = R"(
Conventions:
  Directions are (pan, tilt) in degrees. Pan grows to the right (clockwise
  seen from above); tilt is the elevation: 0 the horizon, +90 straight up,
  -90 straight down.
  Pixels are integers with the origin at the top-left corner, x to the right,
  y downwards. A pixel coordinate names a pixel corner: the centre of a
  1920x1080 picture is (960, 540) and its right edge is x = 1920.
  Screen coordinates are normalised: x from -1 (left edge) to +1 (right),
  y from -1 (bottom) to +1 (top), (0, 0) the picture centre.
  Float results print with the fewest digits that read back as the same float.
  --fixed runs the Q16.16 fixed-point functions instead: their inputs are
  decimal numbers rounded to the nearest 1/65536 (halves away from zero), and
  every q16 result prints as two columns, its exact decimal value (degrees,
  for angles) and its raw value (value x 65536); in JSON "name" and
  "name_raw".

Input and output:
  Give a point's values as arguments, or none to read points from
  standard input, one per line (values separated by blanks or commas; blank
  lines and lines starting with # are skipped). Each point gives one line on
  standard output: the values in the order its command's help lists,
  separated by blanks, or with --json one JSON object (non-finite numbers as
  null).

Exit status:
  0 success; 1 when the library gives no result for a point (a message on
  standard error; in batch mode that point's line reads "error"); 2 for bad
  arguments or input (a message on standard error).
)";

std::vector<std::string> split_values(const std::string &line)
{
    std::vector<std::string> v;
    std::string cur;
    for (char c : line) {
        if (c == ' ' || c == '\t' || c == ',' || c == '\r') {
            if (!cur.empty())
                v.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty())
        v.push_back(cur);
    return v;
}

std::string full_name(const CLI::App &app)
{
    std::string n = app.get_name();
    for (const CLI::App *p = app.get_parent(); p != nullptr; p = p->get_parent())
        n = p->get_name() + " " + n;
    return n;
}

std::string input_names(const std::vector<Input> &inputs)
{
    std::string n;
    for (const auto &i : inputs)
        n += (n.empty() ? "" : " ") + i.name;
    return n;
}

void print(Io &io, const Record &r, bool json) { io.out << (json ? r.json() : r.text()) << '\n'; }

std::string wrap(const std::string &text, size_t width = 78)
{
    std::string out, word, line;
    auto flush_word = [&] {
        if (word.empty())
            return;
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            out += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        word.clear();
    };
    for (char c : text + " ") {
        if (c == ' ')
            flush_word();
        else
            word += c;
    }
    return out + line + "\n";
}

}  // namespace

// The command lists show the first part of a description; each command's own
// help gives all of it, then the conventions.
CLI::App *add_command(CLI::App &parent, const std::string &name, const std::string &description)
{
    size_t cut = description.find(" (prints");
    if (cut == std::string::npos)
        cut = description.find(". ");
    CLI::App *sub = parent.add_subcommand(name, description.substr(0, cut));
    sub->footer("\n" + wrap(description) + conventions);
    return sub;
}

namespace {

}  // namespace

CLI::App *add_point_command(Tool &tool, CLI::App &parent, const std::string &name,
                            const std::string &description, std::vector<Input> inputs,
                            std::function<PointFn()> prepare)
{
    CLI::App *sub = add_command(parent, name, description);
    struct State {
        std::vector<std::string> values;
        std::vector<CLI::Option *> options;
        bool json = false;
    };
    auto st = std::make_shared<State>();
    st->values.resize(inputs.size());
    for (size_t k = 0; k < inputs.size(); ++k)
        st->options.push_back(sub->add_option(inputs[k].name, st->values[k], inputs[k].help)->type_name(""));
    sub->add_flag("--json", st->json, "Print one JSON object per point");
    std::string names = input_names(inputs);
    std::string prefix = full_name(*sub);
    size_t n = inputs.size();
    sub->callback([&tool, st, prepare, names, prefix, n] {
        tool.action = [&tool, st, prepare, names, prefix, n]() -> int {
            Io &io = tool.io;
            PointFn fn;
            const int prepared = reporting_errors(io.err, prefix, [&] {
                fn = prepare();
                return status_ok;
            });
            if (prepared != status_ok)
                return prepared;
            size_t given = std::count_if(st->options.begin(), st->options.end(),
                                         [](const CLI::Option *o) { return o->count() > 0; });
            if (given > 0) {
                if (given != n) {
                    io.err << prefix << ": expects " << n << " values (" << names << "), got " << given
                           << "\n";
                    return status_bad_input;
                }
                return reporting_errors(io.err, prefix, [&] {
                    print(io, fn(st->values), st->json);
                    return status_ok;
                });
            }
            int status = status_ok;
            std::string line;
            long lineno = 0;
            while (std::getline(io.in, line)) {
                ++lineno;
                std::vector<std::string> values = split_values(line);
                if (values.empty() || values[0][0] == '#')
                    continue;
                std::string message;
                int bad = status_ok;
                try {
                    if (values.size() != n)
                        throw BadInput("expects " + std::to_string(n) + " values (" + names + "), got " +
                                       std::to_string(values.size()));
                    print(io, fn(values), st->json);
                    continue;
                } catch (const BadInput &e) {
                    message = e.what();
                    bad = status_bad_input;
                } catch (const Failure &e) {
                    message = e.what();
                    bad = status_failure;
                }
                io.err << prefix << ": line " << lineno << ": " << message << '\n';
                io.out << (st->json ? "{\"error\": " + json_string(message) + "}" : "error") << '\n';
                status = std::max(status, bad);
            }
            return status;
        };
    });
    return sub;
}

CLI::App *add_record_command(Tool &tool, CLI::App &parent, const std::string &name,
                             const std::string &description, std::function<Record()> compute)
{
    CLI::App *sub = add_command(parent, name, description);
    auto json = std::make_shared<bool>(false);
    sub->add_flag("--json", *json, "Print a JSON object");
    std::string prefix = full_name(*sub);
    sub->callback([&tool, json, compute, prefix] {
        tool.action = [&tool, json, compute, prefix]() -> int {
            return reporting_errors(tool.io.err, prefix, [&] {
                print(tool.io, compute(), *json);
                return status_ok;
            });
        };
    });
    return sub;
}

int run(const std::vector<std::string> &args, std::istream &in, std::ostream &out, std::ostream &err)
{
    Tool tool{{in, out, err}, {}};
    CLI::App app{"vantro - the viewing geometry of a pan/tilt/zoom camera, from the command line.\n"
                 "Each command calls the library libvantro and prints its numbers exactly.",
                 "vantro"};
    app.require_subcommand(1);
    // A flag given twice takes its last value, so a script can override one
    // it set earlier.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.set_version_flag("--version", std::string("vantro ") + VANTRO_VERSION);
    app.footer(conventions);

    add_coordinate_commands(tool, app);
    add_projection_commands(tool, app);
    add_angle_commands(tool, app);
    add_misalignment_commands(tool, app);
    add_remote_commands(tool, app);
    add_ovra_commands(tool, app);
    add_plot_command(tool, app);

    if (args.size() > 1 && !args[1].empty() && args[1][0] != '-' &&
        app.get_subcommands([&](const CLI::App *c) { return c->check_name(args[1]); }).empty()) {
        err << "vantro: unknown command '" << args[1] << "'\nRun 'vantro --help' for the list of commands.\n";
        return status_bad_input;
    }
    std::vector<const char *> argv;
    for (const auto &a : args)
        argv.push_back(a.c_str());
    try {
        app.parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::ParseError &e) {
        if (e.get_exit_code() == 0) {
            app.exit(e, out, err);
            return status_ok;
        }
        err << "vantro: " << e.what() << "\nRun 'vantro --help' or 'vantro COMMAND --help' for usage.\n";
        return status_bad_input;
    }
    if (!tool.action)
        return status_bad_input;
    // Whatever goes wrong beyond bad input ends with a message, never an abort.
    try {
        return tool.action();
    } catch (const std::exception &e) {
        err << "vantro: " << e.what() << '\n';
        return status_failure;
    }
}

}  // namespace vantro::tool
