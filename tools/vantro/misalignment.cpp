// Misalignment between the optical and the mechanical axis, from the
// calibration file that another firmware component writes.
#include <ostream>

#include <CLI/CLI.hpp>

#include "files/paths.h"
#include "tool.h"

namespace vantro::tool {

namespace {

using Values = std::vector<std::string>;
using Context = std::shared_ptr<vantro_context>;

// Only 0 and 1 have names of their own; any other status, negative ones included, reads as
// "unavailable".
const char *status_name(int32_t status)
{
    switch (status) {
    case 0: return "missing";
    case 1: return "loaded";
    default: return "unavailable";
    }
}

// A context with the calibration loaded; a note when there is none, since
// every offset is 0 then.
Context calibrated_context(bool fixed, Tool &tool)
{
    // Shared ownership lets the point functions below capture the context by value: it lives as
    // long as the last copy of the function that uses it.
    Context ctx(new_context(fixed));
    // A file that loaded but holds no entry counts as no calibration too. The note does not stop
    // the command: the context is returned either way and the points are still computed.
    if (ctx->mo_status != 1 || ctx->mo_count == 0)
        report_note(tool.io, tool.where,
                    std::string("no misalignment calibration (") + paths::misalignment_data.c_str() + " is " +
                        (ctx->mo_status == 0 ? "missing" : "unreadable or empty") + "): every offset is 0");
    return ctx;
}

// Lives behind a shared_ptr in add_show, because CLI11 writes these fields while parsing, long
// after add_show has returned.
struct ShowFlags {
    bool fixed = false;
    bool json = false;
};

// One record per table entry, in table order. `fixed` must be the value the context was created
// with, since it decides whether the zoom is read as q16 or as float. A q16 zoom fills two
// columns, the value and its raw integer: raw 98304 prints as "1.5 98304" before the two offsets.
std::vector<Record> table(const vantro_context *c, bool fixed)
{
    std::vector<Record> entries;
    for (int32_t k = 0; k < c->mo_count; ++k) {
        const mo_entry &e = c->mo_table[k];
        Record r;
        if (fixed)
            r.x("zoom", e.zoom.x);
        else
            r.f("zoom", e.zoom.f);
        entries.push_back(r.i("pan_offset", e.pan_offset).i("tilt_offset", e.tilt_offset));
    }
    return entries;
}

// Prints what the loader left in the context. It takes new_context directly instead of
// calibrated_context, so a missing file appears as the status in the output, without a note, and
// the result is still status_ok.
int show(Io &io, const ShowFlags &f)
{
    ContextPtr ctx = new_context(f.fixed);
    const vantro_context *c = ctx.get();
    const std::vector<Record> entries = table(c, f.fixed);
    if (!f.json) {
        // Either calibration text may be null; "-" stands for it here and null in the JSON form,
        // because streaming a null char pointer is undefined.
        io.out << "status " << status_name(c->mo_status) << "\nfile " << paths::misalignment_data.c_str()
               << "\npan_rotation_steps " << c->pan_rotation_steps << "\ntilt_rotation_steps "
               << c->tilt_rotation_steps << "\nmech_offset " << (c->mech_offset ? c->mech_offset : "-")
               << "\nopt_offset " << (c->opt_offset ? c->opt_offset : "-") << '\n';
        for (const auto &e : entries)
            io.out << e.text() << '\n';
        return status_ok;
    }
    Record head;
    head.s("status", status_name(c->mo_status)).s("file", paths::misalignment_data.c_str());
    head.i("pan_rotation_steps", c->pan_rotation_steps).i("tilt_rotation_steps", c->tilt_rotation_steps);
    // json_members leaves out the braces, so the texts and the table can be appended to the same
    // object before it is closed at the end.
    std::string j = "{" + head.json_members();
    j += ", \"mech_offset\": " + (c->mech_offset ? json_string(c->mech_offset) : "null");
    j += ", \"opt_offset\": " + (c->opt_offset ? json_string(c->opt_offset) : "null");
    j += ", \"table\": [";
    // The separator goes before each entry but the first, so an empty table gives a valid "[]".
    for (size_t k = 0; k < entries.size(); ++k)
        j += (k ? ", " : "") + entries[k].json();
    io.out << j << "]}\n";
    return status_ok;
}

void add_show(Tool &tool, CLI::App &group)
{
    // The callback holds a copy of this pointer, which keeps the flags alive for the references
    // handed to add_flag below. `tool` is held by reference only and must outlive the app.
    auto f = std::make_shared<ShowFlags>();
    CLI::App *c = add_command(
        tool, group, "show",
        "Print the calibration as loaded: status (loaded, missing or unavailable), motor steps per pan and "
        "tilt turn, the two calibration texts, then one line per table entry: ZOOM PAN_OFFSET TILT_OFFSET "
        "(offsets in motor steps)",
        [&tool, f] { return reporting_errors(tool.io, tool.where, [&] { return show(tool.io, *f); }); });
    c->add_flag("--fixed", f->fixed, "Load into a q16 context (the zoom column in q16)");
    c->add_flag("--json", f->json, "Print one JSON object");
}

// Registers the command with a factory for its point function. The factory reads *fixed when it is
// called, not here, so it has to run after parsing for --fixed to count.
void add_offset(Tool &tool, CLI::App &group)
{
    auto fixed = std::make_shared<bool>(false);
    CLI::App *c = add_point_command(
        tool, group, "offset",
        "Pan and tilt offsets at a zoom and a camera tilt, interpolated in the table and faded out near tilt "
        "-90 (prints: PAN_OFFSET TILT_OFFSET, degrees)",
        {{"ZOOM", "zoom, in the unit of the calibration table"}, {"TILT", "camera tilt, degrees"}},
        [&tool, fixed]() -> PointFn {
            // Loaded once per factory call, outside the point function, so that all points share
            // one context and a missing calibration is noted once, not for each point.
            Context ctx = calibrated_context(*fixed, tool);
            // Each branch pairs the point function with a zero record. Its keys, kinds and order
            // repeat those of the computed record; change both together.
            if (*fixed)
                return {[ctx](const Values &v) {
                    // The indexes follow the order of the argument list above, ZOOM then TILT, and
                    // nothing here checks the length of v. Bad text throws BadInput naming the
                    // argument.
                    q16 zoom = parse_q16("ZOOM", v[0]), tilt = parse_q16("TILT", v[1]);
                    q16 p = 0, t = 0;
                    vantro_get_misalignment_offset(ctx.get(), zoom, tilt, &p, &t);
                    return Record().x("pan_offset", p).x("tilt_offset", t);
                }, Record().x("pan_offset", 0).x("tilt_offset", 0)};
            return {[ctx](const Values &v) {
                float zoom = parse_float("ZOOM", v[0]), tilt = parse_float("TILT", v[1]);
                // Starting from 0 keeps the record defined even if the call were to leave an
                // output unwritten.
                float p = 0, t = 0;
                vantro_get_misalignment_offset_f(ctx.get(), zoom, tilt, &p, &t);
                return Record().f("pan_offset", p).f("tilt_offset", t);
            }, Record().f("pan_offset", 0).f("tilt_offset", 0)};
        });
    c->add_flag("--fixed", *fixed, "Use the fixed-point lookup (vantro_get_misalignment_offset)");
}

// Shared between the parser and the factory in the same way as ShowFlags.
struct CompensateFlags {
    bool fixed = false;
    bool undo = false;
};

// Builds the point function for the flags as they stand at the call. Context and direction are
// captured by value, so the result keeps no reference to f.
PointFn compensate_fn(Tool &tool, const CompensateFlags &f)
{
    Context ctx = calibrated_context(f.fixed, tool);
    // The library's direction argument: 1 applies the misalignment, 0 takes it back.
    const int flag = f.undo ? 0 : 1;
    if (f.fixed)
        return {[ctx, flag](const Values &v) {
            q16 zoom = parse_q16("ZOOM", v[0]), pan = parse_q16("PAN", v[1]), tilt = parse_q16("TILT", v[2]);
            q16 p = 0, t = 0;
            // The direction flag sits between zoom and pan, and both are integers in this variant,
            // so the compiler would not catch swapped arguments.
            vantro_compensate_misalignment_offset(ctx.get(), zoom, flag, pan, tilt, &p, &t);
            return Record().x("pan", p).x("tilt", t);
        }, Record().x("pan", 0).x("tilt", 0)};
    return {[ctx, flag](const Values &v) {
        float zoom = parse_float("ZOOM", v[0]), pan = parse_float("PAN", v[1]), tilt = parse_float("TILT", v[2]);
        float p = 0, t = 0;
        vantro_compensate_misalignment_offset_f(ctx.get(), zoom, flag, pan, tilt, &p, &t);
        return Record().f("pan", p).f("tilt", t);
    }, Record().f("pan", 0).f("tilt", 0)};
}

void add_compensate(Tool &tool, CLI::App &group)
{
    auto f = std::make_shared<CompensateFlags>();
    CLI::App *c = add_point_command(
        tool, group, "compensate",
        "Move a direction by the misalignment at a zoom (prints: PAN TILT, degrees); --undo takes the "
        "misalignment back instead. The undo is the same move with the offsets negated, not its exact inverse: "
        "within 0.5 degrees of the horizon the move adds the offsets, elsewhere it turns the direction on the "
        "sphere, and the undo of a result starts where the result lies. So an undo brings a result back close "
        "to where it started, not exactly: with the calibration of files.md, 10 20 0 gives 14 4, and --undo 10 "
        "14 4 gives 19.985262 -0.021839103; the farther from the horizon, the larger the difference.",
        {{"ZOOM", "zoom, in the unit of the calibration table"}, {"PAN", "pan, degrees"}, {"TILT", "tilt, degrees"}},
        [&tool, f] { return compensate_fn(tool, *f); });
    c->add_flag("--fixed", f->fixed, "Use the fixed-point compensation (vantro_compensate_misalignment_offset)");
    c->add_flag("--undo", f->undo, "Take the misalignment back (flag 0) instead of applying it");
}

}  // namespace

void add_misalignment_commands(Tool &tool, CLI::App &app)
{
    // The group must exist first, as the three commands are attached to it.
    CLI::App *group = add_group(app, "misalignment",
                                std::string("Misalignment of the optical and the mechanical axis. The calibration "
                                            "comes from ") +
                                    paths::misalignment_data.on_camera() +
                                    "; zooms are in the unit of that file's table, offsets in degrees.",
                                "Misalignment compensation");
    add_show(tool, *group);
    add_offset(tool, *group);
    add_compensate(tool, *group);
}

}  // namespace vantro::tool
