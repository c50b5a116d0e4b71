// The remote PTZ camera aimed at this camera's picture, with the channel
// centres and the lens field of view of the remote configuration file.
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ostream>

#include <CLI/CLI.hpp>

#include "files/paths.h"
#include "files/scan.h"
#include "tool.h"

namespace vantro::tool {

namespace {

const char group_name[] = "Remote PTZ camera";

using Values = std::vector<std::string>;
using Context = std::shared_ptr<vantro_context>;

// The channel stays text until channel_of parses it. Commands that do not offer --channel leave it
// empty and must not call channel_of.
struct RemoteFlags {
    CameraFlags camera;
    std::string channel;
};

int channel_of(const RemoteFlags &f) { return parse_int("--channel", f.channel); }

// Why the library finds nothing in the file: it may not be there at all.
std::string file_problem(const std::string &otherwise)
{
    struct stat st;
    if (::stat(paths::remote_config, &st) != 0)
        return std::string(paths::remote_config.c_str()) + " does not exist";
    // The caller's text comes back unchanged when the file can be found, so passing an empty
    // string turns this function into a test, as channel_problem does.
    return otherwise;
}

// The channels whose section name, "channel_%d" of the number, fits the
// reader's 15-byte buffer; the library reads no other channel.
constexpr int lowest_channel = -99999, highest_channel = 999999;

// The limits follow from the buffer: "channel_" is 8 characters, and 999999 or -99999 adds 6,
// which with the terminating zero makes 15. Channel 1000000 would need 16.
bool readable_channel(int channel) { return channel >= lowest_channel && channel <= highest_channel; }

// std::to_string prints an int as "%d" does, without padding, so channel 2 gives "[channel_2]" and
// never "[channel_02]".
std::string reader_section(int channel) { return "[channel_" + std::to_string(channel) + "]"; }

// The headers of the file that the library's rewrite takes for the
// channel's: a whole line "[channel_" then what "%d" reads as the channel,
// then anything up to the closing "]". The reader sees only the one headed
// exactly as "%d" prints the number.
struct ChannelSections {
    bool readable = false;            // a section the reader sees
    std::vector<std::string> hidden;  // the others, as headed
};

// Goes through the whole file and sorts the matching headers. For channel 2, "[channel_2]" sets
// readable, "[channel_02]" goes to hidden, and "[channel_20]" is passed over because it reads as
// 20. A file that cannot be opened gives no lines and so an empty result, the same as a file
// without the channel.
ChannelSections channel_sections(int channel)
{
    ChannelSections found;
    std::ifstream in(paths::remote_config.c_str(), std::ios::binary);
    std::string line;
    const std::string prefix = "[channel_";
    while (std::getline(in, line)) {
        // A last line without its newline is no header.
        if (in.eof() || line.size() < prefix.size() + 1 || line.compare(0, prefix.size(), prefix) != 0 ||
            line.back() != ']')
            continue;
        int number = 0;
        // A null return means that no number was read; it is tested first so that number is
        // compared only after a successful conversion.
        if (files::convert_int(line.c_str() + prefix.size(), &number) == nullptr || number != channel)
            continue;
        // The text is compared, not the number: both spellings have the same number by now, and
        // only the exact one is seen by the reader.
        if (line == reader_section(channel))
            found.readable = true;
        else
            found.hidden.push_back(line);
    }
    return found;
}

std::string joined(const std::vector<std::string> &items)
{
    std::string o;
    // The separator goes in only once something has been added, so a single item comes out bare
    // and an empty list gives an empty string.
    for (const auto &i : items)
        o += (o.empty() ? "" : ", ") + i;
    return o;
}

// Why channel N is not available: the number, the file, the section, or
// the section's keys.
std::string channel_problem(int channel)
{
    const std::string file = paths::remote_config.c_str();
    // The causes are tested from the widest to the narrowest, and each test relies on the ones
    // before it. A number out of range fails whatever the file holds, so it comes first.
    if (!readable_channel(channel))
        return "the library reads channels " + std::to_string(lowest_channel) + " to " +
               std::to_string(highest_channel) + " only";
    // An empty string here means the file was found.
    const std::string missing = file_problem("");
    if (!missing.empty())
        return missing;
    const ChannelSections sections = channel_sections(channel);
    // The number, the file and the section are all in order at this point, so only the keys of the
    // section are left to blame. This holds only when the library has already refused the channel,
    // so call channel_problem after a failure and not as a check beforehand.
    if (sections.readable)
        return "its section " + reader_section(channel) + " in " + file +
               " lacks one of center_pan, center_tilt, calibration_status, auto_calibrated, or one is not a number";
    // Hidden headers are named in the message because someone looking at the file would see
    // "[channel_02]" and take channel 2 to be there.
    return file + " has no section " + reader_section(channel) +
           (sections.hidden.empty() ? ""
                                    : " (the library does not read " + joined(sections.hidden) + " as channel " +
                                          std::to_string(channel) + ")");
}

// A q16 context of this camera's picture. The fields of view come from the
// flags, or else from the lens section of the configuration file.
Context remote_context(const RemoteFlags &f, bool fov_flags)
{
    // Works on a copy, since the caller's flags are const and fixed must be set whatever they say:
    // the commands here use the library's q16 functions and offer no --fixed.
    CameraFlags camera = f.camera;
    camera.fixed = true;
    // A lone --vfov would otherwise be dropped without a word, because the empty hfov below makes
    // the lens section supply both angles.
    if (camera.hfov.empty() && !camera.vfov.empty())
        throw BadInput("--vfov needs --hfov (without both, the lens field of view of the configuration is used)");
    Context ctx(make_context(camera));
    // The file is read only when --hfov is absent, so with the flag no lens section is needed.
    // This comes after make_context because the horizontal angle is derived from the picture's
    // aspect ratio, which the context must already hold. The hint to give --hfov is added only for
    // commands that have that option.
    if (camera.hfov.empty() && vantro_get_remote_fov(ctx.get()) != 0)
        throw Failure("no lens field of view: " +
                      file_problem(std::string("no key vfov with a number in group lens_fov of ") +
                                   paths::remote_config.c_str()) +
                      (fov_flags ? "; give --hfov" : ""));
    return ctx;
}

// Loads the channel's stored centre into the context as its pan and tilt; show reads it back from
// there. The mapping commands must call this before their first point, or they would work from a
// context without the channel's centre.
void centre_on_channel(vantro_context *ctx, int channel)
{
    // The library only reports that it failed; the reason is worked out afterwards by looking at
    // the file again.
    if (vantro_get_remote_center(ctx, channel) != 0)
        throw Failure("channel " + std::to_string(channel) + " is not available: " + channel_problem(channel));
}

// The channel argument is false for zoom, whose result needs no centre.
void add_flags(CLI::App *c, RemoteFlags &f, bool channel)
{
    if (channel)
        c->add_option("--channel", f.channel,
                      std::string("Channel number of the remote camera in ") + paths::remote_config.on_camera())
            ->type_name("N")
            ->required();
    // The field of view is optional here, which is what allows remote_context to find hfov empty
    // and turn to the configuration file.
    add_camera_flags(c, f.camera, camera_fov_optional | camera_picture | camera_rotation | camera_model);
}

Record show(const RemoteFlags &f)
{
    int channel = channel_of(f);
    // No camera options are needed: the context serves only to receive the centre and hand it back
    // as floats.
    ContextPtr ctx = new_context(false);
    centre_on_channel(ctx.get(), channel);
    // Returns an allocated array of two ints, calibration_status then auto_calibrated, or null on
    // failure. The caller owns it and releases it with std::free, here after both values have been
    // read.
    int *flags = vantro_get_remote_calibrated(channel);
    if (flags == nullptr)
        throw Failure("channel " + std::to_string(channel) + " is not available: " + channel_problem(channel));
    float pan = 0, tilt = 0;
    vantro_get_pantilt_f(ctx.get(), &pan, &tilt);
    Record r;
    r.f("center_pan", pan).f("center_tilt", tilt).i("calibration_status", flags[0]).i("auto_calibrated", flags[1]);
    std::free(flags);
    return r;
}

void add_show(Tool &tool, CLI::App &group)
{
    auto f = std::make_shared<RemoteFlags>();
    CLI::App *c = add_record_command(
        tool, group, "show",
        "A channel's calibration (prints: CENTER_PAN CENTER_TILT CALIBRATION_STATUS AUTO_CALIBRATED): the "
        "remote pan and tilt that aim at this picture's centre, and the two flags as stored",
        [f] { return show(*f); });
    c->add_option("--channel", f->channel, "Channel number")->type_name("N")->required();
}

void add_lens_fov(Tool &tool, CLI::App &group)
{
    auto f = std::make_shared<RemoteFlags>();
    CLI::App *c = add_record_command(tool, group, "lens-fov",
                                     "The fields of view set from the lens section for a picture size (prints: "
                                     "HFOV VFOV): the vertical one as stored, the horizontal one by the aspect "
                                     "ratio",
                                     [f] {
                                         // This command offers no --hfov or --vfov, so both stay
                                         // empty and the angles come from the lens section each
                                         // time. Passing false keeps the error message from
                                         // suggesting an option that does not exist here.
                                         Context ctx = remote_context(*f, false);
                                         q16 h = 0, v = 0;
                                         vantro_get_horiz_fov_x(ctx.get(), &h);
                                         vantro_get_vert_fov_x(ctx.get(), &v);
                                         return Record().x("hfov", h).x("vfov", v);
                                     });
    add_camera_flags(c, f->camera, camera_picture);
}

struct CentreFlags {
    std::vector<std::string> values;  // CHANNEL PAN TILT
    // Kept as text so that an empty string can mean "not given", which a number could not tell
    // apart from an explicit 0.
    std::string status, automatic;
};

// Checks the values, warns about hidden sections, merges the two flags and only then writes.
// Everything that can throw BadInput comes before the write, so bad input leaves the file
// untouched.
int set_centre(Tool &tool, const CentreFlags &f)
{
    // The option takes any number of values, so the count is enforced here.
    if (f.values.size() != 3)
        throw BadInput("expects CHANNEL PAN TILT, got " + std::to_string(f.values.size()) + " values");
    const int channel = parse_int("CHANNEL", f.values[0]);
    // Refused before writing, since the library could store such a channel but never find it
    // again.
    if (!readable_channel(channel))
        throw BadInput("CHANNEL: " + f.values[0] + " could never be read back: the library reads channels " +
                       std::to_string(lowest_channel) + " to " + std::to_string(highest_channel) + " only");
    const float pan = parse_float("PAN", f.values[1]), tilt = parse_float("TILT", f.values[2]);
    // A section the rewrite takes for the channel's but the reader does not
    // see: its flags cannot be read to keep them, and the values saved there
    // cannot be read back.
    const ChannelSections sections = channel_sections(channel);
    // Only a warning, so the save still goes ahead.
    if (!sections.readable && !sections.hidden.empty())
        report_warning(tool.io, tool.where,
                       "the library rewrites " + joined(sections.hidden) + " as channel " + std::to_string(channel) +
                           " but reads channel " + std::to_string(channel) + " only from a section " +
                           reader_section(channel) + ": what is saved there cannot be read back, and its flags "
                           "were not read (those not given are 0)");
    // Three layers, each overriding the one before: 0, then what is stored, then the options. With
    // 1 and 1 stored, --status 0 saves 0 and 1. The library call writes both flags, so leaving out
    // the middle layer would reset the one that was not given.
    int status = 0, automatic = 0;
    // Null is not an error here: a channel not yet in the file simply keeps the zeros.
    if (int *stored = vantro_get_remote_calibrated(channel)) {
        status = stored[0];
        automatic = stored[1];
        std::free(stored);
    }
    if (!f.status.empty())
        status = parse_int("--status", f.status);
    if (!f.automatic.empty())
        automatic = parse_int("--auto", f.automatic);
    // Cleared first, so that a value left by an earlier call is not reported as the cause if the
    // library fails without setting errno.
    errno = 0;
    if (vantro_set_remote_center(channel, pan, tilt, status, automatic) != 0) {
        // Saved at once, because building the message allocates memory and calls other functions
        // that may change errno.
        const int error = errno;
        throw Failure("channel " + std::to_string(channel) + " not saved in " + paths::remote_config.c_str() +
                      (error ? std::string(": ") + std::strerror(error) : std::string()));
    }
    tool.io.out << "saved channel " << channel << " in " << paths::remote_config.c_str() << '\n';
    return status_ok;
}

void add_set_centre(Tool &tool, CLI::App &group)
{
    auto f = std::make_shared<CentreFlags>();
    // The callback holds tool by reference, so the Tool must outlive the parsed application. f is
    // held by shared_ptr, as the options below write into it.
    CLI::App *c = add_command(
        tool, group, "set-center",
        std::string("Store a channel's centre: the remote pan and tilt that aim the remote camera at the "
                    "centre of this picture, with the two calibration flags (kept as stored when not given, 0 "
                    "for a new channel). Channels -99999 to 999999, the ones the library reads back; it reads "
                    "channel N from the section [channel_N] only, and a warning names a section such as "
                    "[channel_02] that the save rewrites but no read will see. vantro_set_remote_center "
                    "rewrites ") +
            paths::remote_config.on_camera() +
            " through a new file renamed over it, so a failed save leaves the file as it was; the status is 1 "
            "then.",
        [&tool, f] { return reporting_errors(tool.io, tool.where, [&] { return set_centre(tool, *f); }); });
    // Collects all the values into one vector; set_centre then takes them by position.
    c->add_option("VALUES", f->values, "CHANNEL PAN TILT: the channel and the centre in degrees")
        ->type_name("")
        ->allow_extra_args();
    c->add_option("--status", f->status, "calibration_status to store")->type_name("N");
    c->add_option("--auto", f->automatic, "auto_calibrated to store")->type_name("N");
}

// The context and the channel's centre are prepared once, so a missing file or channel is reported
// before any pixel is read. The closure then reuses the same context for each pixel.
PointFn to_ptz_fn(const RemoteFlags &f)
{
    Context ctx = remote_context(f, true);
    centre_on_channel(ctx.get(), channel_of(f));
    return {[ctx](const Values &v) {
        int px = parse_int("X", v[0]), py = parse_int("Y", v[1]);
        q16 pan = 0, tilt = 0;
        // A nonzero return must be caught, as pan and tilt would otherwise be printed as the zeros
        // they start with.
        if (vantro_to_remote_ptz(ctx.get(), &pan, &tilt, px, py) != 0)
            throw Failure("out of memory");
        return Record().x("pan", pan).x("tilt", tilt);
    }, Record().x("pan", 0).x("tilt", 0)};
}

void add_to_ptz(Tool &tool, CLI::App &group)
{
    auto f = std::make_shared<RemoteFlags>();
    CLI::App *c = add_point_command(
        tool, group, "to-ptz",
        "Remote pan and tilt that aim the channel's camera at a pixel (prints: PAN TILT; wide lenses, hfov of "
        "100 or more, through a window of the picture). The remote mapping runs in the library's Q16.16 fixed "
        "point, whose inverse turns the pixel's direction by the centre's tilt through fixed-point sines and "
        "arcsines: the picture centre gives the stored centre to within about 0.005 degrees, not exactly (the "
        "channel 2 of files.md, centre 12.5 -3.25, gives 12.5 -3.2452545166015625 at 960 540 of 1920x1080), and "
        "exactly at tilt 0.",
        pixel_inputs,
        [f] { return to_ptz_fn(*f); });
    add_flags(c, *f, true);
}

void add_zoom(Tool &tool, CLI::App &group)
{
    auto f = std::make_shared<RemoteFlags>();
    CLI::App *c = add_point_command(
        tool, group, "zoom",
        "Horizontal angle spanned on row Y by a region WIDTH pixels wide centred on column X (prints: ANGLE), "
        "the field of view the remote camera needs for it",
        {{"X", "centre column of the region", Syntax::integer}, {"Y", "row", Syntax::integer}, {"WIDTH", "width of the region, pixels", Syntax::integer}},
        [f]() -> PointFn {
            // The context is not centred on a channel: the angle is measured in this camera's own
            // picture, and the remote camera's aim plays no part.
            Context ctx = remote_context(*f, true);
            return {[ctx](const Values &v) {
                // The values come in the order of the inputs listed above: X, Y, WIDTH.
                int px = parse_int("X", v[0]), py = parse_int("Y", v[1]), width = parse_int("WIDTH", v[2]);
                return Record().x("angle", vantro_to_remote_zoom(ctx.get(), px, py, width));
            }, Record().x("angle", 0)};
        });
    add_flags(c, *f, false);
}

// The reverse of to_ptz_fn, with the same preparation. The channel number is also kept for the
// closure, because the library's reverse mapping takes it as an argument in addition to the
// centred context.
PointFn to_pixel_fn(const RemoteFlags &f)
{
    Context ctx = remote_context(f, true);
    const int channel = channel_of(f);
    centre_on_channel(ctx.get(), channel);
    return {[ctx, channel](const Values &v) {
        q16 pan = parse_q16("PAN", v[0]), tilt = parse_q16("TILT", v[1]);
        int px = 0, py = 0;
        // This can fail for one direction and succeed for the next, so it is tested per point,
        // unlike the channel and lens errors above.
        if (vantro_remote_to_pixel(ctx.get(), &px, &py, pan, tilt, channel) != 0)
            throw Failure("no pixel found: the search left the picture twice or did not come within half a "
                          "degree in 151 steps");
        return Record().i("x", px).i("y", py);
    }, Record().i("x", 0).i("y", 0)};
}

void add_to_pixel(Tool &tool, CLI::App &group)
{
    auto f = std::make_shared<RemoteFlags>();
    CLI::App *c = add_point_command(
        tool, group, "to-pixel",
        "Pixel of this picture at which the channel's remote direction is seen (prints: X Y); for a wide "
        "lens a search that finds a pixel within half a degree, or fails",
        {{"PAN", "remote pan, degrees"}, {"TILT", "remote tilt, degrees"}}, [f] { return to_pixel_fn(*f); });
    add_flags(c, *f, true);
}

}  // namespace

// The commands hang below "remote" and not below the application itself. That is what allows
// to-ptz and to-pixel to exist here as well as among the projection commands, since CLI11 does not
// accept two subcommands of the same name under one parent.
void add_remote_commands(Tool &tool, CLI::App &app)
{
    CLI::App *group = add_group(
        app, "remote",
        std::string("A second, remote PTZ camera aimed at pixels and regions of this camera's picture (q16 "
                    "results: exact degrees and raw). Channel centres and the lens field of view come from ") +
            paths::remote_config.on_camera() + "; --hfov (and --vfov) override the lens field of view.",
        group_name);
    add_show(tool, *group);
    add_set_centre(tool, *group);
    add_lens_fov(tool, *group);
    add_to_ptz(tool, *group);
    add_zoom(tool, *group);
    add_to_pixel(tool, *group);
}

}  // namespace vantro::tool
