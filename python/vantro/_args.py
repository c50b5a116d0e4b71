"""Argument handling shared by the vantro functions: dtype rules, broadcasting,
output arrays and scalar results."""
import numbers

import numpy as np

INT32_MIN = -(2**31)
INT32_MAX = 2**31 - 1


def angles(value, name):
    """float32 degrees: float64 (and any other real) input rounded to nearest,
    as a C caller's float argument would be."""
    a = np.asarray(value)
    if a.dtype.kind in "fiu":
        return np.asarray(a, dtype=np.float32)
    raise TypeError(f"{name}: expected real numbers, got {_describe(value, a)}")


def integers(value, name):
    """int32 values (pixels, sizes, raw q16); other integer dtypes are
    accepted when every value fits."""
    a = np.asarray(value)
    if a.dtype.kind not in "iu":
        if a.dtype.kind == "f":
            raise TypeError(f"{name}: expected integers, got {_describe(value, a)} "
                            "(round first, e.g. np.rint(v).astype(np.int32))")
        raise TypeError(f"{name}: expected integers, got {_describe(value, a)}")
    if a.dtype != np.int32:
        if a.ndim == 0:
            low = high = int(a)
        elif a.size:
            low, high = a.min(), a.max()
        else:
            low = high = 0
        if low < INT32_MIN or high > INT32_MAX:
            raise ValueError(f"{name}: values must lie within the 32-bit int range")
        a = a.astype(np.int32)
    return a


def _describe(value, a):
    if a.ndim == 0:
        return f"{type(value).__name__} {value!r}"
    return f"an array of {a.dtype}"


KINDS = {"f": angles, "i": integers}


def run(kernel, lead, inputs, outputs):
    """Converts the inputs, broadcasts them to one shape as C-contiguous arrays
    (no copy for a contiguous array of the right dtype and the full shape),
    allocates the outputs of that shape and calls kernel(*lead, *inputs,
    *outputs). Returns (kernel result, outputs, scalar), scalar being true when
    every input was a scalar.

    inputs: (value, kind, name) with kind "f" (float32) or "i" (int32);
    outputs: numpy dtypes."""
    arrays = [KINDS[kind](value, name) for value, kind, name in inputs]
    scalar = all(a.ndim == 0 for a in arrays)
    try:
        shape = np.broadcast_shapes(*(a.shape for a in arrays))
    except ValueError:
        shapes = ", ".join(f"{name} {a.shape}" for a, (_, _, name) in zip(arrays, inputs))
        raise ValueError(f"the arguments do not broadcast to one shape: {shapes}") from None
    ready = []
    for a in arrays:
        if a.shape != shape or not a.flags.c_contiguous:
            a = np.ascontiguousarray(np.broadcast_to(a, shape))
        ready.append(a)
    outs = [np.empty(shape, dtype) for dtype in outputs]
    status = kernel(*lead, *ready, *outs)
    return status, outs, scalar


def result(outs, scalar):
    """A tuple of arrays, or of numpy scalars when every input was a scalar."""
    if scalar:
        return tuple(o[()] for o in outs)
    return tuple(outs)


def one(outs, scalar):
    return outs[0][()] if scalar else outs[0]


def scalar_float(value, name):
    """One float argument, rounded to float32 (beyond its range: infinite)."""
    if isinstance(value, (bool, np.bool_)) or not isinstance(value, numbers.Real):
        raise TypeError(f"{name}: expected a real number, got {type(value).__name__} {value!r}")
    with np.errstate(over="ignore"):
        return float(np.float32(value))


def scalar_int(value, name):
    """One 32-bit int argument."""
    if isinstance(value, (bool, np.bool_)) or not isinstance(value, numbers.Integral):
        raise TypeError(f"{name}: expected an integer, got {type(value).__name__} {value!r}")
    value = int(value)
    if not INT32_MIN <= value <= INT32_MAX:
        raise ValueError(f"{name}: {value} is outside the 32-bit int range")
    return value


def scalar_uint32(value, name):
    """One unsigned 32-bit count."""
    if isinstance(value, (bool, np.bool_)) or not isinstance(value, numbers.Integral):
        raise TypeError(f"{name}: expected an integer, got {type(value).__name__} {value!r}")
    value = int(value)
    if not 0 <= value <= 2**32 - 1:
        raise ValueError(f"{name}: {value} is not an unsigned 32-bit count")
    return value
