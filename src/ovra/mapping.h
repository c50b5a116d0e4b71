// The overview lens's round picture against PTZ angles.
//
// The lens axis sits at the circle's centre and the angle from it grows in
// proportion to the distance from the centre: W * radius_x pixels are
// field_angle degrees. A relative pan of 0 points from the centre to the top
// of the picture and grows clockwise.
#pragma once

#include "vantro.h"

namespace vantro::ovra {

float quadratic(float x, float a, float b, float c);
float cubic(float x, float a, float b, float c, float d);
float compensation(const ovra_compensator &comp, float x);

// Quadrant of the offset (dx, dy) from the centre, dx positive to the left
// and dy upwards: 0 upper left, 1 upper right, 2 lower left, 3 lower right,
// 4 on the horizontal line through the centre.
int movement_dir(int dx, int dy);

struct Angles {
    float pan_deg;
    float tilt_deg;
};
struct Pixel {
    int x_px;
    int y_px;
};

Angles pixel_to_ptz_rel(const vantro_ovra_context &o, int width, int height, int x_px, int y_px);
Angles pixel_to_ptz(const vantro_ovra_context &o, int width, int height, int x_px, int y_px);
Pixel ptz_to_pixel(const vantro_ovra_context &o, int width, int height, float pan_deg, float tilt_deg);

}  // namespace vantro::ovra
