"""out=: every array function writes its results into the arrays given, as
numpy's functions do, and hands back those very arrays; what it cannot write
into without a copy or a cast is refused, and nothing is called then."""
import inspect
import os
import tracemalloc

import numpy as np
import pytest

import vantro
from vantro import q16

from conftest import bits

SHAPE = (2, 3)
PAN = np.array([[-170.0, -30.5, 0.0], [12.25, 45.0, 179.5]], np.float32)
TILT = np.array([[-60.0, -5.0, 0.0], [10.0, 30.0, 80.0]], np.float32)
X = np.array([[0, 480, 960], [1000, 1500, 1919]], np.int32)
Y = np.array([[0, 270, 540], [600, 800, 1079]], np.int32)
RAW = (PAN * 65536).astype(np.int32)
RAW_TILT = (TILT * 65536).astype(np.int32)
WIDTHS = np.full(SHAPE, 1920, np.int32)
HEIGHTS = np.full(SHAPE, 1080, np.int32)
SCREEN = np.array([[-1.0, -0.5, 0.0], [0.25, 0.5, 1.0]], np.float32)


def camera(**kw):
    return vantro.Camera(pan=10, tilt=-20, hfov=60, **kw)


def overview():
    return vantro.Overview(vantro.Camera())


# name: (function, arguments, keywords); every function with out= is listed
# (see test_every_array_function_is_listed).
FUNCTIONS = {
    "Camera.to_pixel": (lambda: camera().to_pixel, (PAN, TILT), {}),
    "Camera.to_screen": (lambda: camera().to_screen, (PAN, TILT), {}),
    "Camera.from_screen": (lambda: camera().from_screen, (SCREEN, SCREEN.T.reshape(SHAPE)), {}),
    "Camera.to_ptz": (lambda: camera().to_ptz, (X, Y), {"relative": True}),
    "Camera.panorama_to_ptz": (lambda: camera().panorama_to_ptz, (X, Y), {}),
    "Camera.to_pixel_q16": (lambda: camera(storage="q16").to_pixel_q16, (RAW, RAW_TILT), {}),
    "Camera.to_ptz_q16": (lambda: camera(storage="q16").to_ptz_q16, (X, Y), {}),
    "Camera.misalignment_offset": (lambda: camera().misalignment_offset, (PAN, TILT), {}),
    "Camera.misalignment_offset_q16": (lambda: camera().misalignment_offset_q16, (RAW, RAW_TILT), {}),
    "Camera.compensate": (lambda: camera().compensate, (PAN, PAN, TILT), {"undo": True}),
    "Camera.compensate_q16": (lambda: camera().compensate_q16, (RAW, RAW, RAW_TILT), {}),
    "Camera.to_remote_ptz": (lambda: camera().to_remote_ptz, (X, Y), {}),
    "Camera.to_remote_zoom": (lambda: camera().to_remote_zoom, (X, Y, np.int32(64)), {}),
    "Camera.remote_to_pixel": (lambda: camera().remote_to_pixel, (RAW, RAW_TILT, 1), {}),
    "Overview.to_ptz": (lambda: overview().to_ptz, (X, Y), {}),
    "Overview.to_pixel": (lambda: overview().to_pixel, (PAN, TILT), {}),
    "pixels_to_screen": (lambda: vantro.pixels_to_screen, (WIDTHS, HEIGHTS, X, Y), {}),
    "screen_to_pixels": (lambda: vantro.screen_to_pixels, (WIDTHS, HEIGHTS, SCREEN, SCREEN), {}),
    "pan_delta": (lambda: vantro.pan_delta, (PAN, TILT), {}),
    "pan_delta_q16": (lambda: vantro.pan_delta_q16, (RAW, RAW_TILT), {}),
    "wrap_pan": (lambda: vantro.wrap_pan, (PAN * 3,), {}),
    "great_circle": (lambda: vantro.great_circle, (PAN, TILT, TILT, PAN), {}),
    "great_circle_q16": (lambda: vantro.great_circle_q16, (RAW, RAW_TILT, RAW_TILT, RAW), {}),
    "zoom_magnification": (lambda: vantro.zoom_magnification, (TILT + 90, np.float32(60)), {}),
    "zoom_magnification_q16": (lambda: vantro.zoom_magnification_q16, (RAW_TILT + (90 << 16), RAW), {}),
    "zoom_fov": (lambda: vantro.zoom_fov, (SCREEN + 2, np.float32(60), np.float32(16 / 9)), {}),
    "zoom_fov_q16": (lambda: vantro.zoom_fov_q16, (RAW, RAW_TILT, np.int32(65536)), {}),
    "to_vector": (lambda: vantro.to_vector, (PAN, TILT), {}),
    "from_vector": (lambda: vantro.from_vector, (SCREEN, SCREEN.T.reshape(SHAPE), SCREEN * 0), {}),
    "q16.from_degrees": (lambda: q16.from_degrees, (PAN,), {}),
    "q16.to_degrees": (lambda: q16.to_degrees, (RAW,), {}),
}


@pytest.fixture
def remote(root):
    """Channel 1 available, for remote_to_pixel."""
    os.makedirs(root["config_dir"], exist_ok=True)
    vantro.set_remote_center(1, 5.0, -10.0)
    return root


def results(value):
    return value if isinstance(value, tuple) else (value,)


def same(a, b):
    """Equal bit for bit (NaNs included)."""
    return np.array_equal(bits(a), bits(b)) if a.dtype.itemsize == 4 else np.array_equal(a, b)


def outs_like(expected):
    return tuple(np.empty_like(e) for e in expected)


def given(outs):
    return outs if len(outs) > 1 else outs[0]


def test_every_array_function_is_listed():
    found = set()
    for owner, prefix in ((vantro, ""), (vantro.Camera, "Camera."), (vantro.Overview, "Overview."),
                          (q16, "q16.")):
        for name, fn in vars(owner).items():
            if callable(fn) and not name.startswith("_") and "out" in inspect.signature(fn).parameters:
                found.add(prefix + name)
                assert inspect.signature(fn).parameters["out"].kind is inspect.Parameter.KEYWORD_ONLY, name
    assert found == set(FUNCTIONS)


@pytest.mark.parametrize("name", FUNCTIONS)
def test_out_receives_the_results(remote, name):
    make, args, kw = FUNCTIONS[name]
    fn = make()
    expected = results(fn(*args, **kw))
    outs = tuple(np.full_like(e, 7) for e in expected)
    returned = results(fn(*args, **kw, out=given(outs)))
    assert len(returned) == len(outs)
    for r, o, e in zip(returned, outs, expected):
        assert r is o
        assert same(o, e), name
    if len(outs) > 1:
        # None in the tuple: that result is allocated, the others written.
        partial = (None,) + tuple(np.empty_like(e) for e in expected[1:])
        returned = fn(*args, **kw, out=partial)
        assert all(r is o for r, o in zip(returned[1:], partial[1:]))
        for r, e in zip(returned, expected):
            assert same(r, e), name


@pytest.mark.parametrize("name", FUNCTIONS)
def test_out_refuses_what_it_cannot_write_into(remote, name):
    make, args, kw = FUNCTIONS[name]
    fn = make()
    expected = results(fn(*args, **kw))
    k = len(expected) - 1
    label = "out" if len(expected) == 1 else f"out\\[{k}\\]"

    def with_last(replacement):
        outs = outs_like(expected)[:-1] + (replacement,)
        return given(outs)

    good = expected[k]
    other = np.float32 if good.dtype != np.float32 else np.int32
    read_only = np.empty_like(good)
    read_only.flags.writeable = False
    cases = [
        (with_last(np.empty(good.shape, other)), TypeError, f"{label}: expected an array of {good.dtype}"),
        (with_last(good.tolist()), TypeError, f"{label}: expected a numpy array"),
        (with_last(np.empty((3, 2), good.dtype)), ValueError, f"{label}: an array of shape \\(3, 2\\)"),
        (with_last(np.empty((3,), good.dtype)), ValueError, f"{label}: an array of shape \\(3,\\)"),
        (with_last(np.empty((2, 6), good.dtype)[:, ::2]), ValueError, f"{label}: expected a C-contiguous"),
        (with_last(np.empty(SHAPE, good.dtype).T.copy().T), ValueError, f"{label}: expected a C-contiguous"),
        (with_last(read_only), ValueError, f"{label}: the array is read-only"),
        (outs_like(expected) + (np.empty_like(good),), ValueError, f"expected a tuple of {len(expected)}"),
    ]
    if good.itemsize > 1:
        swapped = np.empty(good.shape, good.dtype.newbyteorder())
        cases.append((with_last(swapped), TypeError, f"{label}: expected an array of {good.dtype}, got"))
    if len(expected) > 1:
        first = outs_like(expected)[0]
        if first.itemsize == good.itemsize:
            cases.append(((first,) + outs_like(expected)[1:-1] + (first.view(good.dtype),), ValueError,
                          f"out\\[0\\] and out\\[{k}\\] share memory"))
        cases.append((np.empty_like(good), TypeError, f"out: expected a tuple of {len(expected)}"))
    for out, error, message in cases:
        with pytest.raises(error, match=message):
            fn(*args, **kw, out=out)
            pytest.fail(f"{name}: out={out!r} was taken")


def test_arguments_broadcast_to_the_shape_of_out():
    out = np.empty((4, 3), np.float32)
    assert vantro.pan_delta(np.float32(10), np.array([0, 90, 200], np.float32), out=out) is out
    assert np.array_equal(bits(out), bits(np.broadcast_to(vantro.pan_delta(10, [0, 90, 200]), (4, 3))))
    # Scalar arguments give the 0-d array given, as numpy's do.
    zero_d = np.empty((), np.float32)
    assert vantro.wrap_pan(540.0, out=zero_d) is zero_d and zero_d[()] == np.float32(180)
    with pytest.raises(ValueError, match=r"out: an array of shape \(3,\) does not take the results of arguments "
                                         r"of shape \(4, 3\)"):
        vantro.pan_delta(np.zeros((4, 3)), 0, out=np.empty(3, np.float32))
    with pytest.raises(ValueError, match=r"out\[1\]: shape \(3,\) differs from the other out arrays' \(4, 3\)"):
        vantro.to_vector(0, 0, out=(np.empty((4, 3), np.float32), np.empty(3, np.float32), None))


def test_an_out_that_is_an_input_gives_the_results_of_separate_arrays():
    cam = camera()
    pan, tilt = PAN.copy(), TILT.copy()
    x, y, off = cam.to_screen(PAN, TILT)
    sx, sy, _ = cam.to_screen(pan, tilt, out=(tilt, pan, np.empty_like(pan)))
    assert sx is tilt and sy is pan
    assert np.array_equal(bits(tilt), bits(x)) and np.array_equal(bits(pan), bits(y))
    angles = PAN * 3
    wrapped = vantro.wrap_pan(angles)
    assert vantro.wrap_pan(angles, out=angles) is angles
    assert np.array_equal(bits(angles), bits(wrapped))
    # Each result one element ahead of its argument: written before it is read
    # unless the argument is read from a copy.
    line = np.arange(-400, 400, 50, dtype=np.float32)
    expected = vantro.wrap_pan(line[:-1])
    vantro.wrap_pan(line[:-1], out=line[1:])
    assert np.array_equal(bits(line[1:]), bits(expected))


def test_out_allocates_no_result():
    n = 1 << 20
    cam = camera()
    pan = np.linspace(-50, 50, n, dtype=np.float32)
    tilt = np.linspace(-30, 30, n, dtype=np.float32)
    outs = (np.empty(n, np.int32), np.empty(n, np.int32), np.empty(n, np.float32))
    cam.to_pixel(pan, tilt, out=outs)        # warm: nothing first-time in the measurement
    tracemalloc.start()
    try:
        cam.to_pixel(pan, tilt, out=outs)
        _, peak = tracemalloc.get_traced_memory()
    finally:
        tracemalloc.stop()
    # One result array would be 4 MiB; what remains is Python's bookkeeping.
    assert peak < 64 * 1024, peak
