"""Every projection of Camera against the library's single-point functions,
bit for bit, over random points on every model and rotation code in both
storage modes, unsupported codes and degenerate cameras included."""
import ctypes
import itertools
import zlib

import numpy as np
import pytest

import vantro
from conftest import assert_bits
from points import angles, each, library_q16, pixels, raw_angles, screen

F, I = ctypes.c_float, ctypes.c_int32

MODEL_CODES = [0, 1, 2, 3, -1]
ROTATIONS = [0, 90, 180, 270, 360, 45, -90]

BASE = dict(pan=20.25, tilt=-15.5, hfov=60.0, size=(1920, 1080))
DEGENERATE = [
    dict(hfov=0.0),
    dict(vfov=0.0),
    dict(hfov=0.0005),                       # half of it in q16 radians rounds to 0
    dict(hfov=359.94),                       # rectilinear tangent rounding to 0 in q16
    dict(hfov=180.0),
    dict(hfov=250.0, vfov=170.0),
    dict(size=(0, 0)),
    dict(size=(0, 1080)),
    dict(size=(1920, 0)),
    dict(size=(-640, 480)),
    dict(size=(1, 1)),
    dict(size=(5000, 3000), hfov=100.0),     # wider than the q16 pixel limit
    dict(tilt=100.0),                        # tilted over
    dict(tilt=-95.0, pan=-179.0),
    dict(pan=400.0, tilt=89.0),
    dict(hfov=-40.0, vfov=-30.0),
]

CAMERAS = (
    [dict(BASE, storage=s, model=m, rotation=r, vfov=v)
     for s, m, r, v in itertools.product(["float", "q16"], MODEL_CODES, ROTATIONS, [None])]
    + [dict(BASE, storage=s, model=m, rotation=90, vfov=40.0)
       for s, m in itertools.product(["float", "q16"], MODEL_CODES)]
    + [dict(BASE, storage=s, model=m, rotation=r, **d)
       for d in DEGENERATE for s in ["float", "q16"] for m in [0, 1, 2] for r in [0, 270]]
)


def camera_id(p):
    parts = [p["storage"], f"m{p['model']}", f"r{p['rotation']}"]
    parts += [f"{k}={p[k]}" for k in ("pan", "tilt", "hfov", "vfov", "size") if p.get(k) != BASE.get(k)]
    return ",".join(str(x) for x in parts)


N = 160


@pytest.fixture(params=CAMERAS, ids=camera_id)
def pair(request, lib):
    params = request.param
    cam = vantro.Camera(**params, any_camera=True)
    with lib.context(**params) as c:
        yield cam, c, params, np.random.default_rng(zlib.crc32(camera_id(params).encode()))


def direction_points(cam, p, rng):
    return angles(rng, N, p["pan"], p["tilt"])


def pixel_points(cam, p, rng):
    return pixels(rng, N, p["size"])


def screen_points(cam, p, rng):
    return screen(rng, N)


def raw_direction_points(cam, p, rng):
    pan, tilt = raw_angles(rng, N)
    # Directions near the camera too, where the pixels land in the picture.
    near = library_q16(angles(rng, N, cam.pan, cam.tilt))
    return np.concatenate([pan, near[0]]), np.concatenate([tilt, near[1]])


# Camera method and its arguments, the C function, the C types of its
# outputs, the dtype of its result when the method returns it too, the points.
CONVERSIONS = {
    "to_pixel": (lambda cam, a, b: cam.to_pixel(a, b), "vantro_to_pixel_f2", [I, I], np.float32,
                 direction_points),
    "to_screen": (lambda cam, a, b: cam.to_screen(a, b), "vantro_ptz_to_screen", [F, F], np.float32,
                  direction_points),
    "from_screen": (lambda cam, a, b: cam.from_screen(a, b), "vantro_screen_to_ptz", [F, F], None,
                    screen_points),
    "to_ptz": (lambda cam, a, b: cam.to_ptz(a, b), "vantro_to_ptz_f", [F, F], None, pixel_points),
    "to_ptz relative": (lambda cam, a, b: cam.to_ptz(a, b, relative=True), "vantro_to_ptz_f_rel", [F, F], None,
                        pixel_points),
    "to_pixel_q16": (lambda cam, a, b: cam.to_pixel_q16(a, b), "vantro_to_pixel_x2", [I, I], np.int32,
                     raw_direction_points),
    "to_ptz_q16": (lambda cam, a, b: cam.to_ptz_q16(a, b), "vantro_to_ptz_x", [I, I], None, pixel_points),
    "to_ptz_q16 relative": (lambda cam, a, b: cam.to_ptz_q16(a, b, relative=True), "vantro_to_ptz_x_rel",
                            [I, I], None, pixel_points),
    "panorama_to_ptz": (lambda cam, a, b: cam.panorama_to_ptz(a, b), "vantro_panorama_spherical_to_remote_ptz",
                        [F, F], None, pixel_points),
}


@pytest.mark.parametrize("conversion", CONVERSIONS)
def test_conversion(pair, lib, conversion):
    cam, c, p, rng = pair
    method, c_name, outs, result, points = CONVERSIONS[conversion]
    a, b = points(cam, p, rng)
    expected = each(getattr(lib, c_name), outs, [a, b], result, lead=(c.ptr,))
    got = method(cam, a, b)
    assert len(got) == len(expected)
    for k, (g, e) in enumerate(zip(got, expected)):
        assert_bits(g, e, f"{conversion} output {k}")


def test_dewarp_reaches_the_relative_q16_inverse(pair, lib):
    cam, c, p, rng = pair
    cam.dewarp = True
    lib.vantro_set_dewarp_status(c.ptr, 1)
    x, y = pixels(rng, N, p["size"])
    for g, e in zip(cam.to_ptz_q16(x, y, relative=True), each(lib.vantro_to_ptz_x_rel, [I, I], [x, y],
                                                                 lead=(c.ptr,))):
        assert_bits(g, e)


def test_setters_after_creation_reach_the_conversions(lib):
    """Changing a Camera after creation gives the results of a C context set
    up that way from the start."""
    rng = np.random.default_rng(7)
    pan, tilt = angles(rng, N, 30, 10)
    for storage in ("float", "q16"):
        cam = vantro.Camera(storage=storage)
        cam.pan, cam.tilt = 30.5, 10.25
        cam.hfov, cam.vfov = 48.0, 30.0
        cam.size, cam.rotation, cam.model = (1280, 720), 270, "orthographic"
        with lib.context(storage, 30.5, 10.25, 48.0, 30.0, (1280, 720), 270, 0) as c:
            expected = each(lib.vantro_to_pixel_f2, [I, I], [pan, tilt], np.float32, lead=(c.ptr,))
        for got, want in zip(cam.to_pixel(pan, tilt), expected):
            assert_bits(got, want)
