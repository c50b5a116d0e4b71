// What the commands of the tool share: number parsing and printing, result
// records, the camera flags, and the driver that runs a command on one point
// from the command line or on one point per line of standard input.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <iosfwd>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "vantro.h"

namespace vantro::tool {

// Bad arguments or input: exit status 2.
struct BadInput : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// The library gave no result: exit status 1.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum Status { status_ok = 0, status_failure = 1, status_bad_input = 2 };

// The status `step` returns; a BadInput or Failure it throws is reported on
// `err` after `prefix` and gives its exit status instead.
template <class Step>
int reporting_errors(std::ostream &err, const std::string &prefix, Step &&step)
{
    try {
        return step();
    } catch (const BadInput &e) {
        err << prefix << ": " << e.what() << '\n';
        return status_bad_input;
    } catch (const Failure &e) {
        err << prefix << ": " << e.what() << '\n';
        return status_failure;
    }
}

// --- numbers -------------------------------------------------------------------
// The shortest decimal that reads back as the same float ("nan", "inf" and
// "-inf" for the others).
std::string format_float(float v);
// A q16 value as exact decimal degrees (raw / 65536 has at most 16 fraction
// digits), e.g. raw 1441920 -> "22.001953125".
std::string format_q16(q16 v);

// `what` names the argument in messages. Decimal numbers only; the whole text
// must be the number.
float parse_float(const std::string &what, const std::string &text);
int parse_int(const std::string &what, const std::string &text);
// Degrees to q16, rounded to the nearest 1/65536 with halves away from zero
// straight from the decimal text (not through a float, which would lose the
// low bits of angles above 256 degrees).
q16 parse_q16(const std::string &what, const std::string &text);
// "1920x1080" (also "1920X1080"); both positive.
void parse_size(const std::string &what, const std::string &text, int &width, int &height);
// A positive number or a ratio "16/9" or "16:9" (the quotient of the two
// numbers, in float or rounded to q16).
float parse_ratio_f(const std::string &what, const std::string &text);
q16 parse_ratio_x(const std::string &what, const std::string &text);

// --- results -------------------------------------------------------------------
// One result: named values in a fixed order. Text output is the values
// separated by blanks; JSON output one object. A q16 value is two columns in
// text (exact degrees, then raw) and two keys in JSON (name, name_raw).
class Record {
public:
    Record &f(const std::string &key, float v);
    Record &i(const std::string &key, long long v);
    Record &x(const std::string &key, q16 v);
    Record &s(const std::string &key, const std::string &v);
    std::string text() const;
    std::string json() const;

private:
    struct Field {
        std::string key, text, json;
    };
    std::vector<Field> fields_;
};

std::string json_string(const std::string &s);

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
    bool dewarp = false;
    bool fixed = false;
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
    camera_view = camera_direction | camera_fov | camera_picture | camera_rotation | camera_model,
};

void add_camera_flags(CLI::App *app, CameraFlags &flags, unsigned parts);
// A context set up from the flags (BadInput for unreadable values), in the
// storage of the path that will be used: q16 with --fixed, float otherwise.
ContextPtr make_context(const CameraFlags &flags);
// The projection model code of --model, or -1 when not given.
int parse_model(const std::string &text);
const char *model_name(int code);

// --- commands ---------------------------------------------------------------------
struct Io {
    std::istream &in;
    std::ostream &out;
    std::ostream &err;
};

// The state of one run: the streams, and the action of the command that was
// chosen on the command line.
struct Tool {
    Io io;
    std::function<int()> action;
};

// A subcommand whose listing shows the description up to its "(prints"
// part or first sentence, and whose own help shows all of it.
CLI::App *add_command(CLI::App &parent, const std::string &name, const std::string &description);

// Maps one point: the values are the command's inputs in order, as text.
using PointFn = std::function<Record(const std::vector<std::string> &values)>;

struct Input {
    std::string name;  // as shown in help, e.g. "PAN"
    std::string help;  // e.g. "pan in degrees"
};

// A command that maps points. Its inputs are positional arguments for one
// point; without them, standard input is read, one point per line. After the
// command line is parsed, `prepare` checks the flags and builds what the
// points need, and returns the function that maps one point.
CLI::App *add_point_command(Tool &tool, CLI::App &parent, const std::string &name,
                            const std::string &description, std::vector<Input> inputs,
                            std::function<PointFn()> prepare);

// A command that prints one record and takes no points.
CLI::App *add_record_command(Tool &tool, CLI::App &parent, const std::string &name,
                             const std::string &description, std::function<Record()> compute);

// The families of commands.
void add_coordinate_commands(Tool &tool, CLI::App &app);
void add_projection_commands(Tool &tool, CLI::App &app);
void add_angle_commands(Tool &tool, CLI::App &app);
void add_misalignment_commands(Tool &tool, CLI::App &app);
void add_remote_commands(Tool &tool, CLI::App &app);
void add_ovra_commands(Tool &tool, CLI::App &app);
void add_plot_command(Tool &tool, CLI::App &app);

}  // namespace vantro::tool
