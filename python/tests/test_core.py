"""The binding's own checks, called directly: vantro._core hands the library
a buffer only when it has the dtype, the C-contiguous layout and the length
the library is about to read or write. The package's functions never give
it anything else, so only a direct call shows that the checks are there."""
import numpy as np
import pytest

import vantro
from vantro import _core

DTYPES = {"f": np.float32, "i": np.int32, "b": np.bool_}
N = 5


def camera():
    return vantro.Camera(hfov=60)._ctx


def overview(method, *lead):
    cam = vantro.Camera()
    return (getattr(vantro.Overview(cam)._ovra, method), cam._ctx, *lead)


# kernel name: (the kernel and the arguments before the arrays, input dtypes, output dtypes)
KERNELS = {
    "q16_from_float": (lambda: (_core.q16_from_float,), "f", "i"),
    "q16_to_float": (lambda: (_core.q16_to_float,), "i", "f"),
    "pixels_to_screen": (lambda: (_core.pixels_to_screen,), "iiii", "ff"),
    "screen_to_pixels": (lambda: (_core.screen_to_pixels,), "iiff", "ii"),
    "pan_delta_f": (lambda: (_core.pan_delta_f,), "ff", "f"),
    "pan_delta_x": (lambda: (_core.pan_delta_x,), "ii", "i"),
    "wrap_pan": (lambda: (_core.wrap_pan,), "f", "f"),
    "great_circle_f": (lambda: (_core.great_circle_f,), "ffff", "f"),
    "great_circle_x": (lambda: (_core.great_circle_x,), "iiii", "i"),
    "zoom_magnification_f": (lambda: (_core.zoom_magnification_f,), "ff", "f"),
    "zoom_magnification_x": (lambda: (_core.zoom_magnification_x,), "ii", "i"),
    "zoom_fov_f": (lambda: (_core.zoom_fov_f,), "fff", "ff"),
    "zoom_fov_x": (lambda: (_core.zoom_fov_x,), "iii", "ii"),
    "ptz_to_cartesian": (lambda: (_core.ptz_to_cartesian,), "ff", "fff"),
    "cartesian_to_ptz": (lambda: (_core.cartesian_to_ptz,), "fff", "ffb"),
    "get_misalignment_offset_f": (lambda: (camera().get_misalignment_offset_f,), "ff", "ff"),
    "get_misalignment_offset_x": (lambda: (camera().get_misalignment_offset_x,), "ii", "ii"),
    "compensate_f": (lambda: (camera().compensate_f, 1), "fff", "ff"),
    "compensate_x": (lambda: (camera().compensate_x, 0), "iii", "ii"),
    "ptz_to_screen": (lambda: (camera().ptz_to_screen,), "ff", "fff"),
    "to_pixel_f2": (lambda: (camera().to_pixel_f2,), "ff", "iif"),
    "screen_to_ptz": (lambda: (camera().screen_to_ptz,), "ff", "ff"),
    "to_ptz_f": (lambda: (camera().to_ptz_f, True), "ii", "ff"),
    "to_pixel_x2": (lambda: (camera().to_pixel_x2,), "ii", "iii"),
    "to_ptz_x": (lambda: (camera().to_ptz_x, False), "ii", "ii"),
    "panorama_to_ptz": (lambda: (camera().panorama_to_ptz,), "ii", "ff"),
    "to_remote_ptz": (lambda: (camera().to_remote_ptz,), "ii", "ii"),
    "to_remote_zoom": (lambda: (camera().to_remote_zoom,), "iii", "i"),
    "remote_to_pixel": (lambda: (camera().remote_to_pixel, 3), "ii", "iib"),
    "Ovra.to_ptz": (lambda: overview("to_ptz", False), "ii", "ff"),
    "Ovra.to_pixel": (lambda: overview("to_pixel"), "ff", "ii"),
}


def arrays(ins, outs, n=N):
    return [np.zeros(n, DTYPES[k]) for k in ins] + [np.empty(n, DTYPES[k]) for k in outs]


def strided(a):
    """The same values every second element of a buffer twice as long: not
    C-contiguous."""
    base = np.zeros(2 * a.size, a.dtype)
    view = base[::2]
    view[...] = a
    assert not view.flags.c_contiguous
    return view


def bad_arguments(ins, outs):
    """(what, position, replacement, error, message) for each argument."""
    kinds = ins + outs
    for k, kind in enumerate(kinds):
        good = arrays(ins, outs)[k]
        name = "output" if k >= len(ins) else "input"
        # The message names the array by its place among the inputs or outputs.
        label = f"{name} {k - len(ins) if k >= len(ins) else k}: "
        other = np.int32 if kind != "i" else np.float32
        yield f"{name} {k} strided", k, strided(good), TypeError, label + "expected a C-contiguous array of"
        # The first input gives the length, so the next array is the one refused.
        length = label + f"expected {N} elements" if k else "(input 1|output 0): expected [0-9]+ elements"
        yield f"{name} {k} longer", k, np.zeros(N + 1, good.dtype), ValueError, length
        yield f"{name} {k} shorter", k, np.zeros(N - 1, good.dtype), ValueError, length
        yield (f"{name} {k} of another dtype", k, np.zeros(N, other), TypeError,
               label + "expected a C-contiguous array of")
        if k >= len(ins):
            ro = np.empty(N, good.dtype)
            ro.flags.writeable = False
            yield f"output {k} read-only", k, ro, ValueError, label + "output array is read-only"


@pytest.mark.parametrize("kernel", KERNELS)
def test_core_checks_every_buffer(root, kernel):
    make, ins, outs = KERNELS[kernel]
    lead = make()
    fn, lead = lead[0], lead[1:]
    fn(*lead, *arrays(ins, outs))                       # the right buffers are taken
    for what, k, replacement, error, message in bad_arguments(ins, outs):
        args = arrays(ins, outs)
        args[k] = replacement
        with pytest.raises(error, match=message):
            fn(*lead, *args)
            pytest.fail(f"{kernel}: {what} was taken")

