"""The pytest suite of the vantro package.

Every result of the package is compared with the library's single-point C
functions, called one point at a time through ctypes on the shared library
named by VANTRO_LIBRARY, a libvantro.so of a test build. VANTRO_TEST_ROOT
names that build's root prefix; the package is pointed at it with
vantro.set_root before any test runs, so that both see the same files, which
the tests create and remove. The machine's own files are never touched.
"""
import ctypes
import os
import shutil

import numpy as np
import pytest

import vantro

c_float_p = ctypes.POINTER(ctypes.c_float)
c_int_p = ctypes.POINTER(ctypes.c_int)
c_q16 = ctypes.c_int32
c_q16_p = ctypes.POINTER(c_q16)
P = ctypes.c_void_p

# name: (result, argument types)
SIGNATURES = {
    "vantro_context_create": (P, []),
    "vantro_context_create_f": (P, []),
    "vantro_context_delete": (None, [P]),
    "vantro_set_pantilt_f": (None, [P, ctypes.c_float, ctypes.c_float]),
    "vantro_get_pantilt_f": (None, [P, c_float_p, c_float_p]),
    "vantro_set_pantilt_x": (None, [P, c_q16, c_q16]),
    "vantro_get_pantilt_x": (None, [P, c_q16_p, c_q16_p]),
    "vantro_set_horiz_fov_f": (None, [P, ctypes.c_float]),
    "vantro_get_horiz_fov_f": (None, [P, c_float_p]),
    "vantro_set_horiz_fov_x": (None, [P, c_q16]),
    "vantro_get_horiz_fov_x": (None, [P, c_q16_p]),
    "vantro_set_vert_fov_f": (None, [P, ctypes.c_float]),
    "vantro_get_vert_fov_f": (ctypes.c_float, [P, c_float_p]),
    "vantro_set_vert_fov_x": (None, [P, c_q16]),
    "vantro_get_vert_fov_x": (None, [P, c_q16_p]),
    "vantro_set_pic_dim": (None, [P, ctypes.c_int, ctypes.c_int]),
    "vantro_set_pic_rot": (None, [P, ctypes.c_int]),
    "vantro_set_projection_type": (None, [P, ctypes.c_int]),
    "vantro_context_get_projection_type": (ctypes.c_int, [P]),
    "vantro_set_dewarp_status": (None, [P, ctypes.c_int]),
    "vantro_screen_to_pixels": (ctypes.c_int, [ctypes.c_int, ctypes.c_int, ctypes.c_float, ctypes.c_float,
                                               c_int_p, c_int_p]),
    "vantro_pixels_to_screen": (None, [ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_int, c_float_p,
                                       c_float_p]),
    "vantro_ptz_to_screen": (ctypes.c_float, [P, c_float_p, c_float_p, ctypes.c_float, ctypes.c_float]),
    "vantro_to_pixel_f2": (ctypes.c_float, [P, c_int_p, c_int_p, ctypes.c_float, ctypes.c_float]),
    "vantro_screen_to_ptz": (ctypes.c_float, [P, c_float_p, c_float_p, ctypes.c_float, ctypes.c_float]),
    "vantro_to_ptz_f": (ctypes.c_float, [P, c_float_p, c_float_p, ctypes.c_int, ctypes.c_int]),
    "vantro_to_ptz_f_rel": (ctypes.c_float, [P, c_float_p, c_float_p, ctypes.c_int, ctypes.c_int]),
    "vantro_to_pixel_x2": (c_q16, [P, c_int_p, c_int_p, c_q16, c_q16]),
    "vantro_to_ptz_x": (None, [P, c_q16_p, c_q16_p, ctypes.c_int, ctypes.c_int]),
    "vantro_to_ptz_x_rel": (None, [P, c_q16_p, c_q16_p, ctypes.c_int, ctypes.c_int]),
    "vantro_get_pan_delta": (ctypes.c_float, [ctypes.c_float, ctypes.c_float]),
    "vantro_get_pan_delta_x": (c_q16, [c_q16, c_q16]),
    "vantro_wrap_pan": (ctypes.c_float, [ctypes.c_float]),
    "vantro_get_great_circle": (ctypes.c_float, [ctypes.c_float] * 4),
    "vantro_get_great_circle_x": (c_q16, [c_q16] * 4),
    "vantro_get_zoom_magnification_f": (ctypes.c_float, [ctypes.c_float, ctypes.c_float]),
    "vantro_get_zoom_magnification": (c_q16, [c_q16, c_q16]),
    "vantro_get_zoom_fov": (ctypes.c_float, [ctypes.c_float] * 3 + [c_float_p, c_float_p]),
    "vantro_get_zoom_fov_x": (None, [c_q16] * 3 + [c_q16_p, c_q16_p]),
    "vantro_ptz_to_cartesian_f": (None, [c_float_p, c_float_p, c_float_p, ctypes.c_float, ctypes.c_float]),
    "vantro_cartesian_to_ptz_f": (ctypes.c_int, [c_float_p, c_float_p] + [ctypes.c_float] * 3),
    "vantro_panorama_spherical_to_remote_ptz": (ctypes.c_float, [P, c_float_p, c_float_p, ctypes.c_int,
                                                                 ctypes.c_int]),
    "vantro_set_misalignment_data": (ctypes.c_int, [P]),
    "vantro_get_misalignment_offset": (None, [P, c_q16, c_q16, c_q16_p, c_q16_p]),
    "vantro_get_misalignment_offset_f": (None, [P, ctypes.c_float, ctypes.c_float, c_float_p, c_float_p]),
    "vantro_compensate_misalignment_offset": (None, [P, c_q16, ctypes.c_int, c_q16, c_q16, c_q16_p, c_q16_p]),
    "vantro_compensate_misalignment_offset_f": (None, [P, ctypes.c_float, ctypes.c_int, ctypes.c_float,
                                                       ctypes.c_float, c_float_p, c_float_p]),
    "vantro_set_remote_center": (ctypes.c_int, [ctypes.c_int, ctypes.c_float, ctypes.c_float, ctypes.c_int,
                                                ctypes.c_int]),
    "vantro_get_remote_center": (ctypes.c_int, [P, ctypes.c_int]),
    "vantro_get_remote_fov": (ctypes.c_int, [P]),
    "vantro_to_remote_ptz": (ctypes.c_int, [P, c_q16_p, c_q16_p, ctypes.c_int, ctypes.c_int]),
    "vantro_to_remote_zoom": (c_q16, [P, ctypes.c_int, ctypes.c_int, ctypes.c_int]),
    "vantro_remote_to_pixel": (ctypes.c_int, [P, c_int_p, c_int_p, c_q16, c_q16, ctypes.c_int]),
    "vantro_ovra_context_create": (P, []),
    "vantro_ovra_context_delete": (None, [P]),
    "vantro_ovra_context_save": (ctypes.c_int, [P]),
    "vantro_set_ovra_angles": (None, [P, ctypes.c_float, ctypes.c_float]),
    "ptz_set_ovra_rotation": (None, [P, ctypes.c_int]),
    "ptz_set_ovra_mirror": (None, [P, ctypes.c_int]),
    "vantro_set_lens_characteristics": (None, [P] + [ctypes.c_float] * 5),
    "vantro_set_ovra_compensator": (None, [P, ctypes.c_uint, ctypes.c_int] + [ctypes.c_float] * 4),
    "vantro_ovra_to_ptz_f_rel": (None, [P, P, c_float_p, c_float_p, ctypes.c_int, ctypes.c_int]),
    "vantro_ovra_to_ptz_f": (None, [P, P, c_float_p, c_float_p, ctypes.c_int, ctypes.c_int]),
    "vantro_ovra_to_pixel_f": (None, [P, P, c_int_p, c_int_p, ctypes.c_float, ctypes.c_float]),
}


class Library:
    """The shared library through ctypes, its functions typed."""

    def __init__(self, path):
        self.dll = ctypes.CDLL(path)
        for name, (res, args) in SIGNATURES.items():
            fn = getattr(self.dll, name)
            fn.restype = res
            fn.argtypes = args
            setattr(self, name, fn)

    def context(self, storage="float", pan=0.0, tilt=0.0, hfov=60.0, vfov=None, size=(1920, 1080),
                rotation=0, model=2, dewarp=False):
        """A C context set up from Camera arguments (model as a code) through
        the library's own setters; close() or a with block deletes it."""
        return CContext(self, storage, pan, tilt, hfov, vfov, size, rotation, model, dewarp)


class CContext:
    def __init__(self, lib, storage, pan, tilt, hfov, vfov, size, rotation, model, dewarp):
        self.lib = lib
        create = lib.vantro_context_create_f if storage == "float" else lib.vantro_context_create
        self.ptr = create()
        assert self.ptr
        lib.vantro_set_pic_dim(self.ptr, *size)
        lib.vantro_set_pantilt_f(self.ptr, pan, tilt)
        lib.vantro_set_horiz_fov_f(self.ptr, hfov)
        if vfov is not None:
            lib.vantro_set_vert_fov_f(self.ptr, vfov)
        lib.vantro_set_pic_rot(self.ptr, rotation)
        lib.vantro_set_projection_type(self.ptr, model)
        lib.vantro_set_dewarp_status(self.ptr, int(dewarp))

    def close(self):
        if self.ptr:
            self.lib.vantro_context_delete(self.ptr)
            self.ptr = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def bits(a):
    """The bit patterns of an array of 32-bit values, for exact comparison
    (NaNs included)."""
    a = np.asarray(a)
    assert a.dtype.itemsize == 4, a.dtype
    return a.view(np.uint32)


def assert_bits(actual, expected, what=""):
    actual = np.asarray(actual)
    expected = np.asarray(expected, dtype=actual.dtype)
    assert actual.shape == expected.shape, (what, actual.shape, expected.shape)
    diff = np.nonzero(bits(actual).ravel() != bits(expected).ravel())[0]
    assert diff.size == 0, (f"{what}: {diff.size} of {actual.size} differ, first at {diff[0]}: "
                            f"{actual.ravel()[diff[0]]!r} != {expected.ravel()[diff[0]]!r}")


@pytest.fixture(scope="session")
def lib():
    path = os.environ.get("VANTRO_LIBRARY")
    if not path:
        pytest.fail("VANTRO_LIBRARY must name the libvantro.so the package's results are checked against")
    return Library(path)


def _test_root_dirs():
    p = vantro.paths()
    return [os.path.dirname(p["projection_marker"]), os.path.dirname(p["misalignment_data"]), p["config_dir"]]


def pytest_report_header(config):
    return [f"vantro: {vantro.__file__}", f"compared with: {os.environ.get('VANTRO_LIBRARY')}",
            f"files under: {vantro.paths()['config_dir']}"]


def library_test_root():
    """The root prefix of the libvantro.so the tests compare with."""
    return os.environ.get("VANTRO_TEST_ROOT", "")


def pytest_configure(config):
    test = library_test_root()
    if test.strip("/") == "":
        raise pytest.UsageError("VANTRO_TEST_ROOT must name the root prefix of the test build of "
                                "VANTRO_LIBRARY: the tests create and remove the library's files there")
    os.makedirs(test, exist_ok=True)
    vantro.set_root(test)
    for d in _test_root_dirs():
        if d.startswith(("/usr/share/vantro", "/var/run/ptz", "/etc/vantro")):
            raise pytest.UsageError(f"vantro.set_root({test!r}) left the package at the machine's {d}")


@pytest.fixture
def root():
    """An empty test root for the library's files (created on demand by the
    tests), emptied again afterwards. Yields vantro.paths()."""
    def clear():
        for d in _test_root_dirs():
            shutil.rmtree(d, ignore_errors=True)
    clear()
    yield vantro.paths()
    clear()


@pytest.fixture(autouse=True, scope="session")
def same_root(lib):
    """The ctypes library and the package must see the same files."""
    marker = vantro.paths()["projection_marker"]
    os.makedirs(os.path.dirname(marker), exist_ok=True)
    try:
        with open(marker, "w"):
            pass
        c = lib.vantro_context_create_f()
        seen = lib.vantro_context_get_projection_type(c)
        lib.vantro_context_delete(c)
    finally:
        shutil.rmtree(os.path.dirname(marker), ignore_errors=True)
    assert seen == 1, f"{os.environ['VANTRO_LIBRARY']} does not read {marker}: another root prefix"


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)
