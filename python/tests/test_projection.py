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
from points import angles, each, pixels, raw_angles, screen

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
    cam = vantro.Camera(**params)
    with lib.context(**params) as c:
        yield cam, c, params, np.random.default_rng(zlib.crc32(camera_id(params).encode()))


def test_to_pixel(pair, lib):
    cam, c, p, rng = pair
    pan, tilt = angles(rng, N, p["pan"], p["tilt"])
    expected = each(lib.vantro_to_pixel_f2, [I, I], [pan, tilt], np.float32, lead=(c.ptr,))
    for got, want, what in zip(cam.to_pixel(pan, tilt), expected, ("x", "y", "off_axis")):
        assert_bits(got, want, what)


def test_to_screen(pair, lib):
    cam, c, p, rng = pair
    pan, tilt = angles(rng, N, p["pan"], p["tilt"])
    expected = each(lib.vantro_ptz_to_screen, [F, F], [pan, tilt], np.float32, lead=(c.ptr,))
    for got, want, what in zip(cam.to_screen(pan, tilt), expected, ("sx", "sy", "off_axis")):
        assert_bits(got, want, what)


def test_from_screen(pair, lib):
    cam, c, _, rng = pair
    sx, sy = screen(rng, N)
    expected = each(lib.vantro_screen_to_ptz, [F, F], [sx, sy], lead=(c.ptr,))
    for got, want, what in zip(cam.from_screen(sx, sy), expected, ("pan", "tilt")):
        assert_bits(got, want, what)


@pytest.mark.parametrize("relative", [False, True])
def test_to_ptz(pair, lib, relative):
    cam, c, p, rng = pair
    x, y = pixels(rng, N, p["size"])
    fn = lib.vantro_to_ptz_f_rel if relative else lib.vantro_to_ptz_f
    expected = each(fn, [F, F], [x, y], lead=(c.ptr,))
    for got, want, what in zip(cam.to_ptz(x, y, relative=relative), expected, ("pan", "tilt")):
        assert_bits(got, want, what)


def test_to_pixel_q16(pair, lib):
    cam, c, _, rng = pair
    pan, tilt = raw_angles(rng, N)
    # Directions near the camera too, where the pixels land in the picture.
    near = vantro.q16.from_degrees(angles(rng, N, cam.pan, cam.tilt))
    pan, tilt = np.concatenate([pan, near[0]]), np.concatenate([tilt, near[1]])
    expected = each(lib.vantro_to_pixel_x2, [I, I], [pan, tilt], np.int32, lead=(c.ptr,))
    for got, want, what in zip(cam.to_pixel_q16(pan, tilt), expected, ("x", "y", "off_axis")):
        assert_bits(got, want, what)


@pytest.mark.parametrize("relative, dewarp", [(False, False), (True, False), (True, True)])
def test_to_ptz_q16(pair, lib, relative, dewarp):
    cam, c, p, rng = pair
    cam.dewarp = dewarp
    lib.vantro_set_dewarp_status(c.ptr, int(dewarp))
    x, y = pixels(rng, N, p["size"])
    fn = lib.vantro_to_ptz_x_rel if relative else lib.vantro_to_ptz_x
    expected = each(fn, [I, I], [x, y], lead=(c.ptr,))
    for got, want, what in zip(cam.to_ptz_q16(x, y, relative=relative), expected, ("pan", "tilt")):
        assert_bits(got, want, what)


def test_panorama_to_ptz(pair, lib):
    cam, c, p, rng = pair
    x, y = pixels(rng, N, p["size"])
    expected = each(lib.vantro_panorama_spherical_to_remote_ptz, [F, F], [x, y], lead=(c.ptr,))
    for got, want, what in zip(cam.panorama_to_ptz(x, y), expected, ("pan", "tilt")):
        assert_bits(got, want, what)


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
