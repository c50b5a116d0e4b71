"""Each claim the docstrings make about an edge case, as a case: the
claim's words beside the call that shows it."""
import numpy as np
import pytest

import vantro

NOT_FINITE = [np.nan, np.inf, -np.inf]
I32_MIN, I32_MAX = -(2**31), 2**31 - 1


def equal_directions(n=20000):
    rng = np.random.default_rng(11)
    return rng.uniform(-180, 180, n).astype(np.float32), rng.uniform(-90, 90, n).astype(np.float32)


def great_circle_of_equal_directions():
    pan, tilt = equal_directions()
    g = vantro.great_circle(pan, tilt, pan, tilt)
    assert not np.isnan(g).any() and g.min() >= 0 and 0 < g.max() < 1e-5
    assert (g == 0).any()


def great_circle_of_what_is_not_finite():
    for v in NOT_FINITE:
        assert np.isnan(vantro.great_circle(v, 0, 0, 0)) and np.isnan(vantro.great_circle(0, 0, 0, v))


def great_circle_q16_of_equal_directions():
    pan, tilt = (vantro.q16.from_degrees(a) for a in equal_directions())
    g = vantro.great_circle_q16(pan, tilt, pan, tilt)
    assert g.min() == 0 and 0 < g.max() <= 0.45 * 65536


def great_circle_q16_at_90_degrees():
    assert abs(vantro.q16.to_degrees(vantro.great_circle_q16(0, 0, 90 << 16, 0)) - 90.014) < 0.001


def wrap_pan_by_one_turn():
    assert vantro.wrap_pan([540, 600, -540]).tolist() == [180, 240, -180]


def pan_delta_the_short_way():
    rng = np.random.default_rng(12)
    a = rng.uniform(-400, 400, 5000).astype(np.float32)
    b = (a + rng.uniform(-359, 359, a.size)).astype(np.float32)
    d = vantro.pan_delta(a, b)
    assert d.min() >= 0 and d.max() <= 180


def zoom_fov_at_zero():
    assert vantro.zoom_fov(0, 60, 1.5) == (180, 180)
    assert vantro.zoom_fov(-0.0, 60, 1.5) == (-180, -180)
    hfov, vfov = vantro.zoom_fov(2, 60, 0)
    assert vfov == 180 and 0 < hfov < 60


def zoom_magnification_q16_where_float_is_infinite():
    assert vantro.zoom_magnification(0, 60) == np.inf
    assert vantro.zoom_magnification_q16(0, 60 << 16) == I32_MAX
    assert vantro.zoom_magnification_q16(0, -(60 << 16)) == I32_MIN
    assert vantro.zoom_magnification_q16(0, 0) == 0


def pixels_to_screen_of_no_picture():
    sx, sy = vantro.pixels_to_screen(0, 0, [0, 5], [0, 5])
    assert np.isnan(sx[0]) and np.isnan(sy[0]) and sx[1] == np.inf and sy[1] == -np.inf


def screen_to_pixels_rounding():
    # x = (sx + 1) / 2 * width: 1.5, -1.0 and -0.5 on a picture 4 wide.
    x, _ = vantro.screen_to_pixels(4, 4, [-0.25, -2.0, -1.25, np.nan, 1e30, -1e30], 0)
    assert x.tolist() == [2, -1, 0, 0, I32_MAX, I32_MIN]


def from_vector_without_length():
    pan, tilt, ok = vantro.from_vector([0, -0.0, np.nan], 0, 0)
    assert not ok.any() and np.isnan(pan).all() and np.isnan(tilt).all()


def to_pixel_of_a_direction_that_is_not_finite():
    for storage in ("float", "q16"):
        for model in MODELS:
            cam = vantro.Camera(pan=10, tilt=5, model=model, storage=storage)
            pan = np.array(NOT_FINITE + [0, 0, 0], np.float32)
            tilt = np.array([0, 0, 0] + NOT_FINITE, np.float32)
            x, y, off = cam.to_pixel(pan, tilt)
            assert x.shape == y.shape == off.shape == (6,)
            assert np.isnan(off).all() and (x == 0).all() and (y == 0).all()
            assert all(np.isnan(v).all() for v in cam.to_screen(pan, tilt))
            assert [float(v) for v in cam.to_pixel(np.nan, 0)[:2]] == [0, 0]


def to_pixel_behind_the_camera():
    # The pixel is that of the mirror image in front: 170 to the right is seen where 10 is.
    x, y, off = vantro.Camera(model="equidistant").to_pixel([170, 10], [0, 0])
    assert off[0] > 90 and off[1] < 90 and (x[0], y[0]) == (x[1], y[1]) != (960, 540)


def zero_field_of_view():
    for storage in ("float", "q16"):
        cam = vantro.Camera(pan=10, tilt=5, hfov=0, storage=storage, any_camera=True)
        assert cam.to_pixel(40, 5) == (960, 540, 0)
        assert cam.to_pixel_q16(40 << 16, 0) == (960, 540, 0)
        assert cam.to_ptz(0, 0) == (10, 5) and cam.to_ptz(0, 0, relative=True) == (0, 0)
        assert cam.from_screen(0.5, 0.5) == (10, 5)


def unsupported_rotation_code():
    x, y, off = vantro.Camera(rotation=45).to_pixel(20, 0)
    assert (x, y) == (960, 540) and abs(off - 20) < 1e-4


def orthographic_without_direction():
    assert all(np.isnan(v) for v in vantro.Camera(model="orthographic").from_screen(5, 5))


def to_pixel_q16_limits():
    cam = vantro.Camera()
    x, y, _ = cam.to_pixel_q16(vantro.q16.from_degrees([89, -89, 100, -100, 0, 0]),
                               vantro.q16.from_degrees([0, 0, 0, 0, 89, -89]))
    assert x.max() == 10 * 1920 and x.min() >= -10 * 1920 and y.max() == 10 * 1080 and y.min() >= -10 * 1080
    # Near the horizon, more than 89 degrees to the side counts as 89.
    assert cam.to_pixel_q16(100 << 16, 0)[:2] == cam.to_pixel_q16(89 << 16, 0)[:2]
    assert cam.to_pixel_q16(100 << 16, 40 << 16)[:2] != cam.to_pixel_q16(89 << 16, 40 << 16)[:2]
    assert vantro.Camera(size=(0, 0), any_camera=True).to_pixel_q16(20 << 16, 0) == (0, 0, 0)


def to_ptz_q16_beyond_the_edges():
    cam = vantro.Camera()
    on_edge = cam.to_ptz_q16([1920, 1920, 0], [300, 1080, 1080])
    for far in (1921, 20000, 32767):
        beyond = cam.to_ptz_q16([far, 1920, 0], [300, far, far])
        assert all(np.array_equal(a, b) for a, b in zip(beyond, on_edge)), far
    assert cam.to_ptz_q16(100 + 65536, 300) == cam.to_ptz_q16(100, 300)      # wrapped round


def overview_to_pixel_not_finite():
    x, y = vantro.Overview(vantro.Camera()).to_pixel([np.nan, 0], [0, np.inf])
    assert (x[0], y[0]) == (0, 0) and y[1] in (I32_MIN, I32_MAX)


MODELS = ("orthographic", "equidistant", "rectilinear")
CLAIMS = {
    "great_circle: equal directions give 0 or a few millionths of a degree, never NaN":
        great_circle_of_equal_directions,
    "great_circle: an input that is not finite gives NaN": great_circle_of_what_is_not_finite,
    "great_circle_q16: equal directions give 0 to about 0.45 degrees": great_circle_q16_of_equal_directions,
    "great_circle_q16: 90 degrees apart gives about 90.014": great_circle_q16_at_90_degrees,
    "wrap_pan: 540 gives 180, 600 gives 240": wrap_pan_by_one_turn,
    "pan_delta: 0 to 180 for pans less than 360 apart": pan_delta_the_short_way,
    "zoom_fov: a magnification of 0 gives 180 (-0.0: -180), an aspect of 0 a vfov of 180": zoom_fov_at_zero,
    "zoom_magnification_q16: the largest q16 of the sign where float is infinite, 0 for 0 / 0":
        zoom_magnification_q16_where_float_is_infinite,
    "pixels_to_screen: a zero size gives inf or NaN": pixels_to_screen_of_no_picture,
    "screen_to_pixels: halves upward, negatives toward zero, saturation, NaN gives 0": screen_to_pixels_rounding,
    "from_vector: no direction for a vector without length": from_vector_without_length,
    "to_pixel, to_screen: a direction that is not finite gives NaN and the pixel (0, 0)":
        to_pixel_of_a_direction_that_is_not_finite,
    "to_pixel: above 90 degrees off the axis, behind, at the pixel of the mirror image in front":
        to_pixel_behind_the_camera,
    "a zero field of view gives the centre, or the camera's own direction": zero_field_of_view,
    "to_pixel: an unsupported rotation code gives the centre with the true angle": unsupported_rotation_code,
    "from_screen: orthographic positions without a direction give NaN": orthographic_without_direction,
    "to_pixel_q16: ten picture sizes, 89 degrees near the horizon, no picture the centre": to_pixel_q16_limits,
    "to_ptz_q16: beyond the right or bottom edge counts as on it, up to 32767": to_ptz_q16_beyond_the_edges,
    "Overview.to_pixel: NaN gives 0, other results that are not finite saturate": overview_to_pixel_not_finite,
}


@pytest.mark.parametrize("claim", CLAIMS)
def test_docstring_claim(root, claim):
    CLAIMS[claim]()
