// The overview lens: its round picture to PTZ angles and back.
#include "ovra.h"

#include "context/paths.h"

namespace vantro::tool {

namespace {

const char *const comp_names[4] = {"pan-comp", "tilt-comp", "x-comp", "y-comp"};

struct OvraCommandFlags {
    OvraFlags lens;
    std::string size;
    bool relative = false;
};

ContextPtr picture(const std::string &size)
{
    ContextPtr ctx = new_context(false);
    int w = 0, h = 0;
    parse_size("--size", size, w, h);
    vantro_set_pic_dim(ctx.get(), w, h);
    return ctx;
}

Record parameters(const vantro_ovra_context *o)
{
    Record r;
    r.f("center_x", o->center_x).f("center_y", o->center_y).f("radius_x", o->radius_x).f("radius_y", o->radius_y);
    r.f("field_angle", o->field_angle).f("axis_pan", o->ovra_center_pan).f("axis_tilt", o->ovra_center_tilt);
    r.i("rotation", o->rotation).i("mirror", o->mirror);
    const ovra_compensator *c[4] = {&o->pan_comp, &o->tilt_comp, &o->x_comp, &o->y_comp};
    const char *keys[4] = {"pan_comp", "tilt_comp", "x_comp", "y_comp"};
    for (int k = 0; k < 4; ++k) {
        std::string n = keys[k];
        r.i(n + "_type", c[k]->type).f(n + "_a", c[k]->A).f(n + "_b", c[k]->B).f(n + "_c", c[k]->C).f(n + "_d", c[k]->D);
    }
    return r;
}

}  // namespace

void add_ovra_flags(CLI::App *c, OvraFlags &f)
{
    const std::string g = "Overview lens (default: as in /etc/vantro/ovra.conf)";
    c->add_flag("--defaults", f.defaults, "Start from the library's defaults, ignoring /etc/vantro/ovra.conf")->group(g);
    c->add_option("--center-x", f.center_x, "Centre of the lens circle, fraction of the picture width")->type_name("FRACTION")->group(g);
    c->add_option("--center-y", f.center_y, "Centre of the lens circle, fraction of the picture height")->type_name("FRACTION")->group(g);
    c->add_option("--radius-x", f.radius_x, "Radius of the lens circle, fraction of the picture width")->type_name("FRACTION")->group(g);
    c->add_option("--radius-y", f.radius_y, "Radius as a fraction of the height (kept, not used by the mapping)")
        ->type_name("FRACTION")->group(g);
    c->add_option("--field-angle", f.field_angle, "Angle from the lens axis at the circle's edge, degrees")->type_name("DEG")->group(g);
    c->add_option("--axis-pan", f.axis_pan, "PTZ pan of the lens axis, degrees")->type_name("DEG")->group(g);
    c->add_option("--axis-tilt", f.axis_tilt, "PTZ tilt of the lens axis, degrees (-90: looking down)")->type_name("DEG")->group(g);
    c->add_option("--lens-rotation", f.rotation,
                  "Degrees added to a pan mapped into the picture (direction to picture only; not in the file, default 0)")
        ->type_name("DEG")->group(g);
    c->add_option("--mirror", f.mirror,
                  "1: pans are negated before mapping into the picture (direction to picture only; default 0)")
        ->type_name("0|1")->group(g);
    for (int k = 0; k < 4; ++k)
        c->add_option(std::string("--") + comp_names[k], f.comp[k],
                      std::string("Compensator ") + comp_names[k] +
                          " as TYPE,A,B,C,D: type 1 A x^2 + B x + C, type 2 A x^3 + B x^2 + C x + D, 0 none")
            ->type_name("T,A,B,C,D")
            ->group(g);
}

OvraPtr make_ovra(const OvraFlags &f)
{
    OvraPtr o(vantro_ovra_context_create());
    if (!o)
        throw Failure(std::string("cannot load ") + paths::ovra_config.c_str() + " (or out of memory)");
    vantro_ovra_context *c = o.get();
    if (f.defaults)
        set_context_to_default(c);
    auto set = [](const std::string &text, const char *what, float &field) {
        if (!text.empty())
            field = parse_float(what, text);
    };
    set(f.center_x, "--center-x", c->center_x);
    set(f.center_y, "--center-y", c->center_y);
    set(f.radius_x, "--radius-x", c->radius_x);
    set(f.radius_y, "--radius-y", c->radius_y);
    set(f.field_angle, "--field-angle", c->field_angle);
    set(f.axis_pan, "--axis-pan", c->ovra_center_pan);
    set(f.axis_tilt, "--axis-tilt", c->ovra_center_tilt);
    if (!f.rotation.empty())
        ptz_set_ovra_rotation(c, parse_int("--lens-rotation", f.rotation));
    if (!f.mirror.empty()) {
        int m = parse_int("--mirror", f.mirror);
        if (m != 0 && m != 1)
            throw BadInput("--mirror: " + f.mirror + " is not 0 or 1");
        ptz_set_ovra_mirror(c, m);
    }
    for (unsigned k = 0; k < 4; ++k) {
        if (f.comp[k].empty())
            continue;
        std::string what = std::string("--") + comp_names[k];
        std::vector<std::string> parts;
        size_t start = 0;
        for (size_t p; (p = f.comp[k].find(',', start)) != std::string::npos; start = p + 1)
            parts.push_back(f.comp[k].substr(start, p - start));
        parts.push_back(f.comp[k].substr(start));
        if (parts.size() < 1 || parts.size() > 5)
            throw BadInput(what + ": '" + f.comp[k] + "' is not TYPE,A,B,C,D");
        float coef[4] = {0, 0, 0, 0};
        for (size_t i = 1; i < parts.size(); ++i)
            coef[i - 1] = parse_float(what, parts[i]);
        vantro_set_ovra_compensator(c, k, parse_int(what + " type", parts[0]), coef[0], coef[1], coef[2], coef[3]);
    }
    return o;
}

void add_ovra_commands(Tool &tool, CLI::App &app)
{
    CLI::App *group = add_command(app, 
        "ovra",
        "The overview lens: positions in its round picture to PTZ angles and back. Its parameters "
        "come from /etc/vantro/ovra.conf (the library's defaults without it); flags override them.");
    group->group("Overview lens");
    group->require_subcommand(1);

    auto show = std::make_shared<OvraFlags>();
    CLI::App *c = add_record_command(
        tool, *group, "show",
        "The lens parameters in use (prints: CENTER_X CENTER_Y RADIUS_X RADIUS_Y FIELD_ANGLE AXIS_PAN "
        "AXIS_TILT ROTATION MIRROR, then TYPE A B C D of the pan, tilt, x and y compensators)",
        [show]() { return parameters(make_ovra(*show).get()); });
    add_ovra_flags(c, *show);

    auto to_ptz = std::make_shared<OvraCommandFlags>();
    c = add_point_command(
        tool, *group, "to-ptz",
        "PTZ direction seen at a pixel of the overview picture (prints: PAN TILT, the pan wrapped "
        "into [-180, 180]). With --relative: the angles from the lens axis (prints: PAN TILT; pan 0 "
        "towards the top of the picture, growing clockwise; tilt the angle from the axis)",
        {{"X", "pixel column, 0 at the left edge"}, {"Y", "pixel row, 0 at the top edge"}},
        [to_ptz]() -> PointFn {
            std::shared_ptr<vantro_ovra_context> o(make_ovra(to_ptz->lens));
            std::shared_ptr<vantro_context> ctx(picture(to_ptz->size));
            bool relative = to_ptz->relative;
            return [o, ctx, relative](const std::vector<std::string> &v) {
                float pan = 0, tilt = 0;
                int px = parse_int("X", v[0]), py = parse_int("Y", v[1]);
                if (relative)
                    vantro_ovra_to_ptz_f_rel(o.get(), ctx.get(), &pan, &tilt, px, py);
                else
                    vantro_ovra_to_ptz_f(o.get(), ctx.get(), &pan, &tilt, px, py);
                return Record().f("pan", pan).f("tilt", tilt);
            };
        });
    c->add_option("--size", to_ptz->size, "Overview picture size in pixels, WIDTHxHEIGHT")->type_name("WxH")->required();
    c->add_flag("--relative", to_ptz->relative, "Print the angles relative to the lens axis");
    add_ovra_flags(c, to_ptz->lens);

    auto to_pixel = std::make_shared<OvraCommandFlags>();
    c = add_point_command(
        tool, *group, "to-pixel", "Pixel of the overview picture at which a PTZ direction is seen (prints: X Y)",
        {{"PAN", "PTZ pan, degrees"}, {"TILT", "PTZ tilt, degrees"}},
        [to_pixel]() -> PointFn {
            std::shared_ptr<vantro_ovra_context> o(make_ovra(to_pixel->lens));
            std::shared_ptr<vantro_context> ctx(picture(to_pixel->size));
            return [o, ctx](const std::vector<std::string> &v) {
                int px = 0, py = 0;
                vantro_ovra_to_pixel_f(o.get(), ctx.get(), &px, &py, parse_float("PAN", v[0]), parse_float("TILT", v[1]));
                return Record().i("x", px).i("y", py);
            };
        });
    c->add_option("--size", to_pixel->size, "Overview picture size in pixels, WIDTHxHEIGHT")->type_name("WxH")->required();
    add_ovra_flags(c, to_pixel->lens);
}

}  // namespace vantro::tool
