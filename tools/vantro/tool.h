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

#include "numbers.h"
#include "vantro.h"

namespace vantro::tool {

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
