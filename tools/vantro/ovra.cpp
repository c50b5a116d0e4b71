// The overview lens: its round picture to PTZ angles and back, and its
// configuration file saved, backed up and restored by the library.
#include "ovra.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <ostream>

#include <CLI/CLI.hpp>

#include "files/paths.h"

namespace vantro::tool {

namespace {

// The overview keys in the order the tool lists them (its flags, show): the
// lens circle's group, then the axis's.
template <class F>
void each_overview_key(F f)
{
    // The callback gets k, the key's index in the table, not its place in the listing.
    // OvraFlags::keys is filled and read by that index, so listing by group never mixes up two
    // flags. A key whose group is neither of these two would be passed over everywhere this is
    // used.
    for (const char *group : {ovra::lens_group, ovra::common_group})
        for (unsigned k = 0; k < overview_key_count; ++k)
            if (files::same_key(ovra::overview_keys[k].group, group))
                f(k, ovra::overview_keys[k]);
}

// A tool flag as show names its value: axis-pan is axis_pan.
std::string show_key(const char *tool_flag)
{
    std::string key = tool_flag;
    for (char &c : key)
        if (c == '-')
            c = '_';
    return key;
}

// A compensator coefficient's key as show names it: A is a.
std::string lower(const char *key)
{
    // Only ASCII capitals change, whatever the locale; other characters stay as they are.
    std::string s = key;
    for (char &c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

using Values = std::vector<std::string>;

// The flags of to-ptz and to-pixel. Each command holds its own in a shared_ptr that its callback
// captures, because the parser fills the fields long after the function that registers the command
// has returned. to-pixel binds only size and lens.
struct OvraCommandFlags {
    OvraFlags lens;
    std::string size;
    bool relative = false;
    bool where = false;
};

// Whether a pixel lies in the lens circle: no farther from its centre than
// its radius, both as the mapping takes them (fractions of the picture
// width and height times its size, in float).
bool in_lens_circle(const vantro_ovra_context *o, int width, int height, int px, int py)
{
    // The product is taken in float, as the mapping does, and only then widened, so the
    // subtraction adds no float rounding. Width 1920 with center_x 0.5 puts the centre at 960.
    const double dx = static_cast<double>(static_cast<float>(width) * o->center_x) - px;
    const double dy = static_cast<double>(static_cast<float>(height) * o->center_y) - py;
    // The radius comes from the width alone and serves both directions, so the test is a true
    // circle in pixels even when the picture is not square.
    const double r = static_cast<double>(static_cast<float>(width) * o->radius_x);
    // Comparing squares needs no root, and a pixel exactly on the rim counts as inside: with the
    // centre at 960 and a radius of 480, pixel 1440 on the centre row gives 480 squared on both
    // sides.
    return dx * dx + dy * dy <= r * r;
}

// Gives the lens mappings a context that carries the picture size. Bad text in --size throws from
// parse_size before the size is set, and the ContextPtr then releases the new context.
ContextPtr picture(const std::string &size)
{
    ContextPtr ctx = new_context(false);
    int w = 0, h = 0;
    parse_size("--size", size, w, h);
    vantro_set_pic_dim(ctx.get(), w, h);
    return ctx;
}

// The order of the fields here is the one shown_names announces in the help of show: table keys,
// rotation, mirror, then the coefficients of each compensator. A change to one needs the same
// change in the other.
Record parameters(const vantro_ovra_context *o)
{
    Record r;
    each_overview_key([&](unsigned, const ovra::OverviewKey &k) {
        // A key refers to its context field by a member pointer, either whole or real. is_int()
        // tells which one applies, so it has to be asked before either is used.
        if (k.field.is_int())
            r.i(show_key(k.tool_flag), o->*k.field.whole);
        else
            r.f(show_key(k.tool_flag), o->*k.field.real);
    });
    r.i("rotation", o->rotation).i("mirror", o->mirror);
    for (const ovra::CompensatorSlot &slot : ovra::compensators) {
        const std::string n = show_key(slot.tool_flag);
        // The key joins the slot's flag and the coefficient: pan-comp with A becomes pan_comp_a.
        for (const auto &k : ovra::compensator_keys) {
            if (k.is_int())
                r.i(n + "_" + lower(k.key), (o->*slot.field).*k.whole);
            else
                r.f(n + "_" + lower(k.key), (o->*slot.field).*k.real);
        }
    }
    return r;
}

// "a, b and c".
std::string joined(const std::vector<std::string> &words)
{
    std::string s;
    // The first word is tested before the last, so a single word gets no "and": one word gives
    // "A", two give "A and B", three "A, B and C". An empty list gives an empty string.
    for (size_t k = 0; k < words.size(); ++k)
        s += (k == 0 ? "" : k + 1 == words.size() ? " and " : ", ") + words[k];
    return s;
}

// The names show prints, in its order.
std::string shown_names()
{
    std::string s;
    // Every name brings its own trailing comma and blank, so "rotation" can follow directly in the
    // returned text.
    each_overview_key([&](unsigned, const ovra::OverviewKey &k) { s += show_key(k.tool_flag) + ", "; });
    std::vector<std::string> coefficients, compensated;
    for (const auto &k : ovra::compensator_keys) {
        std::string upper = k.key;
        for (char &c : upper)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        coefficients.push_back(upper);
    }
    for (const ovra::CompensatorSlot &slot : ovra::compensators) {
        // A flag without a dash is kept whole, since substr then runs to the end.
        const std::string flag = slot.tool_flag;  // pan-comp: pan
        compensated.push_back(flag.substr(0, flag.find('-')));
    }
    return s + "rotation, mirror, then " + joined(coefficients) + " of the " + joined(compensated) + " compensators";
}

// --pan-comp and the like: TYPE,A,B,C,D, all five.
void set_compensator(vantro_ovra_context *c, unsigned index, const std::string &text)
{
    const std::string what = std::string("--") + ovra::compensators[index].tool_flag;
    std::vector<std::string> parts;
    size_t start = 0;
    // Each comma ends one piece and the text after the last comma is added below, so n commas give
    // n + 1 parts. Empty pieces are kept: "1,,0,0,0" passes the count of five and its empty A goes
    // on to parse_float.
    for (size_t p; (p = text.find(',', start)) != std::string::npos; start = p + 1)
        parts.push_back(text.substr(start, p - start));
    parts.push_back(text.substr(start));
    if (parts.size() != 5)
        throw BadInput(what + ": '" + text + "' is not TYPE,A,B,C,D (five values, e.g. 1,0.5,0,0,0)");
    const int type = parse_int(what + " TYPE", parts[0]);
    float coef[4];
    // parts[0] is the type, so coefficient i is in parts[i + 1], and the letter built from i names
    // it in messages, as in "--pan-comp B". All four are parsed before the library is called, so a
    // bad one leaves the compensator as it was.
    for (size_t i = 0; i < 4; ++i)
        coef[i] = parse_float(what + " " + std::string(1, static_cast<char>('A' + i)), parts[i + 1]);
    vantro_set_ovra_compensator(c, index, type, coef[0], coef[1], coef[2], coef[3]);
}

// Lays the given flags over the values already in the context. An empty string means the flag was
// not given and its value stays. A bad value throws with earlier flags already applied; make_ovra
// then drops the whole context, so no caller sees it half changed.
void set_lens_values(vantro_ovra_context *c, const OvraFlags &f)
{
    each_overview_key([&](unsigned index, const ovra::OverviewKey &k) {
        const std::string &text = f.keys[index];
        if (text.empty())
            return;
        const std::string what = std::string("--") + k.tool_flag;
        if (k.field.is_int())
            c->*k.field.whole = parse_int(what, text);
        else
            c->*k.field.real = parse_float(what, text);
    });
    if (!f.rotation.empty())
        ptz_set_ovra_rotation(c, parse_int("--lens-rotation", f.rotation));
    if (!f.mirror.empty()) {
        int m = parse_int("--mirror", f.mirror);
        // Other integers are refused here, before the setter is called.
        if (m != 0 && m != 1)
            throw BadInput("--mirror: " + f.mirror + " is not 0 or 1");
        ptz_set_ovra_mirror(c, m);
    }
    for (unsigned k = 0; k < ovra::compensator_count; ++k)
        if (!f.comp[k].empty())
            set_compensator(c, k, f.comp[k]);
}

}  // namespace

// The options keep references to the strings in f, so f must outlive the parser and stay at its
// address. The values are bound as plain text and parsed only in set_lens_values, where a bad one
// becomes a BadInput naming its flag.
void add_ovra_flags(CLI::App *c, OvraFlags &f)
{
    const std::string file = paths::ovra_config.on_camera();
    const std::string g = "Overview lens (default: as in " + file + ")";
    c->add_flag("--defaults", f.defaults, "Start from the library's defaults, ignoring " + file)->group(g);
    each_overview_key([&](unsigned index, const ovra::OverviewKey &k) {
        c->add_option(std::string("--") + k.tool_flag, f.keys[index], k.help)->type_name(k.value_name)->group(g);
    });
    c->add_option("--lens-rotation", f.rotation,
                  "Degrees added to a pan mapped into the picture (direction to picture only; not in the file, default 0)")
        ->type_name("DEG")->group(g);
    c->add_option("--mirror", f.mirror,
                  "1: pans are negated before mapping into the picture (direction to picture only; default 0)")
        ->type_name("0|1")->group(g);
    // Slot k of the table is bound to comp[k], the same index set_lens_values hands to
    // set_compensator.
    for (unsigned k = 0; k < ovra::compensator_count; ++k)
        c->add_option(std::string("--") + ovra::compensators[k].tool_flag, f.comp[k],
                      std::string("Compensator ") + ovra::compensators[k].tool_flag +
                          " as TYPE,A,B,C,D: type 1 A x^2 + B x + C, type 2 A x^3 + B x^2 + C x + D, 0 none")
            ->type_name("T,A,B,C,D")
            ->group(g);
}

// Each ovra command that needs the lens gets it here, when it runs and not when it is registered.
// The order is fixed: load, then defaults, then flags, because defaults set last would wipe out
// the flags.
OvraPtr make_ovra(const OvraFlags &f)
{
    // Cleared first so that a non-zero value after the call was set during it, and copied right
    // away because building the message could change it. If it is still 0 on failure, the message
    // blames the reader instead.
    errno = 0;
    OvraPtr o(vantro_ovra_context_create());
    const int error = errno;
    if (!o)
        throw Failure(std::string("cannot load ") + paths::ovra_config.c_str() + ": " +
                      (error != 0 ? std::strerror(error) : "the configuration reader cannot read it"));
    if (f.defaults)
        set_context_to_default(o.get());
    set_lens_values(o.get(), f);
    return o;
}

namespace {

// The context made in the callback is a temporary that lives until the whole return expression is
// done, so the raw pointer stays valid while parameters copies the values into the Record.
void add_show(Tool &tool, CLI::App &group)
{
    auto f = std::make_shared<OvraFlags>();
    CLI::App *c = add_record_command(
        tool, group, "show",
        "The lens parameters in use (prints one line KEY VALUE for each: " + shown_names() +
            "). --json prints them as one object.",
        [f] { return parameters(make_ovra(*f).get()); }, true);
    add_ovra_flags(c, *f);
}

void add_to_ptz(Tool &tool, CLI::App &group)
{
    auto f = std::make_shared<OvraCommandFlags>();
    CLI::App *c = add_point_command(
        tool, group, "to-ptz",
        "PTZ direction seen at a pixel of the overview picture (prints: PAN TILT, the pan wrapped by one turn "
        "into [-180, 180]). With --relative: the angles from the lens axis (prints: PAN TILT; pan 0 towards "
        "the top of the picture, growing clockwise; tilt the angle from the axis). A pixel outside the lens "
        "circle (farther from its centre than its radius) sees nothing: its angles are those of the lens "
        "extended beyond its edge. JSON has \"inside\" for it always, text the column WHERE (inside or "
        "outside) with --where, as to-pixel flags a direction behind the camera.",
        pixel_inputs,
        [f]() -> PointFn {
            // Shared pointers allow the returned function to be copied, and keep both contexts
            // alive as long as a copy exists. They are built once here, so the lens file is not
            // loaded again for every point.
            std::shared_ptr<vantro_ovra_context> o(make_ovra(f->lens));
            std::shared_ptr<vantro_context> ctx(picture(f->size));
            const bool relative = f->relative, where = f->where;
            int w = 0, h = 0;
            // Read back from the context so that the circle test uses the very size the mapping
            // works with.
            vantro_get_pic_dim(ctx.get(), &w, &h);
            auto placed = [where](Record r, bool inside) {
                return place(r, where, inside ? "inside" : "outside", {{"inside", inside}});
            };
            // The function for one point, followed by a record with the same keys. Both go through
            // placed, so --where adds its column to both alike. Inside or outside depends on the
            // pixel alone and is the same with --relative.
            return {[o, ctx, relative, w, h, placed](const Values &v) {
                        int px = parse_int("X", v[0]), py = parse_int("Y", v[1]);
                        float pan = 0, tilt = 0;
                        if (relative)
                            vantro_ovra_to_ptz_f_rel(o.get(), ctx.get(), &pan, &tilt, px, py);
                        else
                            vantro_ovra_to_ptz_f(o.get(), ctx.get(), &pan, &tilt, px, py);
                        return placed(Record().f("pan", pan).f("tilt", tilt), in_lens_circle(o.get(), w, h, px, py));
                    },
                    placed(Record().f("pan", 0).f("tilt", 0), true)};
        });
    c->add_option("--size", f->size, "Overview picture size in pixels, WIDTHxHEIGHT")->type_name("WxH")->required();
    c->add_flag("--relative", f->relative, "Print the angles relative to the lens axis");
    c->add_flag("--where", f->where, "Add the column WHERE: inside or outside the lens circle");
    add_ovra_flags(c, f->lens);
}

void add_to_pixel(Tool &tool, CLI::App &group)
{
    auto f = std::make_shared<OvraCommandFlags>();
    CLI::App *c = add_point_command(
        tool, group, "to-pixel", "Pixel of the overview picture at which a PTZ direction is seen (prints: X Y)",
        {{"PAN", "PTZ pan, degrees"}, {"TILT", "PTZ tilt, degrees"}},
        [f]() -> PointFn {
            std::shared_ptr<vantro_ovra_context> o(make_ovra(f->lens));
            std::shared_ptr<vantro_context> ctx(picture(f->size));
            // As in to-ptz, the second part must keep the keys and kinds of the results, here the
            // integers x and y.
            return {[o, ctx](const Values &v) {
                float pan = parse_float("PAN", v[0]), tilt = parse_float("TILT", v[1]);
                int px = 0, py = 0;
                vantro_ovra_to_pixel_f(o.get(), ctx.get(), &px, &py, pan, tilt);
                return Record().i("x", px).i("y", py);
            }, Record().i("x", 0).i("y", 0)};
        });
    c->add_option("--size", f->size, "Overview picture size in pixels, WIDTHxHEIGHT")->type_name("WxH")->required();
    add_ovra_flags(c, f->lens);
}

// The outcome of a save by the library: a message, and status 1 on failure.
int saved(Tool &tool, int result, int error, const std::string &what, const char *path)
{
    // Any non-zero result throws, so the "saved" line appears only after success. An error of 0
    // leaves the reason out of the message.
    if (result != 0)
        throw Failure(what + " not saved in " + path + (error ? std::string(": ") + std::strerror(error) : ""));
    tool.io.out << "saved " << what << " in " << path << '\n';
    return status_ok;
}

// Save and backup write the parameters of the file (or the defaults) with
// the flags applied; rotation and mirror live only in memory.
int write_parameters(Tool &tool, const OvraFlags &f, bool backup)
{
    // Refused before the lens is loaded, so nothing is written. The test is whether the flag was
    // given, so even --mirror 0 is turned down.
    if (!f.rotation.empty() || !f.mirror.empty())
        throw BadInput("--lens-rotation and --mirror are not kept in the file");
    OvraPtr o = make_ovra(f);
    // make_ovra may leave errno set although it succeeded, so it is cleared again before the
    // library writes.
    errno = 0;
    int result = backup ? vantro_ovra_context_backup(o.get()) : vantro_ovra_context_save(o.get());
    return saved(tool, result, errno, "the overview-lens parameters",
                 backup ? paths::ovra_backup.c_str() : paths::ovra_config.c_str());
}

int restore(Tool &tool)
{
    struct stat st;
    // Looked up before the library runs, since the final message has to say whether the backup or
    // the defaults were the source.
    const bool have_backup = ::stat(paths::ovra_backup, &st) == 0;
    vantro_ovra_context *restored = nullptr;  // the library gives the restored parameters here
    errno = 0;
    const int result = vantro_ovra_context_restore(&restored);
    const int error = errno;
    // Takes ownership before anything below can throw, so the context is released on every way
    // out. errno was copied first because later calls may change it.
    OvraPtr release(restored);
    // A null pointer means there were no parameters to save. With a context but a non-zero result
    // it is the saving that failed, which saved() reports.
    if (restored == nullptr)
        throw Failure(std::string("cannot load the backup ") + paths::ovra_backup.c_str());
    return saved(tool, result, error,
                 have_backup ? std::string("the backup ") + paths::ovra_backup.c_str()
                             : std::string("the defaults (there is no backup ") + paths::ovra_backup.c_str() + ")",
                 paths::ovra_config);
}

void add_writers(Tool &tool, CLI::App &group)
{
    const std::string conf = paths::ovra_config.on_camera(), bak = paths::ovra_backup.on_camera();
    const std::string how = " through a temporary file renamed over it, so a failed save leaves the file as it "
                            "was; the status is 1 then.";
    // save and backup each get flags of their own, so an option given to one cannot reach the
    // other. The callbacks hold tool by reference, so it must outlive them.
    auto save = std::make_shared<OvraFlags>();
    CLI::App *c = add_command(
        tool, group, "save",
        "Save the lens parameters in " + conf + ": those of the file (or the defaults with --defaults) with the "
        "flags applied. vantro_ovra_context_save writes it" + how,
        [&tool, save] { return reporting_errors(tool.io, tool.where, [&] { return write_parameters(tool, *save, false); }); });
    add_ovra_flags(c, *save);
    auto backup = std::make_shared<OvraFlags>();
    c = add_command(tool, group, "backup",
                    "Write the lens parameters to the backup " + bak + ", as save does to " + conf +
                        ". vantro_ovra_context_backup writes it" + how,
                    [&tool, backup] {
                        return reporting_errors(tool.io, tool.where, [&] { return write_parameters(tool, *backup, true); });
                    });
    add_ovra_flags(c, *backup);
    // restore takes no lens flags: the library chooses the parameters and writes them in a single
    // call.
    add_command(tool, group, "restore",
                "Save the parameters of the backup " + bak + " in " + conf +
                    " (the defaults when there is no backup). vantro_ovra_context_restore writes it" + how,
                [&tool] { return reporting_errors(tool.io, tool.where, [&] { return restore(tool); }); });
}

}  // namespace

// Only registers the commands; the lens file is loaded when the callback of the chosen one runs.
void add_ovra_commands(Tool &tool, CLI::App &app)
{
    CLI::App *group = add_group(app, "ovra",
                                "The overview lens: positions in its round picture to PTZ angles and back. Its "
                                "parameters come from " +
                                    std::string(paths::ovra_config.on_camera()) +
                                    " (the library's defaults without it); flags override them.",
                                "Overview lens");
    add_show(tool, *group);
    add_to_ptz(tool, *group);
    add_to_pixel(tool, *group);
    add_writers(tool, *group);
}

}  // namespace vantro::tool
