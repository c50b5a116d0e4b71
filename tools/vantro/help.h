// Help: the texts, the help command, help that fits 80 columns, and the
// "did you mean" for a mistyped command or flag.
#pragma once

#include <string>
#include <vector>

#include "tool.h"

namespace vantro::tool {

// The command as named in messages, e.g. "vantro remote show".
std::string full_name(const CLI::App &app);

// " (did you mean X?)" for the candidate closest to `word`, within two edits
// (a swap of two neighbours counts as one), or "".
std::string did_you_mean(const std::string &word, const std::vector<std::string> &candidates);

// The conventions all commands share, for `vantro help conventions`.
extern const char conventions[];

// `vantro help [COMMAND...]`, with --commands and --flags for scripts and
// the shell's completion.
void add_help_command(Tool &tool, CLI::App &app);

// Rewraps the descriptions of every option and command below `app` so that
// help lines fit 80 columns.
void fit_help(CLI::App &app);
// The formatter of the help texts, before any command is added.
void use_help_formatter(CLI::App &app);
// Whether --version (-V) is among the arguments, wherever it stands, as
// --help may.
bool asks_for_version(const CLI::App &app, const std::vector<std::string> &args);
// The values of a flag as its help lists them (model, rotation), or null.
const std::vector<std::string> *flag_values(const std::string &flag);
// `text` with each line wrapped to `width` columns.
std::string wrap(const std::string &text, size_t width);

// What went wrong in a command line CLI11 refused, with a "did you mean" for
// an unknown command or flag: the command it concerns and the message.
struct ParseProblem {
    std::string where, message;
    bool usage = true;  // add the pointer to the command's help
};
// An unknown flag or command among the arguments, with its "did you mean";
// an empty message when there is none.
ParseProblem unknown_word(const CLI::App &app, const std::vector<std::string> &args);
ParseProblem explain_parse_error(const CLI::App &app, const std::vector<std::string> &args,
                                 const CLI::ParseError &error);

// The arguments with the values of the command that come before a "--" moved
// after it, since CLI11 takes no more values once it has some and meets "--":
// "offset 5.5 --fixed -- -90" becomes "offset --fixed -- 5.5 -90".
std::vector<std::string> values_after_separator(const CLI::App &app, const std::vector<std::string> &args);

// The command the arguments choose, as far as they name one, e.g.
// "vantro remote show".
std::string command_named(const CLI::App &app, const std::vector<std::string> &args);

}  // namespace vantro::tool
