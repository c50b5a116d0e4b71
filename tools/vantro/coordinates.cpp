// Pixels and normalised screen coordinates (no camera needed but the size).
#include "tool.h"

namespace vantro::tool {

void add_coordinate_commands(Tool &tool, CLI::App &app)
{
    const std::string group = "Pixels and screen coordinates";
    auto size = std::make_shared<std::string>();

    auto *p2s = add_point_command(
        tool, app, "pixel-to-screen", "Pixel to normalised screen coordinates (prints: SX SY)",
        {{"X", "pixel column, 0 at the left edge"}, {"Y", "pixel row, 0 at the top edge"}}, [size]() -> PointFn {
            int w = 0, h = 0;
            parse_size("--size", *size, w, h);
            return [w, h](const std::vector<std::string> &v) {
                float sx = 0.0f, sy = 0.0f;
                vantro_pixels_to_screen(w, h, parse_int("X", v[0]), parse_int("Y", v[1]), &sx, &sy);
                return Record().f("sx", sx).f("sy", sy);
            };
        });
    p2s->group(group);
    p2s->add_option("--size", *size, "Picture size in pixels, WIDTHxHEIGHT")->type_name("WxH")->required();

    auto size2 = std::make_shared<std::string>();
    auto *s2p = add_point_command(
        tool, app, "screen-to-pixel",
        "Normalised screen coordinates to the nearest pixel corner (prints: X Y)",
        {{"SX", "screen x, -1 left edge to +1 right edge"}, {"SY", "screen y, -1 bottom to +1 top"}},
        [size2]() -> PointFn {
            int w = 0, h = 0;
            parse_size("--size", *size2, w, h);
            return [w, h](const std::vector<std::string> &v) {
                int px = 0, py = 0;
                vantro_screen_to_pixels(w, h, parse_float("SX", v[0]), parse_float("SY", v[1]), &px, &py);
                return Record().i("x", px).i("y", py);
            };
        });
    s2p->group(group);
    s2p->add_option("--size", *size2, "Picture size in pixels, WIDTHxHEIGHT")->type_name("WxH")->required();
}

}  // namespace vantro::tool
