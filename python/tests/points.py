"""Random test points with the special values mixed in, and the C functions
called one point at a time."""
import ctypes

import numpy as np

from vantro import _core

INT32_MIN, INT32_MAX = -(2**31), 2**31 - 1
SPECIAL_ANGLES = [0.0, -0.0, 90.0, -90.0, 180.0, -180.0, 360.0, 1e-7, 1e7, np.nan, np.inf, -np.inf]
SPECIAL_SCREEN = [0.0, 1.0, -1.0, 0.5, -0.999, 2.0, 20.0, np.nan, np.inf]
SPECIAL_RAW = [0, 1, -1, 90 << 16, -(90 << 16), 180 << 16, -(180 << 16), 360 << 16, INT32_MIN, INT32_MAX]


def angles(rng, n, pan=0.0, tilt=0.0, spread=60.0):
    """(pan, tilt) float32: half near the given direction, the rest anywhere,
    the special values first."""
    k = len(SPECIAL_ANGLES)
    p = np.concatenate([SPECIAL_ANGLES, rng.uniform(-200, 200, n // 2),
                        pan + rng.uniform(-spread, spread, n - n // 2 - k)])
    t = np.concatenate([SPECIAL_ANGLES[::-1], rng.uniform(-100, 100, n // 2),
                        tilt + rng.uniform(-spread, spread, n - n // 2 - k)])
    return p.astype(np.float32), t.astype(np.float32)


def screen(rng, n):
    k = len(SPECIAL_SCREEN)
    x = np.concatenate([SPECIAL_SCREEN, rng.uniform(-1.5, 1.5, n - k)])
    y = np.concatenate([SPECIAL_SCREEN[::-1], rng.uniform(-1.5, 1.5, n - k)])
    return x.astype(np.float32), y.astype(np.float32)


def pixels(rng, n, size):
    w, h = (max(abs(v), 1) for v in size)
    sx = [0, w, w // 2, -1, w + 1, 3 * w, INT32_MIN, INT32_MAX]
    sy = [0, h, h // 2, -1, h + 1, -3 * h, INT32_MAX, INT32_MIN]
    x = np.concatenate([sx, rng.integers(-w, 2 * w, n - len(sx), endpoint=True)])
    y = np.concatenate([sy, rng.integers(-h, 2 * h, n - len(sy), endpoint=True)])
    return x.astype(np.int32), y.astype(np.int32)


def raw_angles(rng, n):
    k = len(SPECIAL_RAW)
    p = np.concatenate([SPECIAL_RAW, rng.integers(-(400 << 16), 400 << 16, n - k)])
    t = np.concatenate([SPECIAL_RAW[::-1], rng.integers(-(120 << 16), 120 << 16, n - k)])
    return p.astype(np.int32), t.astype(np.int32)


def library_q16(degrees):
    """The library's float-to-q16 conversion of float32 degrees, NaN and
    values beyond the q16 range included, which q16.from_degrees refuses."""
    degrees = np.ascontiguousarray(degrees, np.float32)
    raw = np.empty(degrees.shape, np.int32)
    _core.q16_from_float(degrees, raw)
    return raw


# --- single points through ctypes --------------------------------------------------
# Each maps the library function over the points one call at a time and
# returns numpy arrays of the C types.

def each(fn, outs, ins, result=None, lead=(), outputs_first=True):
    """Calls fn(*lead, *out pointers, *inputs) per point (outputs_first=False:
    fn(*lead, *inputs, *out pointers)); outs are the ctypes types of the
    outputs, result the numpy dtype of the return value to keep. Outputs are
    set to 0 before each call, as a C caller's variables would be."""
    n = len(ins[0])
    cells = [t() for t in outs]
    arrays = [np.empty(n, np.float32 if t is ctypes.c_float else np.int32) for t in outs]
    ret = np.empty(n, result) if result is not None else None
    for i in range(n):
        for c in cells:
            c.value = 0
        pointers = [ctypes.byref(c) for c in cells]
        values = [v[i].item() for v in ins]
        r = fn(*lead, *pointers, *values) if outputs_first else fn(*lead, *values, *pointers)
        for a, c in zip(arrays, cells):
            a[i] = c.value
        if ret is not None:
            ret[i] = r
    return arrays + ([ret] if ret is not None else [])


def each_inputs_first(fn, outs, ins, result=None, lead=()):
    """each for the functions that take their outputs after the inputs."""
    return each(fn, outs, ins, result, lead, outputs_first=False)
