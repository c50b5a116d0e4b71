// Pixels and normalised screen coordinates (no camera needed but the size).
#include <CLI/CLI.hpp>

#include "tool.h"

namespace vantro::tool {

namespace {

// Adds two commands that convert between pixels and normalised screen coordinates from a picture
// size alone. Registration binds --size to a shared string; once the command line is parsed, the
// prepare callback reads that string and returns a PointFn, which turns the texts of one point
// into a Record. The size is thus parsed once per run and the values once per point.
const char group[] = "Pixels and screen coordinates";

void add_size_flag(CLI::App *c, std::string &size)
{
    c->add_option("--size", size, "Picture size in pixels, WIDTHxHEIGHT")->type_name("WxH")->required();
    c->group(group);
}

void add_pixel_to_screen(Tool &tool, CLI::App &app)
{
    // Shared, because the option writes to this string and the callback reads it long after this
    // function has returned.
    auto size = std::make_shared<std::string>();
    add_size_flag(add_point_command(tool, app, "pixel-to-screen",
                                    "Pixel to normalised screen coordinates (prints: SX SY)",
                                    pixel_inputs,
                                    [size]() -> PointFn {
                                        int w = 0, h = 0;
                                        // Read here and not at registration, when the string is
                                        // still empty. The inner lambda copies w and h, so it does
                                        // not depend on these locals.
                                        parse_size("--size", *size, w, h);
                                        return {[w, h](const std::vector<std::string> &v) {
                                            int px = parse_int("X", v[0]), py = parse_int("Y", v[1]);
                                            float sx = 0.0f, sy = 0.0f;
                                            vantro_pixels_to_screen(w, h, px, py, &sx, &sy);
                                            return Record().f("sx", sx).f("sy", sy);
                                        }, Record().f("sx", 0).f("sy", 0)};
                                    }),
                  *size);
}

void add_screen_to_pixel(Tool &tool, CLI::App &app)
{
    auto size = std::make_shared<std::string>();
    add_size_flag(
        add_point_command(
            tool, app, "screen-to-pixel",
            "Normalised screen coordinates to a pixel corner (prints: X Y): the position in pixels plus one "
            "half, truncated. That is the nearest corner (halves up) from -0.5 pixels on; further left or up "
            "it rounds toward zero (-25.4 pixels gives -24).",
            {{"SX", "screen x, -1 left edge to +1 right edge"}, {"SY", "screen y, -1 bottom to +1 top"}},
            [size]() -> PointFn {
                int w = 0, h = 0;
                parse_size("--size", *size, w, h);
                return {[w, h](const std::vector<std::string> &v) {
                    float sx = parse_float("SX", v[0]), sy = parse_float("SY", v[1]);
                    int px = 0, py = 0;
                    // By the rule in the description, -25.4 pixels becomes -25.4 + 0.5 = -24.9 and
                    // is cut to -24, though -25 is nearer.
                    vantro_screen_to_pixels(w, h, sx, sy, &px, &py);
                    return Record().i("x", px).i("y", py);
                }, Record().i("x", 0).i("y", 0)};
            }),
        *size);
}

}  // namespace

void add_coordinate_commands(Tool &tool, CLI::App &app)
{
    add_pixel_to_screen(tool, app);
    add_screen_to_pixel(tool, app);
}

}  // namespace vantro::tool
