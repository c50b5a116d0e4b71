// Misalignment between the optical and the mechanical axis, from the
// calibration file that another firmware component writes.
#include <ostream>

#include "context/paths.h"
#include "tool.h"

namespace vantro::tool {

namespace {

const char *status_name(int32_t status)
{
    switch (status) {
    case 0: return "missing";
    case 1: return "loaded";
    default: return "unavailable";
    }
}

// A context with the calibration loaded; a note on standard error when there
// is none, since every offset is 0 then.
std::shared_ptr<vantro_context> calibrated_context(bool fixed, Io &io, const std::string &command)
{
    std::shared_ptr<vantro_context> ctx(new_context(fixed));
    if (ctx->mo_status != 1 || ctx->mo_count == 0)
        io.err << command << ": note: no misalignment calibration (" << paths::misalignment_data.c_str() << " is "
               << (ctx->mo_status == 0 ? "missing" : "unreadable or empty") << "): every offset is 0\n";
    return ctx;
}

}  // namespace

void add_misalignment_commands(Tool &tool, CLI::App &app)
{
    CLI::App *group = add_command(app, 
        "misalignment",
        "Misalignment of the optical and the mechanical axis. The calibration comes from "
        "/var/run/ptz/mo_data_file; zooms are in the unit of that file's table, offsets in degrees.");
    group->group("Misalignment compensation");
    group->require_subcommand(1);

    // show: the calibration as the library loaded it.
    auto show_fixed = std::make_shared<bool>(false);
    auto show_json = std::make_shared<bool>(false);
    CLI::App *show = add_command(*group, 
        "show",
        "Print the calibration as loaded: status (loaded, missing or unavailable), motor steps per "
        "pan and tilt turn, the two calibration texts, then one line per table entry: ZOOM "
        "PAN_OFFSET TILT_OFFSET (offsets in motor steps)");
    show->add_flag("--fixed", *show_fixed, "Load into a q16 context (the zoom column in q16)");
    show->add_flag("--json", *show_json, "Print one JSON object");
    show->callback([&tool, show_fixed, show_json] {
        tool.action = [&tool, show_fixed, show_json]() -> int {
            ContextPtr ctx;
            try {
                ctx = new_context(*show_fixed);
            } catch (const Failure &e) {
                tool.io.err << "vantro misalignment show: " << e.what() << '\n';
                return status_failure;
            }
            const vantro_context *c = ctx.get();
            Record head;
            head.s("status", status_name(c->mo_status)).s("file", paths::misalignment_data.c_str());
            head.i("pan_rotation_steps", c->pan_rotation_steps).i("tilt_rotation_steps", c->tilt_rotation_steps);
            std::vector<Record> entries;
            for (int32_t k = 0; k < c->mo_count; ++k) {
                const mo_entry &e = c->mo_table[k];
                Record r;
                if (*show_fixed)
                    r.x("zoom", e.zoom.x);
                else
                    r.f("zoom", e.zoom.f);
                entries.push_back(r.i("pan_offset", e.pan_offset).i("tilt_offset", e.tilt_offset));
            }
            std::ostream &out = tool.io.out;
            if (*show_json) {
                std::string j = head.json();
                j.pop_back();
                j += ", \"mech_offset\": " + (c->mech_offset ? json_string(c->mech_offset) : "null");
                j += ", \"opt_offset\": " + (c->opt_offset ? json_string(c->opt_offset) : "null");
                j += ", \"table\": [";
                for (size_t k = 0; k < entries.size(); ++k)
                    j += (k ? ", " : "") + entries[k].json();
                out << j << "]}\n";
            } else {
                out << "status " << status_name(c->mo_status) << "\nfile " << paths::misalignment_data.c_str()
                    << "\npan_rotation_steps " << c->pan_rotation_steps << "\ntilt_rotation_steps "
                    << c->tilt_rotation_steps << "\nmech_offset " << (c->mech_offset ? c->mech_offset : "-")
                    << "\nopt_offset " << (c->opt_offset ? c->opt_offset : "-") << '\n';
                for (const auto &e : entries)
                    out << e.text() << '\n';
            }
            return status_ok;
        };
    });

    auto offset_fixed = std::make_shared<bool>(false);
    CLI::App *offset = add_point_command(
        tool, *group, "offset",
        "Pan and tilt offsets at a zoom and a camera tilt, interpolated in the table and faded out "
        "near tilt -90 (prints: PAN_OFFSET TILT_OFFSET, degrees)",
        {{"ZOOM", "zoom, in the unit of the calibration table"}, {"TILT", "camera tilt, degrees"}},
        [&tool, offset_fixed]() -> PointFn {
            auto ctx = calibrated_context(*offset_fixed, tool.io, "vantro misalignment offset");
            if (*offset_fixed)
                return [ctx](const std::vector<std::string> &v) {
                    q16 p = 0, t = 0;
                    vantro_get_misalignment_offset(ctx.get(), parse_q16("ZOOM", v[0]), parse_q16("TILT", v[1]),
                                                   &p, &t);
                    return Record().x("pan_offset", p).x("tilt_offset", t);
                };
            return [ctx](const std::vector<std::string> &v) {
                float p = 0, t = 0;
                vantro_get_misalignment_offset_f(ctx.get(), parse_float("ZOOM", v[0]), parse_float("TILT", v[1]),
                                                 &p, &t);
                return Record().f("pan_offset", p).f("tilt_offset", t);
            };
        });
    offset->add_flag("--fixed", *offset_fixed, "Use the fixed-point lookup (vantro_get_misalignment_offset)");

    auto comp_fixed = std::make_shared<bool>(false);
    auto undo = std::make_shared<bool>(false);
    CLI::App *comp = add_point_command(
        tool, *group, "compensate",
        "Move a direction by the misalignment at a zoom (prints: PAN TILT, degrees); --undo takes "
        "the misalignment back instead",
        {{"ZOOM", "zoom, in the unit of the calibration table"},
         {"PAN", "pan, degrees"},
         {"TILT", "tilt, degrees"}},
        [&tool, comp_fixed, undo]() -> PointFn {
            auto ctx = calibrated_context(*comp_fixed, tool.io, "vantro misalignment compensate");
            int flag = *undo ? 0 : 1;
            if (*comp_fixed)
                return [ctx, flag](const std::vector<std::string> &v) {
                    q16 p = 0, t = 0;
                    vantro_compensate_misalignment_offset(ctx.get(), parse_q16("ZOOM", v[0]), flag,
                                                          parse_q16("PAN", v[1]), parse_q16("TILT", v[2]), &p, &t);
                    return Record().x("pan", p).x("tilt", t);
                };
            return [ctx, flag](const std::vector<std::string> &v) {
                float p = 0, t = 0;
                vantro_compensate_misalignment_offset_f(ctx.get(), parse_float("ZOOM", v[0]), flag,
                                                        parse_float("PAN", v[1]), parse_float("TILT", v[2]), &p,
                                                        &t);
                return Record().f("pan", p).f("tilt", t);
            };
        });
    comp->add_flag("--fixed", *comp_fixed,
                   "Use the fixed-point compensation (vantro_compensate_misalignment_offset)");
    comp->add_flag("--undo", *undo, "Take the misalignment back (flag 0) instead of applying it");
}

}  // namespace vantro::tool
