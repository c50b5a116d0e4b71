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


def run(kernel, lead, inputs, outputs, out=None):
    """Converts the inputs, broadcasts them to one shape as C-contiguous arrays
    (no copy for a contiguous array of the right dtype and the full shape),
    takes the outputs from out or allocates them, and calls kernel(*lead,
    *inputs, *outputs). Returns (kernel result, outputs, scalar), scalar
    being true when every input was a scalar and no out was given.

    inputs: (value, kind, name) with kind "f" (float32) or "i" (int32);
    outputs: numpy dtypes; out: see outputs_given."""
    arrays = [KINDS[kind](value, name) for value, kind, name in inputs]
    given = outputs_given(out, outputs)
    scalar = out is None and all(a.ndim == 0 for a in arrays)
    try:
        shape = np.broadcast_shapes(*(a.shape for a in arrays))
    except ValueError:
        shapes = ", ".join(f"{name} {a.shape}" for a, (_, _, name) in zip(arrays, inputs))
        raise ValueError(f"the arguments do not broadcast to one shape: {shapes}") from None
    # As in numpy, the arguments broadcast to the shape of the arrays given,
    # which is one shape.
    arguments = shape
    for k, o in enumerate(given):
        if o is None:
            continue
        try:
            fits = np.broadcast_shapes(arguments, o.shape) == o.shape
        except ValueError:
            fits = False
        name = "out" if len(given) == 1 else f"out[{k}]"
        if not fits:
            raise ValueError(f"{name}: an array of shape {o.shape} does not take the results of arguments "
                             f"of shape {arguments}")
        if shape != arguments and o.shape != shape:
            raise ValueError(f"{name}: shape {o.shape} differs from the other out arrays' {shape}")
        shape = o.shape
    ready = []
    for a in arrays:
        if a.shape != shape or not a.flags.c_contiguous:
            a = np.ascontiguousarray(np.broadcast_to(a, shape))
        elif any(o is not None and np.may_share_memory(a, o) for o in given):
            # The library may write an output element before it reads every
            # input of that element; the input is read from a copy.
            a = a.copy()
        ready.append(a)
    outs = [np.empty(shape, dtype) if o is None else o for o, dtype in zip(given, outputs)]
    status = kernel(*lead, *ready, *outs)
    return status, outs, scalar


def outputs_given(out, outputs):
    """The output arrays a caller gave, one per output (None: allocate it),
    from out as numpy's functions take it: None, an array (for a function of
    one result), or a tuple of an array or None per result. Each array must
    be a numpy array of the result's dtype (TypeError otherwise), C-contiguous
    and writeable, and no two may share memory (ValueError otherwise); its
    shape is checked against the arguments' by run."""
    if out is None:
        return [None] * len(outputs)
    if isinstance(out, tuple):
        if len(out) != len(outputs):
            raise ValueError(f"out: expected a tuple of {len(outputs)} arrays (or None), one per result, "
                             f"got {len(out)}")
        given = list(out)
    elif len(outputs) == 1:
        given = [out]
    else:
        raise TypeError(f"out: expected a tuple of {len(outputs)} arrays (or None), one per result, "
                        f"got {type(out).__name__}")
    for k, (o, dtype) in enumerate(zip(given, outputs)):
        name = "out" if len(outputs) == 1 else f"out[{k}]"
        if o is None:
            continue
        if not isinstance(o, np.ndarray):
            raise TypeError(f"{name}: expected a numpy array of {np.dtype(dtype)}, got {type(o).__name__}")
        if o.dtype != dtype:
            raise TypeError(f"{name}: expected an array of {np.dtype(dtype)}, got an array of {o.dtype} "
                            "(results are written as they are, not cast)")
        if not o.flags.c_contiguous:
            raise ValueError(f"{name}: expected a C-contiguous array (the results are written in place)")
        if not o.flags.writeable:
            raise ValueError(f"{name}: the array is read-only")
        for j in range(k):
            if given[j] is not None and np.may_share_memory(o, given[j]):
                raise ValueError(f"out[{j}] and out[{k}] share memory; give each result its own array")
    return given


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
