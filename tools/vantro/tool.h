// What the commands of the tool share: the streams and the one place that
// reports problems, the camera flags, and the registration of commands that
// map points or print one record.
//
// Adding a subcommand to a family (say an angle utility):
//   1. Its registration in the family's file, inside its add_*_commands
//      (tools/vantro/angles.cpp for the angle utilities): add_point_command
//      for a command that maps points, add_record_command for one that
//      prints one record, add_command otherwise; the description is its
//      help, its flags and inputs its usage.
//   2. Its entry in the manual page's COMMANDS (tools/vantro/vantro.1):
//      tests/tool/help_test.cpp fails for a command the page lacks.
//   3. One invocation that succeeds in every_command
//      (tests/tool/status_test.cpp), which a test asks of every command, and
//      its tests in the family's tests/tool/FAMILY_test.cpp.
//   4. Its line in README.md's table of commands.
// What follows without another edit: vantro help, the command lists, --help,
// the bash completion (vantro.bash asks the tool), --csv, --json, streams
// of points and their exit statuses. A new family also takes its
// add_*_commands here and the call in tools/vantro/driver.cpp.
//
// CLI11 is not included here: it is the larger part of the tool's compile
// time. The files that register commands or flags include <CLI/CLI.hpp>
// themselves; the others see CLI::App by name only.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "numbers.h"
#include "vantro.h"

namespace CLI {
class App;
class ParseError;
}  // namespace CLI

namespace vantro::tool {

enum Status { status_ok = 0, status_failure = 1, status_bad_input = 2 };

struct Io {
    std::istream &in;
    std::ostream &out;
    std::ostream &err;
};

// --- reporting -------------------------------------------------------------------
// Every message of the tool goes through these: "WHERE: MESSAGE" on standard
// error. report_error returns `status`, for `return report_error(...)`.
int report_error(std::ostream &err, const std::string &where, const std::string &message, int status);
int report_error(Io &io, const std::string &where, const std::string &message, int status);
void report_note(Io &io, const std::string &where, const std::string &message);
void report_warning(Io &io, const std::string &where, const std::string &message);

// The status `step` returns; a BadInput or Failure it throws is reported
// after `where` and gives its exit status instead.
int reporting_errors(std::ostream &err, const std::string &where, const std::function<int()> &step);
int reporting_errors(Io &io, const std::string &where, const std::function<int()> &step);

// The state of one run: the streams, the command chosen on the command line
// (as named in messages, e.g. "vantro remote show") and its action.
struct Tool {
    Io io;
    std::string where = "vantro";
    std::function<int()> action = {};
};

// A command `name` under `parent`. The command lists show the description up
// to its "(prints" part or its first sentence; the command's own help shows
// all of it. Choosing the command makes `action` the action of the run.
CLI::App *add_command(Tool &tool, CLI::App &parent, const std::string &name, const std::string &description,
                      std::function<int()> action = {});
// The same for a command that sets the action itself.
CLI::App *add_command(CLI::App &parent, const std::string &name, const std::string &description);
// A group of commands (misalignment, remote, ovra).
CLI::App *add_group(CLI::App &parent, const std::string &name, const std::string &description,
                    const std::string &listing_group);

// --- contexts --------------------------------------------------------------------
struct ContextDeleter {
    void operator()(vantro_context *c) const { vantro_context_delete(c); }
};
using ContextPtr = std::unique_ptr<vantro_context, ContextDeleter>;

struct OvraDeleter {
    void operator()(vantro_ovra_context *c) const { vantro_ovra_context_delete(c); }
};
using OvraPtr = std::unique_ptr<vantro_ovra_context, OvraDeleter>;

// A new context in q16 (fixed) or float storage; Failure when out of memory.
ContextPtr new_context(bool fixed);

// The flags that describe a camera. Empty strings are flags not given.
struct CameraFlags {
    std::string pan, tilt, hfov, vfov, size, rotation, model;
    std::string camera_file;  // --camera: the values of flags not given
    bool dewarp = false;
    bool fixed = false;
    bool any_camera = false;  // --any-camera: no check that such a camera can exist
    unsigned parts = 0;       // the CameraParts the command takes
};

enum CameraParts : unsigned {
    camera_direction = 1u,  // --pan, --tilt
    camera_fov = 2u,        // --hfov (required), --vfov
    camera_fov_optional = 4u,  // --hfov and --vfov, both optional
    camera_picture = 8u,    // --size (required)
    camera_rotation = 16u,  // --rotation
    camera_model = 32u,     // --model
    camera_dewarp = 64u,    // --dewarp
    camera_fixed = 128u,    // --fixed
    camera_picture_optional = 256u,  // --size, optional (plot takes a background's size)
    camera_view = camera_direction | camera_fov | camera_picture | camera_rotation | camera_model,
};

// The flags of `parts`, with --camera FILE and --any-camera. Once the command
// line is parsed, the values of FILE fill in the flags not given, and a
// required flag still missing is refused.
void add_camera_flags(CLI::App *app, CameraFlags &flags, unsigned parts);
// The warnings of the --camera files read while parsing, once: a group
// other than [camera], whose keys are not read.
std::vector<std::string> take_camera_warnings();
// A context set up from the flags (BadInput for unreadable values, and for a
// camera that cannot exist unless --any-camera), in the storage of the path
// that will be used: q16 with --fixed, float otherwise.
ContextPtr make_context(const CameraFlags &flags);
// The projection model code of --model, or -1 when not given.
int parse_model(const std::string &text);
const char *model_name(int code);
// The models' names in the list's order, "a, b" then `last` before the final
// one, and their codes, "0, 1, 2".
std::string model_names_text(const char *last);
std::string model_codes_text();

// --- commands that map points ---------------------------------------------------
// Maps one point: the values are the command's inputs in order, as text.
using MapFn = std::function<Record(const std::vector<std::string> &values)>;

// The mapping of a command's points, with the fields of its results (a
// record of zeros): they name the CSV columns also when no point gives a
// result.
struct PointFn {
    MapFn map;
    Record shape;
    Record operator()(const std::vector<std::string> &values) const { return map(values); }
};

// The parser that reads an input: its syntax decides whether arguments are
// a point's values or input files.
enum class Syntax { decimal, integer, ratio };  // parse_float or parse_q16, parse_int, parse_ratio_f or _x

struct Input {
    std::string name;  // as shown in help, e.g. "PAN"
    std::string help;  // e.g. "pan in degrees"
    Syntax syntax = Syntax::decimal;
};

// The pixel X Y that the commands from a pixel take.
extern const std::vector<Input> pixel_inputs;

// A command that maps points: one point from its arguments, or one per line
// of input files or standard input (stream.cpp). After the command line is
// parsed, `prepare` checks the flags and builds what the points need, and
// returns the function that maps one point.
CLI::App *add_point_command(Tool &tool, CLI::App &parent, const std::string &name,
                            const std::string &description, std::vector<Input> inputs,
                            std::function<PointFn()> prepare);

// Where a point lies, the one rule of the commands that say it: WHERE, a
// text column only with --where (`where_column`), and a JSON flag for each
// of `flags` always, e.g. "inside" and "behind".
Record &place(Record &r, bool where_column, const std::string &where,
              const std::vector<std::pair<std::string, bool>> &flags);

// A command that prints one record and takes no points; `labelled` prints
// its text as "key value" lines.
CLI::App *add_record_command(Tool &tool, CLI::App &parent, const std::string &name,
                             const std::string &description, std::function<Record()> compute,
                             bool labelled = false);

// --- the families of commands ---------------------------------------------------
void add_coordinate_commands(Tool &tool, CLI::App &app);
void add_projection_commands(Tool &tool, CLI::App &app);
void add_angle_commands(Tool &tool, CLI::App &app);
void add_misalignment_commands(Tool &tool, CLI::App &app);
void add_remote_commands(Tool &tool, CLI::App &app);
void add_ovra_commands(Tool &tool, CLI::App &app);
void add_plot_command(Tool &tool, CLI::App &app);
void add_calibrate_command(Tool &tool, CLI::App &app);

}  // namespace vantro::tool
