// The pixel at which a remote direction is seen, for a wide lens.
//
// The window mapping of remote_ptz has no closed inverse, so the pixel is
// searched for: a linear estimate first, then steps of two pixels per degree
// of error until the mapping comes within half a degree of the wanted
// direction on both axes.
#pragma once

#include <cstdint>

#include "angles/pan.h"
#include "numbers/q16.h"

namespace vantro::remote {

struct SearchSetup {
    int width;           // W, of the unrotated picture
    int height;          // H
    q16 hfov;            // F
    q16 vfov;            // V
    q16 center_pan;      // P, the remote direction to the picture centre
    q16 center_tilt;     // T
    q16 wanted_pan;      // R
    q16 wanted_tilt;     // K
    int rotation;        // the picture rotation the result is given for
};

struct SearchResult {
    bool found;
    int x;
    int y;
};

inline constexpr int max_evaluations = 151;
inline constexpr q16 tenth = 6554;       // 0.1
inline constexpr q16 nine_tenths = 58982;  // 0.9

// The linear estimate of one axis, brought back to 10 % or 90 % of the
// extent when it lies beyond the picture.
inline int clamp_estimate(int v, int extent)
{
    if (v < 0)
        return q16_to_int(q16_mul(q16_from_int(extent), tenth));
    if (v > extent)
        return q16_to_int(q16_mul(q16_from_int(extent), nine_tenths));
    return v;
}

// sqrt(error * error) in q16, the size of one error. A square beyond the q16
// range (errors from about 181 degrees on) would wrap, possibly to a small
// number, and pass for a hit; it counts as the largest size instead, so such
// an error is never taken for one within half a degree and its step is made
// as usual.
inline q16 error_size(q16 error)
{
    if (static_cast<int64_t>(error) * error > (static_cast<int64_t>(INT32_MAX) << 16))
        return INT32_MAX;
    return fx_sqrt(q16_mul(error, error));
}

// `evaluate(x, y, &pan, &tilt)` maps a pixel of the unrotated picture to the
// remote direction and returns false when it cannot; the search then fails
// rather than go on with the direction of an earlier pixel.
template <typename Evaluate>
SearchResult search_pixel(const SearchSetup &s, Evaluate &&evaluate)
{
    constexpr SearchResult failed = {false, -1, -1};
    const q16 R = s.wanted_pan;
    const q16 K = s.wanted_tilt;

    // Pan from the centre to the wanted direction, the short way round.
    const q16 d = angles::signed_pan_difference(R, s.center_pan);
    int x = q16_to_int(q16_mul(q16_add(q16_div(d, q16_halve(s.hfov)), q16_one), q16_from_int(s.width / 2)));

    const q16 half_vfov = q16_halve(s.vfov);
    if (half_vfov == 0)
        return failed;
    int y = q16_to_int(q16_mul(q16_add(q16_div(q16_sub(s.center_tilt, K), half_vfov), q16_one),
                               q16_from_int(s.height / 2)));

    x = clamp_estimate(x, s.width);
    y = clamp_estimate(y, s.height);

    bool restarted = false;
    for (int evaluation = 1;; ++evaluation) {
        q16 pan, tilt;
        if (!evaluate(x, y, &pan, &tilt))
            return failed;

        // The pan error is folded into about one turn; the fold on the
        // positive side starts only at 181 degrees, where the camera's other
        // components start it, so that both find the same pixel.
        q16 pan_error = q16_sub(R, pan);
        if (pan_error < q16_neg(q16_deg180))
            pan_error = q16_add(pan_error, q16_deg360);
        else if (q16_to_int(pan_error) > 180)
            pan_error = q16_sub(pan_error, q16_deg360);
        const q16 tilt_error = q16_sub(K, tilt);

        const q16 pan_size = error_size(pan_error);
        const q16 tilt_size = error_size(tilt_error);
        if ((pan_size > tilt_size ? pan_size : tilt_size) < q16_half) {
            // Wrapping: a picture 32768 or more wide makes the q16 estimate
            // wrap negative, and the turned result would overflow int.
            if (s.rotation == 180)
                return {true, wrapping_sub(s.width, x), wrapping_sub(s.height, y)};
            return {true, x, y};
        }

        // Dividing by 0.5 doubles: two pixels per degree of error.
        if (pan_size > q16_half)
            x = q16_to_int(q16_add(q16_from_int(x), q16_div(pan_error, q16_half)));
        if (tilt_size > q16_half)
            y = q16_to_int(q16_sub(q16_from_int(y), q16_div(tilt_error, q16_half)));

        if (x < 0 || x > s.width || y < 0 || y > s.height) {
            if (restarted)
                return failed;
            x = s.width / 2;
            y = s.height / 2;
            restarted = true;
        }
        if (evaluation == max_evaluations)
            return failed;
    }
}

}  // namespace vantro::remote
