// Points in and results out, in the manner of PROJ's cct: input files or
// standard input, one point per line; comment, blank and skipped lines copied
// to their place in the output, columns beyond the used ones carried along;
// text, JSON or CSV.
#pragma once

#include <string>
#include <vector>

#include "tool.h"

namespace vantro::tool {

// The stream flags of a command, as given.
struct StreamFlags {
    std::vector<std::string> args;  // one point's values, or input files ("-": standard input)
    std::string columns;            // -c: the input columns, e.g. "2,3" (with --csv also names)
    std::string skip;               // -s: lines to skip at the start of each input
    std::string decimals;           // -d
    bool json = false;
    bool csv = false;
};

enum class Mode { text, json, csv };

struct Output {
    Mode mode = Mode::text;
    Format format;
};

// --json, --csv and -d, checked.
Output output_of(const StreamFlags &flags);

// Prints one record by itself (CSV: a header row and the record).
void print_record(Io &io, const Output &output, const Record &record);

// The fields of one CSV row, as --csv reads them.
std::vector<std::string> csv_fields(const std::string &line);

// Maps the points of standard input (no arguments) or of the input files
// named by flags.args, and returns the worst status of all lines.
int map_inputs(Io &io, const std::string &where, const std::vector<Input> &inputs, const PointFn &fn,
               const StreamFlags &flags);

}  // namespace vantro::tool
