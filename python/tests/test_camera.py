"""The Camera's state against a C context, and the argument rules every
function shares: dtypes, broadcasting, scalars, errors, copies and the GIL."""
import ctypes
import threading
import time
import tracemalloc

import numpy as np
import pytest

import vantro
from conftest import assert_bits


def c_state(lib, c):
    f1, f2, x1, x2 = ctypes.c_float(), ctypes.c_float(), ctypes.c_int32(), ctypes.c_int32()
    lib.vantro_get_pantilt_f(c, ctypes.byref(f1), ctypes.byref(f2))
    lib.vantro_get_pantilt_x(c, ctypes.byref(x1), ctypes.byref(x2))
    state = {"pan": f1.value, "tilt": f2.value, "pan_q16": x1.value, "tilt_q16": x2.value}
    lib.vantro_get_horiz_fov_f(c, ctypes.byref(f1))
    lib.vantro_get_horiz_fov_x(c, ctypes.byref(x1))
    state.update(hfov=f1.value, hfov_q16=x1.value)
    lib.vantro_get_vert_fov_f(c, ctypes.byref(f1))
    lib.vantro_get_vert_fov_x(c, ctypes.byref(x1))
    state.update(vfov=f1.value, vfov_q16=x1.value)
    return state


def py_state(cam):
    return {k: getattr(cam, k) for k in ("pan", "tilt", "pan_q16", "tilt_q16", "hfov", "hfov_q16", "vfov",
                                         "vfov_q16")}


@pytest.mark.parametrize("storage", ["float", "q16"])
def test_angles_are_the_accessors(lib, storage):
    rng = np.random.default_rng(3)
    for _ in range(200):
        pan, tilt, hfov = (float(v) for v in rng.uniform(-400, 400, 3).astype(np.float32))
        vfov = None if rng.random() < 0.5 else float(np.float32(rng.uniform(0, 200)))
        size = tuple(int(v) for v in rng.integers(1, 4000, 2))
        cam = vantro.Camera(pan=pan, tilt=tilt, hfov=hfov, vfov=vfov, size=size, storage=storage, any_camera=True)
        with lib.context(storage, pan, tilt, hfov, vfov, size) as c:
            want = c_state(lib, c.ptr)
        got = py_state(cam)
        for k in want:
            assert_bits(np.array(got[k], np.float32 if isinstance(want[k], float) else np.int32),
                        np.array(want[k], np.float32 if isinstance(want[k], float) else np.int32), k)
        assert cam.vfov_is_set == (vfov is not None)
        assert cam.size == size


@pytest.mark.parametrize("storage", ["float", "q16"])
def test_setting_one_angle_keeps_the_other_bits(storage):
    cam = vantro.Camera(storage=storage)
    # Above 256 degrees a q16 value has more bits than a float and a float more
    # than a q16: either would lose them on a trip through the other form.
    cam.set_pantilt_q16(300 * 65536 + 1, 300 * 65536 + 3)
    cam.set_pantilt(300.00003, 300.00006)
    before = (cam.pan_q16, cam.tilt_q16, cam.pan, cam.tilt)
    cam.pan = 5.0
    assert (cam.tilt_q16, cam.tilt) == before[1::2]
    cam.pan = before[2]
    cam.tilt_q16 = 7
    assert (cam.pan_q16, cam.pan) == before[0::2]


def test_q16_storage_rounds_and_float_storage_keeps():
    q, f = vantro.Camera(storage="q16"), vantro.Camera(storage="float")
    for cam in (q, f):
        cam.set_pantilt(10.5, -20.25)
        cam.hfov_q16 = 98304
    assert (q.pan_q16, q.tilt_q16) == (688128, -1327104)
    assert f.hfov == 1.5 and q.hfov == 1.5
    q.pan = 2.0**-17
    assert q.pan_q16 == 1
    f.pan = 2.0**-17
    assert f.pan == np.float32(2.0**-17) and f.pan_q16 == 1


def test_vfov_is_derived_until_set_and_stays_set():
    cam = vantro.Camera(hfov=60, size=(1920, 1080))
    assert not cam.vfov_is_set and cam.vfov == np.float32(35.9833984375) and cam.vfov_q16 == 2358208
    cam.size = (1000, 1000)
    assert cam.vfov == np.float32(60.000003814697266)
    cam.vfov = 40
    cam.hfov, cam.size = 90, (640, 480)
    assert cam.vfov_is_set and cam.vfov == 40
    with pytest.raises(ValueError, match="stays set"):
        cam.vfov = None
    with pytest.raises(ValueError):
        cam.vfov_q16 = None


def test_model_rotation_and_dewarp():
    cam = vantro.Camera(model="orthographic")
    assert cam.model == 0 and cam.model_name == "orthographic"
    cam.model = 1
    assert cam.model_name == "equidistant"
    cam.model = 7
    assert cam.model == 7 and cam.model_name is None
    cam.rotation = 45
    assert cam.rotation == 45
    cam.dewarp = True
    assert cam.dewarp
    with pytest.raises(ValueError, match="unknown model 'fisheye'"):
        cam.model = "fisheye"
    with pytest.raises(TypeError):
        cam.rotation = 90.0
    with pytest.raises(ValueError):
        vantro.Camera(storage="double")
    with pytest.raises(TypeError):
        vantro.Camera(size=1920)
    with pytest.raises(TypeError):
        vantro.Camera(pan="10")
    with pytest.raises(ValueError):
        vantro.Camera(size=(2**31, 1080))


def test_repr():
    cam = vantro.Camera(pan=10, tilt=-30, hfov=60, vfov=40, storage="q16", model=1)
    assert repr(cam) == ("vantro.Camera(pan=10.0, tilt=-30.0, hfov=60.0, vfov=40.0, size=(1920, 1080), "
                         "rotation=0, model='equidistant', storage='q16', dewarp=False)")
    cam = vantro.Camera(model=5)
    assert "vfov=None" in repr(cam) and "model=5," in repr(cam)


def test_scalars_in_give_scalars_out():
    cam = vantro.Camera()
    x, y, off = cam.to_pixel(10.0, 5)
    assert type(x) is np.int32 and type(y) is np.int32 and type(off) is np.float32
    pan, tilt = cam.to_ptz(np.int32(100), 200)
    assert type(pan) is np.float32 and type(tilt) is np.float32
    assert type(vantro.pan_delta(1, 2)) is np.float32
    assert type(vantro.from_vector(0, 0, 0)[2]) is np.bool_
    assert type(cam.to_pixel([10.0], 5)[0]) is np.ndarray


def test_broadcasting():
    cam = vantro.Camera(pan=5, tilt=-5)
    pan = np.linspace(-30, 30, 7, dtype=np.float32)
    tilt = np.linspace(-20, 20, 5, dtype=np.float32)
    grid = cam.to_pixel(pan[:, None], tilt[None, :])
    assert all(a.shape == (7, 5) for a in grid)
    assert grid[0].dtype == np.int32 and grid[2].dtype == np.float32
    P, T = np.meshgrid(pan, tilt, indexing="ij")
    for g, flat in zip(grid, cam.to_pixel(P.ravel(), T.ravel())):
        assert_bits(g.ravel(), flat)
    # A non-contiguous view gives the same as its copy.
    view = P.T
    for a, b in zip(cam.to_pixel(view, 0.0), cam.to_pixel(view.copy(), np.zeros(view.shape))):
        assert_bits(a, b)
    assert cam.to_ptz(np.zeros((0, 3), np.int32), 0)[0].shape == (0, 3)
    with pytest.raises(ValueError, match=r"do not broadcast.*pan \(7,\), tilt \(5,\)"):
        cam.to_pixel(pan, tilt)


def test_float64_rounds_to_nearest_float32():
    below = np.float64(np.float32(10.0))
    ulp = np.float64(np.spacing(np.float32(10.0)))
    d = np.array([below + 0.75 * ulp, below + 0.25 * ulp, -(below + 0.75 * ulp)])
    up = np.nextafter(np.float32(10.0), np.float32(11.0))
    assert_bits(vantro.wrap_pan(d), np.array([up, 10.0, -up], np.float32))
    assert vantro.wrap_pan(float(below + 0.75 * ulp)) == up


@pytest.mark.parametrize("call, message", [
    (lambda c: c.to_ptz(1.5, 2), "x: expected integers, got float 1.5"),
    (lambda c: c.to_ptz(np.array([1.0]), 2), "x: expected integers, got an array of float64"),
    (lambda c: c.to_ptz(1, np.array([2**31])), "y: values must lie within the 32-bit int range"),
    (lambda c: c.to_pixel(1 + 2j, 0), "pan: expected real numbers"),
    (lambda c: c.to_pixel(True, 0), "pan: expected real numbers"),
    (lambda c: c.to_pixel("10", 0), "pan: expected real numbers"),
    (lambda c: c.to_pixel_q16(10.0, 0), "pan: expected integers"),
    (lambda c: c.to_ptz(np.array([1], np.uint64), np.array([2**63], np.uint64)), "y: values must lie"),
])
def test_bad_arguments(call, message):
    with pytest.raises((TypeError, ValueError), match=message):
        call(vantro.Camera())


def test_every_int_dtype_is_taken():
    cam = vantro.Camera()
    want = cam.to_ptz(np.array([100, 1800], np.int32), np.array([7, 1000], np.int32))
    for dt in (np.int8, np.uint8, np.int16, np.uint16, np.int64, np.uint32):
        x = np.array([100, 1800]).astype(dt) if np.iinfo(dt).max >= 1800 else None
        if x is None:
            continue
        got = cam.to_ptz(x, np.array([7, 1000], np.int64))
        for g, w in zip(got, want):
            assert_bits(g, w, str(dt))


def test_contiguous_input_is_not_copied():
    """For contiguous float32 (angles) and int32 (pixels) input the only new
    memory is the outputs'."""
    cam = vantro.Camera()
    n = 1_000_000
    pan = np.zeros(n, np.float32)
    x = np.zeros(n, np.int32)
    for call, outputs in ((lambda: cam.to_pixel(pan, pan), 3), (lambda: cam.to_ptz(x, x), 2)):
        tracemalloc.start()
        try:
            call()
            peak = tracemalloc.get_traced_memory()[1]
        finally:
            tracemalloc.stop()
        assert outputs * 4 * n <= peak < (outputs * 4 + 1) * n


def test_conversions_release_the_gil():
    """A pure-Python loop keeps running while another thread converts."""
    cam = vantro.Camera()
    pan = np.random.default_rng(1).uniform(-30, 30, 2_000_000).astype(np.float32)

    def count_for(seconds):
        n, end = 0, time.perf_counter() + seconds
        while time.perf_counter() < end:
            n += 1
        return n

    cam.to_pixel(pan, pan)
    start = time.perf_counter()
    cam.to_pixel(pan, pan)
    one_call = time.perf_counter() - start
    alone = count_for(one_call * 3)
    done = threading.Event()

    def convert():
        for _ in range(3):
            cam.to_pixel(pan, pan)
        done.set()

    t = threading.Thread(target=convert)
    t.start()
    beside = count_for(one_call * 3)
    t.join()
    assert done.is_set()
    # Holding the GIL for each call would leave the loop a few switch
    # intervals at most.
    assert beside > 0.3 * alone, (beside, alone)


def test_threads_share_a_camera():
    cam = vantro.Camera(pan=3, tilt=4, model="equidistant")
    rng = np.random.default_rng(2)
    pan, tilt = rng.uniform(-40, 40, (2, 200_000)).astype(np.float32)
    want = cam.to_pixel(pan, tilt)
    results = [None] * 8

    def run(k):
        results[k] = cam.to_pixel(pan, tilt)

    threads = [threading.Thread(target=run, args=(k,)) for k in range(8)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for r in results:
        for a, b in zip(r, want):
            assert_bits(a, b)


def test_only_the_documented_names_are_public():
    for module in (vantro, vantro.q16):
        public = {name for name in dir(module) if not name.startswith("_")}
        assert public == set(module.__all__), module.__name__


BELOW_180 = float(np.nextafter(np.float32(180), np.float32(0)))
BELOW_32768 = float(np.nextafter(np.float32(32768), np.float32(0)))

# Camera arguments the vantro tool refuses (its --any-camera lifts the field
# of view rule), with the message; each is taken with any_camera=True.
NO_CAMERA = [
    (dict(hfov=180.0), "hfov 180.0: a rectilinear lens"),
    (dict(hfov=200.0, vfov=40.0), "hfov 200.0: a rectilinear lens"),
    (dict(vfov=180.0), "vfov 180.0: a rectilinear lens"),
    (dict(hfov=180.0, model=7), "rectilinear lens"),                # other codes act as rectilinear
    (dict(hfov=BELOW_180, storage="q16"), "hfov 179.99998: a rectilinear"),  # 180 once stored in q16
    (dict(hfov=0.0), "hfov 0.0: a field of view is above 0 degrees"),
    (dict(hfov=-30.0, model="equidistant"), "above 0 degrees"),
    (dict(vfov=-0.0), "vfov -0.0: a field of view is above 0"),
    (dict(hfov=1e-6, storage="q16"), "hfov 1e-06: a field of view is above 0"),  # 0 once stored in q16
    (dict(hfov=np.nan), "hfov: nan is not a finite number"),
    (dict(pan=np.inf), "pan: inf is not a finite number"),
    (dict(tilt=1e39), "tilt: 1e\\+39 is not a finite number"),     # beyond the float32 range
    (dict(pan=32768.0, storage="q16"), "pan: 32768.0 is outside the q16 range"),
    (dict(tilt=-32768.01, storage="q16"), "outside the q16 range"),
    (dict(size=(0, 1080)), "size: 0x1080: width and height must be positive"),
    (dict(size=(1920, -1)), "size: 1920x-1"),
]

SOME_CAMERA = [
    dict(hfov=BELOW_180), dict(hfov=179.9999, vfov=179.9999, storage="q16"), dict(hfov=1e-6),
    dict(hfov=200.0, model="equidistant"), dict(hfov=359.0, vfov=300.0, model="orthographic"),
    dict(hfov=200.0, dewarp=True), dict(size=(1, 1)), dict(pan=1e30, tilt=-1e30),
    dict(pan=-32768.0, tilt=BELOW_32768, storage="q16"),
]


@pytest.mark.parametrize("params, message", NO_CAMERA, ids=lambda v: str(v) if isinstance(v, dict) else "")
def test_a_camera_that_cannot_exist_is_refused(params, message):
    with pytest.raises(ValueError, match=message) as e:
        vantro.Camera(**params)
    assert "any_camera=True passes it to the library as it is" in str(e.value)
    cam = vantro.Camera(**params, any_camera=True)
    assert cam.any_camera and repr(cam).endswith(", any_camera=True)")


@pytest.mark.parametrize("params", SOME_CAMERA, ids=str)
def test_every_camera_that_can_exist_is_taken(params):
    assert not vantro.Camera(**params).any_camera


@pytest.mark.parametrize("start, change, message", [
    (dict(), lambda c: setattr(c, "hfov", 180), "hfov 180.0: a rectilinear"),
    (dict(), lambda c: setattr(c, "hfov", np.nan), "not a finite number"),
    (dict(), lambda c: setattr(c, "hfov_q16", 180 << 16), r"hfov 11796480 \(raw q16\): a rectilinear"),
    (dict(), lambda c: setattr(c, "hfov_q16", 0), "above 0 degrees"),
    (dict(), lambda c: setattr(c, "vfov", 0), "vfov 0.0: a field of view is above 0"),
    (dict(storage="q16"), lambda c: setattr(c, "vfov_q16", -1), "above 0 degrees"),
    (dict(), lambda c: setattr(c, "size", (0, 0)), "width and height must be positive"),
    (dict(), lambda c: setattr(c, "pan", np.nan), "pan: nan is not a finite"),
    (dict(storage="q16"), lambda c: setattr(c, "tilt", 40000), "outside the q16 range"),
    (dict(), lambda c: c.set_pantilt(5, np.inf), "tilt: inf is not a finite"),
    (dict(hfov=200, model="equidistant"), lambda c: setattr(c, "model", "rectilinear"), "hfov 200.0: a rectilinear"),
    (dict(hfov=200, model="equidistant"), lambda c: setattr(c, "model", 3), "rectilinear"),
    (dict(vfov=190, hfov=100, model=0), lambda c: setattr(c, "model", 2), "vfov 190.0: a rectilinear"),
    (dict(hfov=200, dewarp=True), lambda c: setattr(c, "dewarp", False), "hfov 200.0: a rectilinear"),
])
def test_setters_keep_to_a_camera_that_can_exist(start, change, message):
    """A refused change leaves the camera as it was; a camera made with
    any_camera=True takes the same change."""
    cam = vantro.Camera(**start)
    before = (repr(cam), cam.pan_q16, cam.tilt_q16, cam.hfov_q16, cam.vfov_q16)
    with pytest.raises(ValueError, match=message):
        change(cam)
    assert (repr(cam), cam.pan_q16, cam.tilt_q16, cam.hfov_q16, cam.vfov_q16) == before
    change(vantro.Camera(**start, any_camera=True))
