"""The context-free functions and the q16 conversions against the library's
single-point functions, bit for bit."""
import ctypes

import numpy as np
import pytest

import vantro
from conftest import assert_bits
from points import (SPECIAL_ANGLES, SPECIAL_RAW, angles, each, each_inputs_first, library_q16, pixels, raw_angles,
                    screen)

F, I = ctypes.c_float, ctypes.c_int32
N = 3000


@pytest.fixture
def rng():
    return np.random.default_rng(19)


def floats(rng, n, lo, hi):
    k = len(SPECIAL_ANGLES)
    return np.concatenate([SPECIAL_ANGLES, rng.uniform(lo, hi, n - k)]).astype(np.float32)


def raws(rng, n, lo, hi):
    k = len(SPECIAL_RAW)
    return np.concatenate([SPECIAL_RAW, rng.integers(lo, hi, n - k)]).astype(np.int32)


def scalar_returns(fn, *ins, dtype):
    return np.array([fn(*(v[i].item() for v in ins)) for i in range(len(ins[0]))], dtype)


def test_pan_delta_and_wrap(lib, rng):
    a, b = floats(rng, N, -800, 800), floats(rng, N, -400, 400)[::-1].copy()
    assert_bits(vantro.pan_delta(a, b), scalar_returns(lib.vantro_get_pan_delta, a, b, dtype=np.float32))
    assert_bits(vantro.wrap_pan(a), scalar_returns(lib.vantro_wrap_pan, a, dtype=np.float32))
    x, y = raws(rng, N, -(800 << 16), 800 << 16), raws(rng, N, -(400 << 16), 400 << 16)[::-1].copy()
    assert_bits(vantro.pan_delta_q16(x, y), scalar_returns(lib.vantro_get_pan_delta_x, x, y, dtype=np.int32))


def test_great_circle(lib, rng):
    p1, t1 = angles(rng, N)
    p2, t2 = angles(rng, N, 10, -10, spread=5)
    assert_bits(vantro.great_circle(p1, t1, p2, t2),
                scalar_returns(lib.vantro_get_great_circle, p1, t1, p2, t2, dtype=np.float32))
    q1, r1 = raw_angles(rng, N)
    q2, r2 = raw_angles(rng, N)
    assert_bits(vantro.great_circle_q16(q1, r1, q2, r2),
                scalar_returns(lib.vantro_get_great_circle_x, q1, r1, q2, r2, dtype=np.int32))


def test_zoom(lib, rng):
    f, f0 = floats(rng, N, -10, 200), floats(rng, N, 0, 120)[::-1].copy()
    assert_bits(vantro.zoom_magnification(f, f0),
                scalar_returns(lib.vantro_get_zoom_magnification_f, f, f0, dtype=np.float32))
    x, x0 = raws(rng, N, 0, 200 << 16), raws(rng, N, 0, 120 << 16)[::-1].copy()
    assert_bits(vantro.zoom_magnification_q16(x, x0),
                scalar_returns(lib.vantro_get_zoom_magnification, x, x0, dtype=np.int32))

    m, k = floats(rng, N, 0, 40), floats(rng, N, 0, 3)[::-1].copy()
    h, v = each_inputs_first(lib.vantro_get_zoom_fov, [F, F], [m, f0, k])
    got = vantro.zoom_fov(m, f0, k)
    assert_bits(got[0], h, "hfov")
    assert_bits(got[1], v, "vfov")
    mx, kx = raws(rng, N, 0, 40 << 16), raws(rng, N, 0, 3 << 16)[::-1].copy()
    h, v = each_inputs_first(lib.vantro_get_zoom_fov_x, [I, I], [mx, x0, kx])
    got = vantro.zoom_fov_q16(mx, x0, kx)
    assert_bits(got[0], h, "hfov")
    assert_bits(got[1], v, "vfov")


def test_vectors(lib, rng):
    pan, tilt = angles(rng, N)
    expected = each(lib.vantro_ptz_to_cartesian_f, [F, F, F], [pan, tilt])
    got = vantro.to_vector(pan, tilt)
    for g, e, what in zip(got, expected, "xyz"):
        assert_bits(g, e, what)

    x, y, z = (floats(rng, N, -2, 2) for _ in range(3))
    x[:5] = y[:5] = z[:5] = 0.0          # zero vectors: no direction
    x[5], y[5], z[5] = np.nan, 1, 1
    p, t, rc = each(lib.vantro_cartesian_to_ptz_f, [F, F], [x, y, z], np.int32)
    gp, gt, ok = vantro.from_vector(x, y, z)
    assert ok.dtype == np.bool_
    assert np.array_equal(ok, rc == 0)
    assert not ok[:6].any() and ok.sum() > N // 2
    assert_bits(gp[ok], p[ok], "pan")
    assert_bits(gt[ok], t[ok], "tilt")
    assert np.isnan(gp[~ok]).all() and np.isnan(gt[~ok]).all()


def test_screen_and_pixels(lib, rng):
    size = (np.array([1920, 1, 0, -7, 4000])[rng.integers(0, 5, N)].astype(np.int32),
            np.array([1080, 3, 0, 9, 2000])[rng.integers(0, 5, N)].astype(np.int32))
    x, y = pixels(rng, N, (1920, 1080))
    expected = each_inputs_first(lib.vantro_pixels_to_screen, [F, F], [*size, x, y])
    for g, e in zip(vantro.pixels_to_screen(*size, x, y), expected):
        assert_bits(g, e)
    sx, sy = screen(rng, N)
    sx[:3] = [1e30, -1e30, -np.inf]
    expected = each_inputs_first(lib.vantro_screen_to_pixels, [I, I], [*size, sx, sy])
    for g, e in zip(vantro.screen_to_pixels(*size, sx, sy), expected):
        assert_bits(g, e)


def test_q16_conversions_are_the_library_rounding(lib, rng):
    """from_degrees and to_degrees give what the q16 accessors of a context
    store and give: a q16 context's float setter, its raw getter, and back."""
    d = np.concatenate([floats(rng, N, -40000, 40000), floats(rng, N, -400, 400),
                        (np.arange(-50, 50) + 0.5) / 65536,           # halves: away from zero
                        np.array([2.0**-17, -2.0**-17, 1.5 / 65536, 0.4 / 65536])]).astype(np.float32)
    d = d[np.isfinite(d)]
    c = lib.vantro_context_create()
    try:
        raw, back = np.empty(d.size, np.int32), np.empty(d.size, np.float32)
        cell, fcell = ctypes.c_int32(), ctypes.c_float()
        for i, v in enumerate(d):
            lib.vantro_set_horiz_fov_f(c, float(v))
            lib.vantro_get_horiz_fov_x(c, ctypes.byref(cell))
            raw[i] = cell.value
            lib.vantro_get_horiz_fov_f(c, ctypes.byref(fcell))
            back[i] = fcell.value
    finally:
        lib.vantro_context_delete(c)
    inside = (d >= -32768) & (d < 32768)
    assert 0 < inside.sum() < d.size
    assert_bits(vantro.q16.from_degrees(d[inside]), raw[inside])
    assert_bits(library_q16(d), raw)                 # the kernel beneath, saturating where from_degrees refuses
    assert_bits(vantro.q16.to_degrees(raw), back)
    assert vantro.q16.from_degrees(2.0**-17) == 1 and vantro.q16.from_degrees(-2.0**-17) == -1
    assert vantro.q16.from_degrees(10.5) == 688128 and vantro.q16.to_degrees(-1327104) == -20.25


BELOW_32768 = np.nextafter(np.float32(32768), np.float32(0))
BELOW_MINUS_32768 = np.nextafter(np.float32(-32768), np.float32(-np.inf))


@pytest.mark.parametrize("degrees, raw", [
    (-32768.0, -(2**31)),
    (BELOW_32768, 2147483520),                       # the largest float32 below 32768
    ([-32768.0, 0.0, BELOW_32768], [-(2**31), 0, 2147483520]),
])
def test_from_degrees_takes_the_whole_q16_range(degrees, raw):
    assert_bits(vantro.q16.from_degrees(degrees), np.array(raw, np.int32))


@pytest.mark.parametrize("degrees, message", [
    (np.nan, "degrees: nan is not a number"),
    (np.inf, "degrees: inf is outside the q16 range"),
    (-np.inf, "outside the q16 range"),
    (32768.0, "degrees: 32768.0 is outside the q16 range"),
    (32767.99999, "degrees: 32768.0 is outside"),     # rounds to 32768 as float32
    (BELOW_MINUS_32768, "outside the q16 range"),
    (1e6, "outside the q16 range"),
    ([0.0, np.nan, 2e6], "degrees: 2 of 3 values are NaN or outside the q16 range .*, the first nan"),
])
def test_from_degrees_refuses_what_q16_cannot_hold(degrees, message):
    with pytest.raises(ValueError, match=message):
        vantro.q16.from_degrees(degrees)
