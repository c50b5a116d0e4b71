"""Q16.16 fixed-point degrees, the number form of the library's ``_q16``
functions: a raw int32 holding degrees * 65536 (1.0 is 65536), range
-32768 to 32767.99998.

The conversions are the library's own: from_degrees rounds through float32
as its q16 setters do (the float times 65536, plus or minus one half, both
in float32, then truncated), so above 256 degrees the float's precision
shows; to_degrees is the library's q16-to-float (the raw value as float32
times 2**-16). For the exact value of a raw q16 use raw / 65536 in float64.
"""
import numpy as _np

from . import _core
from ._args import angles as _angles
from ._args import one as _one
from ._args import run as _run

__all__ = ["ONE", "from_degrees", "to_degrees"]

#: 1.0 in q16.
ONE = 65536


def _check_range(degrees, name):
    """ValueError unless every value of degrees (float32, any shape) is a
    number a raw q16 can hold: -32768 <= d < 32768 as float32 (the largest
    float32 below 32768 converts to 2147483520; 32768 would not fit)."""
    a = _np.asarray(degrees, dtype=_np.float32)
    bad = ~((a >= -32768.0) & (a < 32768.0))
    if bad.any():
        v = a[bad].flat[0]
        q16_range = "the q16 range (-32768 to 32767.99998 degrees)"
        if a.ndim == 0:
            what = "is not a number" if _np.isnan(v) else f"is outside {q16_range}"
            raise ValueError(f"{name}: {v} {what}")
        raise ValueError(f"{name}: {int(bad.sum())} of {a.size} values are NaN or outside {q16_range}, "
                         f"the first {v}")


def from_degrees(degrees, *, out=None):
    """Raw q16 (int32) of float degrees, with the library's rounding (float64
    input is first rounded to float32). Scalars give a numpy scalar.

    ValueError for NaN and for degrees outside the q16 range (below -32768,
    or 32768 and above once rounded to float32, infinities included), where
    the library's conversion would saturate or give 0."""
    a = _angles(degrees, "degrees")
    _check_range(a, "degrees")
    _, outs, scalar = _run(_core.q16_from_float, (), [(a, "f", "degrees")], [_np.int32], out=out)
    return _one(outs, scalar)


def to_degrees(raw, *, out=None):
    """float32 degrees of raw q16 (int32) values, as the library converts them."""
    _, outs, scalar = _run(_core.q16_to_float, (), [(raw, "i", "raw")], [_np.float32], out=out)
    return _one(outs, scalar)
