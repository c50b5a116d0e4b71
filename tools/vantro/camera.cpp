// The flags that describe a camera, the --camera file that can give them,
// and the context built from them.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <tuple>

#include <CLI/CLI.hpp>

#include "files/paths.h"
#include "help.h"
#include "projection/lens_models.h"
#include "outside/kvini.h"
#include "tool.h"

namespace vantro::tool {

namespace {

using projection::lens_model_names;

// "a, b or c" of the models' names, each as `item` writes it.
template <class F>
std::string listed_models(F item, const char *last = " or ")
{
    // The separator goes before each name but the first, and the one before the final name is
    // `last`: three names give "a, b or c", two give "a or b", one stands alone. Passing ", " as
    // `last` gives a plain list.
    std::string s;
    for (int k = 0; k < projection::lens_model_count; ++k) {
        if (k > 0)
            s += k + 1 == projection::lens_model_count ? last : ", ";
        s += item(lens_model_names[k]);
    }
    return s;
}

std::string model_help()
{
    return "Lens projection model: " +
           listed_models([](const projection::LensModelName &m) {
               return std::string(m.name) + " (" + std::to_string(m.code) + ")";
           }) +
           "; default: the library's default for a new context (equidistant when " +
           paths::projection_marker.on_camera() + " exists, else rectilinear)";
}

// The keys of a --camera file, each with the flag it stands for and the
// part of the camera flags that flag belongs to.
struct CameraKey {
    const char *key;
    // A pointer to the member and not to a string, so this one table can test and fill the field
    // of whichever CameraFlags is being completed.
    std::string CameraFlags::*field;
    // A set of bits; the key applies when a command has at least one of them, so hfov counts both
    // for commands that require it and for those that do not.
    unsigned parts;
};

// A key added here is accepted and suggested for misspellings without further change, but
// check_value takes it for a plain number unless it gets a branch there.
const CameraKey camera_keys[] = {
    {"pan", &CameraFlags::pan, camera_direction},
    {"tilt", &CameraFlags::tilt, camera_direction},
    {"hfov", &CameraFlags::hfov, camera_fov | camera_fov_optional},
    {"vfov", &CameraFlags::vfov, camera_fov | camera_fov_optional},
    {"size", &CameraFlags::size, camera_picture | camera_picture_optional},
    {"rotation", &CameraFlags::rotation, camera_rotation},
    {"model", &CameraFlags::model, camera_model},
};

const CameraKey *find_key(const std::string &key)
{
    for (const auto &k : camera_keys)
        if (key == k.key)
            return &k;
    return nullptr;
}

// What reading --camera files found to warn of, for the run to print.
std::vector<std::string> camera_warnings;

// The entries of a --camera file, read with the platform's configuration
// reader as the library reads its own files: those outside any group and
// those of the group [camera].
std::map<std::string, std::string> read_camera_file(const std::string &path)
{
    struct kvini *reader = kvini_new(0);
    if (reader == nullptr || !kvini_load_cfg(reader, path.c_str())) {
        // Saved before kvini_free, which may change errno. When it is 0 the message goes without a
        // reason.
        const int error = errno;
        if (reader != nullptr)
            kvini_free(reader);
        throw BadInput("--camera: cannot read " + path + (error ? std::string(": ") + std::strerror(error) : ""));
    }
    std::map<std::string, std::string> values;
    // The first unknown key is noted here and thrown only after the loop, once the reader has been
    // freed; a throw inside the loop would leak it.
    std::string problem;
    while (kvini_entry *e = kvini_get_next_cfg(reader)) {
        const std::string group = e->group ? e->group : "";
        if (e->value == nullptr || e->key == nullptr)
            continue;
        // A foreign group gives a warning, not an error, and its keys are skipped before the check
        // for unknown ones, so they cannot make the file fail.
        if (!group.empty() && group != "camera") {
            const std::string warning = "--camera " + path + ": the group [" + group + "] is not read (the keys " +
                                        "stand under [camera] or before any group)" + did_you_mean(group, {"camera"});
            // Every key of the group produces the same text, so comparing it with those already
            // stored leaves one warning per group.
            if (std::find(camera_warnings.begin(), camera_warnings.end(), warning) == camera_warnings.end())
                camera_warnings.push_back(warning);
            continue;
        }
        if (find_key(e->key) == nullptr && problem.empty()) {
            std::vector<std::string> keys;
            for (const auto &k : camera_keys)
                keys.push_back(k.key);
            problem = "--camera " + path + ": unknown key '" + e->key + "'" + did_you_mean(e->key, keys);
        }
        // A key given twice takes its last value, also when one stands before any group and the
        // other under [camera]. The map holds its own copies of the strings, which stay valid
        // after the reader is freed.
        values[e->key] = e->value;
    }
    kvini_free(reader);
    if (!problem.empty())
        throw BadInput(problem);
    return values;
}

// Reads each value the way make_context will, so that a bad one is named by
// its file and key.
void check_value(const CameraFlags &f, const std::string &what, const std::string &key, const std::string &value)
{
    // Only the parsing matters here: the results are thrown away, and make_context parses the
    // stored text again.
    if (key == "size") {
        int w = 0, h = 0;
        parse_size(what, value, w, h);
    } else if (key == "rotation") {
        parse_int(what, value);
    } else if (key == "model") {
        // The fixed-point and float branches below take pan, tilt, hfov and vfov. Which one
        // applies depends on --fixed, known by now because complete runs after the command line
        // has been parsed.
        parse_model(value);
    } else if (f.fixed) {
        parse_q16(what, value);
    } else {
        parse_float(what, value);
    }
}

// After the command line: the file's values for the flags not given, then
// the required flags.
void complete(CameraFlags &f)
{
    if (!f.camera_file.empty())
        for (const auto &[key, value] : read_camera_file(f.camera_file)) {
            // Not null: read_camera_file has already thrown if the file held a key outside
            // camera_keys.
            const CameraKey *k = find_key(key);
            // The command line wins over the file. Keys for flags this command does not take are
            // passed over silently and unchecked, so one file can describe a camera for several
            // commands.
            if (!(k->parts & f.parts) || !(f.*(k->field)).empty())
                continue;
            check_value(f, "--camera " + f.camera_file + ": " + key, key, value);
            f.*(k->field) = value;
        }
    const char *from_file = f.camera_file.empty() ? "" : " (or a key in the --camera file)";
    // Tested here and not left to CLI11, which would reject the command line before the file had a
    // chance to supply the value.
    if ((f.parts & camera_fov) && f.hfov.empty())
        throw BadInput(std::string("--hfov is required") + from_file);
    if ((f.parts & camera_picture) && f.size.empty())
        throw BadInput(std::string("--size is required") + from_file);
}

// A field of view of no camera: 0 or less, or 180 or more for a
// rectilinear lens, whose picture would have to be infinitely wide.
void check_camera(const CameraFlags &f, vantro_context *ctx)
{
    if (f.any_camera)
        return;
    const char *pass = "; --any-camera passes it to the library as it is";
    // Read back from the context, so the limits apply to the value the library holds and will use,
    // in fixed point as well as in float.
    float hfov = 0, vfov = 0;
    vantro_get_horiz_fov_f(ctx, &hfov);
    vantro_get_vert_fov_f(ctx, &vfov);
    // Only for commands that take --model, and not for a dewarped picture; elsewhere 180 degrees
    // or more is accepted.
    const bool rectilinear =
        (f.parts & camera_model) && !f.dewarp && vantro_context_get_projection_type(ctx) == 2;
    for (const auto &[name, text, fov] : {std::tuple{"--hfov", f.hfov, hfov}, std::tuple{"--vfov", f.vfov, vfov}}) {
        // A field of view not given is skipped, so the message never blames a flag the user did
        // not type.
        if (text.empty())
            continue;
        // Written as a negation so that NaN, for which every comparison is false, is refused as
        // well.
        if (!(fov > 0.0f))
            throw BadInput(std::string(name) + " " + text + ": a field of view is above 0 degrees" + pass);
        // The width of a rectilinear picture grows with the tangent of half the angle: 179 degrees
        // is still finite, while at 180 the tangent of 90 has no value, so 180 itself is refused.
        if (rectilinear && fov >= 180.0f)
            throw BadInput(std::string(name) + " " + text + ": a rectilinear lens (the model in use) sees less than "
                           "180 degrees across; choose another --model" + pass);
    }
}

void set_angles_fixed(const CameraFlags &f, vantro_context *ctx)
{
    // Parsed straight to Q16.16 without going through a float, where 1.5 degrees is 1.5 * 65536 =
    // 98304. Pan and tilt are set even when not given, to 0, whereas the fields of view are set
    // only when given, leaving the library to derive the vertical one.
    q16 pan = f.pan.empty() ? 0 : parse_q16("--pan", f.pan);
    q16 tilt = f.tilt.empty() ? 0 : parse_q16("--tilt", f.tilt);
    vantro_set_pantilt_x(ctx, pan, tilt);
    if (!f.hfov.empty())
        vantro_set_horiz_fov_x(ctx, parse_q16("--hfov", f.hfov));
    if (!f.vfov.empty())
        vantro_set_vert_fov_x(ctx, parse_q16("--vfov", f.vfov));
}

void set_angles_float(const CameraFlags &f, vantro_context *ctx)
{
    float pan = f.pan.empty() ? 0.0f : parse_float("--pan", f.pan);
    float tilt = f.tilt.empty() ? 0.0f : parse_float("--tilt", f.tilt);
    vantro_set_pantilt_f(ctx, pan, tilt);
    if (!f.hfov.empty())
        vantro_set_horiz_fov_f(ctx, parse_float("--hfov", f.hfov));
    if (!f.vfov.empty())
        vantro_set_vert_fov_f(ctx, parse_float("--vfov", f.vfov));
}

}  // namespace

std::vector<std::string> take_camera_warnings()
{
    // Swapping with an empty vector hands the warnings over and clears the store in one go, so a
    // second call returns nothing and no warning is printed twice.
    std::vector<std::string> w;
    w.swap(camera_warnings);
    return w;
}

ContextPtr new_context(bool fixed)
{
    ContextPtr c(fixed ? vantro_context_create() : vantro_context_create_f());
    // Thrown here so that callers can use the pointer without testing it.
    if (!c)
        throw Failure("out of memory");
    return c;
}

namespace {

// The names of the projection models in the list's order, and the rotations.
const std::vector<std::string> model_names = [] {
    std::vector<std::string> names;
    for (const projection::LensModelName &m : lens_model_names)
        names.push_back(m.name);
    return names;
}();
const std::vector<std::string> rotation_values = {"0", "90", "180", "270", "360"};

}  // namespace

// Answers for flags with a fixed list of values, named without the dashes; null means the flag
// takes free text. The lists live as long as the program, so the pointer may be kept.
const std::vector<std::string> *flag_values(const std::string &flag)
{
    if (flag == "model")
        return &model_names;
    if (flag == "rotation")
        return &rotation_values;
    return nullptr;
}

std::string model_names_text(const char *last)
{
    return listed_models([](const projection::LensModelName &m) { return std::string(m.name); }, last);
}

std::string model_codes_text()
{
    return listed_models([](const projection::LensModelName &m) { return std::to_string(m.code); }, ", ");
}

int parse_model(const std::string &text)
{
    // -1 stands for "not given", and make_context then leaves the library's default model alone.
    if (text.empty())
        return -1;
    // Both spellings are compared as exact text, so a different case or a leading zero, such as
    // "02" for 2, is not recognised.
    for (const projection::LensModelName &m : lens_model_names)
        if (text == m.name || text == std::to_string(m.code))
            return m.code;
    throw BadInput("--model: unknown model '" + text + "' (" + model_names_text(" or ") + ", or " + model_codes_text() + ")" +
                   did_you_mean(text, model_names));
}

// A code that names no model projects as rectilinear does, and is named so.
const char *model_name(int code)
{
    for (const projection::LensModelName &m : lens_model_names)
        if (m.code == code)
            return m.name;
    return projection::Rectilinear<>::name;
}

void add_camera_flags(CLI::App *app, CameraFlags &flags, unsigned parts)
{
    const std::string g = "Camera";
    // Remembered for later, when complete needs to know which flags are required and check_camera
    // whether there is a --model.
    flags.parts = parts;
    if (parts & camera_direction) {
        app->add_option("--pan", flags.pan, "Pan of the camera, degrees (default 0)")->type_name("DEG")->group(g);
        app->add_option("--tilt", flags.tilt, "Tilt of the camera, degrees (default 0)")->type_name("DEG")->group(g);
    }
    if (parts & (camera_fov | camera_fov_optional)) {
        app->add_option("--hfov", flags.hfov,
                        std::string("Horizontal field of view, degrees") + (parts & camera_fov ? " (required)" : ""))
            ->type_name("DEG")
            ->group(g);
        app->add_option("--vfov", flags.vfov,
                        "Vertical field of view, degrees (default: derived from --hfov and the picture's aspect "
                        "ratio, as the library does)")
            ->type_name("DEG")
            ->group(g);
    }
    if (parts & (camera_picture | camera_picture_optional))
        app->add_option("--size", flags.size,
                        std::string("Picture size in pixels, WIDTHxHEIGHT, e.g. 1920x1080") +
                            (parts & camera_picture ? " (required)" : ""))
            ->type_name("WxH")
            ->group(g);
    if (parts & camera_rotation)
        app->add_option("--rotation", flags.rotation,
                        "Picture rotation, degrees clockwise: 0, 90, 180, 270 or 360 (default 0)")
            ->type_name("DEG")
            ->group(g);
    if (parts & camera_model)
        app->add_option("--model", flags.model, model_help())->type_name("MODEL")->group(g);
    if (parts & camera_dewarp)
        app->add_flag("--dewarp", flags.dewarp,
                      "Dewarped picture: position maps linearly to angle (only the fixed-point relative inverse, "
                      "to-ptz --fixed --relative, reads it)")
            ->group(g);
    if (parts & camera_fixed)
        app->add_flag("--fixed", flags.fixed, "Use the Q16.16 fixed-point functions (_x) instead of the float ones (_f)");
    app->add_option("--camera", flags.camera_file, "Read the camera flags not given from FILE (key = value lines)")
        ->type_name("FILE")
        ->group(g);
    app->add_flag("--any-camera", flags.any_camera,
                  "Pass fields of view no camera has (0 or less; 180 or more when rectilinear) to the library")
        ->group(g);
    // Runs once the command's arguments are parsed and before its own callback, which therefore
    // sees the file's values already merged. The reference means that flags must outlive the app's
    // parsing.
    app->parse_complete_callback([&flags] { complete(flags); });
}

// Turns the merged text flags into a library context. A value that does not parse throws, so a
// caller gets either a context with all given flags applied or none.
ContextPtr make_context(const CameraFlags &flags)
{
    ContextPtr c = new_context(flags.fixed);
    vantro_context *ctx = c.get();
    if (!flags.size.empty()) {
        int w = 0, h = 0;
        parse_size("--size", flags.size, w, h);
        vantro_set_pic_dim(ctx, w, h);
    }
    if (flags.fixed)
        set_angles_fixed(flags, ctx);
    else
        set_angles_float(flags, ctx);
    if (!flags.rotation.empty()) {
        int r = parse_int("--rotation", flags.rotation);
        // Compares the number parsed, not the text typed, with the same list that flag_values
        // hands out, so the accepted and the offered rotations stay the same.
        if (std::find(rotation_values.begin(), rotation_values.end(), std::to_string(r)) == rotation_values.end())
            throw BadInput("--rotation: " + flags.rotation + " is not 0, 90, 180, 270 or 360");
        vantro_set_pic_rot(ctx, r);
    }
    int model = parse_model(flags.model);
    if (model >= 0)
        vantro_set_projection_type(ctx, model);
    if (flags.dewarp)
        vantro_set_dewarp_status(ctx, 1);
    // Has to come last, since it reads the fields of view and the projection type back from the
    // context and would judge by defaults if they were not yet set.
    check_camera(flags, ctx);
    return c;
}

}  // namespace vantro::tool
