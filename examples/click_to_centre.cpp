// Click to centre, in C++ (vantro.hpp): the operator clicks a pixel of the
// live picture, and the camera turns so that what was clicked comes to the
// centre of the picture. The C twin is click_to_centre.c.
#include <cstdio>

#include "vantro.hpp"

int main()
{
    std::optional<vantro::View> view = vantro::View::create();
    if (!view) {
        std::fprintf(stderr, "out of memory\n");
        return 1;
    }
    // Where the camera looks and how it sees: pan 10, tilt -30 (below the
    // horizon), a 60 x 40 degree view on a 1920 x 1080 picture, a
    // rectilinear lens.
    view->set_pantilt({10.0f, -30.0f});
    view->set_horiz_fov(60.0f);
    view->set_vert_fov(40.0f);
    view->set_pic_dim({1920, 1080});
    view->set_projection_type(vantro::Model::rectilinear);

    const vantro::Pixel click{1440, 270};  // from the top-left corner
    const vantro::Direction turn = view->to_ptz_relative(click);
    const vantro::Direction target = view->to_ptz(click);
    std::printf("click at (%d, %d): turn by pan %+.6f, tilt %+.6f, to pan %.6f, tilt %.6f\n", click.x, click.y,
                turn.pan, turn.tilt, target.pan, target.tilt);

    // After the turn the clicked direction lies at the picture's centre.
    view->set_pantilt(target);
    const vantro::PixelAt seen = view->to_pixel(target);
    std::printf("after the turn it is seen at pixel (%d, %d), %g degrees off the axis\n", seen.pixel.x,
                seen.pixel.y, seen.off_axis);
    return 0;  // the view releases its context
}
