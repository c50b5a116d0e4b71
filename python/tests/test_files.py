"""The functions that read and write the library's files: misalignment,
remote camera and overview lens, against the C functions on the same files."""
import ctypes
import errno
import os
import warnings

import numpy as np
import pytest

import vantro
from conftest import assert_bits, write
from points import angles, each, each_inputs_first, pixels

# The bytes a default overview context is saved as, the tests' one copy of
# them, beside the library's overview tests.
DEFAULT_OVERVIEW_FILE = os.path.join(os.path.dirname(__file__), "..", "..", "tests", "ovra", "default.conf")

F, I = ctypes.c_float, ctypes.c_int32

CALIBRATION = ("[ptzcal]\nPTZCAL_MECH_OFFSET = -12,6\nPTZCAL_OPT_OFFSET = 1,4,-2;10,6,-1;30,9,3\n"
               "PAN_ROTATION_STEPS = 720\nTILT_ROTATION_STEPS = 360\n")


def zooms_and_tilts(rng, n):
    zoom = np.concatenate([[0, 1, 5.5, 10, 30, 31, -3], rng.uniform(-5, 40, n - 7)]).astype(np.float32)
    tilt = np.concatenate([[0, -90, -89, -80, 90, 45, -45], rng.uniform(-95, 95, n - 7)]).astype(np.float32)
    return zoom, tilt


def compare_misalignment(lib, cam, c, rng):
    zoom, tilt = zooms_and_tilts(rng, 400)
    pan = rng.uniform(-200, 200, zoom.size).astype(np.float32)
    for got, want in zip(cam.misalignment_offset(zoom, tilt),
                         each_inputs_first(lib.vantro_get_misalignment_offset_f, [F, F], [zoom, tilt], lead=(c,))):
        assert_bits(got, want, "offset")
    zx, tx, px = (vantro.q16.from_degrees(v) for v in (zoom, tilt, pan))
    for got, want in zip(cam.misalignment_offset_q16(zx, tx),
                         each_inputs_first(lib.vantro_get_misalignment_offset, [I, I], [zx, tx], lead=(c,))):
        assert_bits(got, want, "offset q16")
    for undo in (False, True):
        flag = np.full(zoom.size, 0 if undo else 1, np.int32)
        want = each_inputs_first(lib.vantro_compensate_misalignment_offset_f, [F, F], [zoom, flag, pan, tilt],
                                 lead=(c,))
        for got, w in zip(cam.compensate(zoom, pan, tilt, undo=undo), want):
            assert_bits(got, w, "compensate")
        want = each_inputs_first(lib.vantro_compensate_misalignment_offset, [I, I], [zx, flag, px, tx], lead=(c,))
        for got, w in zip(cam.compensate_q16(zx, px, tx, undo=undo), want):
            assert_bits(got, w, "compensate q16")


@pytest.mark.parametrize("storage", ["float", "q16"])
def test_misalignment_from_the_calibration_file(lib, root, storage):
    write(root["misalignment_data"], CALIBRATION)
    cam = vantro.Camera(storage=storage)
    assert cam.misalignment_status == 1
    assert (cam.mech_offset, cam.opt_offset) == ("-12,6", "1,4,-2;10,6,-1;30,9,3")
    assert (cam.pan_rotation_steps, cam.tilt_rotation_steps) == (720, 360)
    one = 1 if storage == "float" else 65536
    assert cam.misalignment_table == [(one, -10, 5), (10 * one, -12, 4), (30 * one, -15, 0)]
    with lib.context(storage) as c:
        compare_misalignment(lib, cam, c.ptr, np.random.default_rng(4))


@pytest.mark.parametrize("storage", ["float", "q16"])
def test_misalignment_from_texts(lib, root, storage):
    """Texts set on a Camera give the offsets of a C context that loaded the
    same texts from the calibration file."""
    opt, mech = "1,40,-20;8,60,-10;25,90,30;60,-30,12", "-120,60"
    cam = vantro.Camera(storage=storage)
    assert cam.misalignment_status == 0 and cam.misalignment_table == []
    assert cam.misalignment_offset(10, 0) == (0, 0)
    cam.set_misalignment(opt, mech)
    cam.pan_rotation_steps, cam.tilt_rotation_steps = 3600, 1800
    assert cam.misalignment_offset(10, 0) == (0, 0)      # no calibration loaded yet
    cam.misalignment_status = 1
    write(root["misalignment_data"], f"PTZCAL_MECH_OFFSET={mech}\nPTZCAL_OPT_OFFSET={opt}\n"
                                     "PAN_ROTATION_STEPS=3600\nTILT_ROTATION_STEPS=1800\n")
    with lib.context(storage) as c:
        os.remove(root["misalignment_data"])
        compare_misalignment(lib, cam, c.ptr, np.random.default_rng(5))
    assert cam.misalignment_status == 1 and cam.opt_offset == opt


def test_misalignment_texts_the_library_cannot_read():
    cam = vantro.Camera()
    cam.set_misalignment("1,0,0;100,4,4", "2,2")
    with pytest.raises(ValueError, match="cannot read"):
        cam.set_misalignment("1,0,0", "abc")
    assert cam.misalignment_table == [(1, 1, 1), (100, -3, -3)]     # an unreadable mechanical text keeps it
    with pytest.raises(ValueError):
        cam.set_misalignment("1,2", "0,0")
    assert cam.misalignment_table == []                             # an unreadable optical item leaves none
    with pytest.raises(TypeError):
        cam.set_misalignment(None, "0,0")
    with pytest.raises(ValueError):
        cam.pan_rotation_steps = -1


def test_a_missing_calibration_loads_at_the_next_lookup(root):
    cam = vantro.Camera()
    assert cam.misalignment_status == 0
    write(root["misalignment_data"], CALIBRATION)
    cam.misalignment_offset(np.float32(10), np.float32(0))
    assert cam.misalignment_status == 1 and len(cam.misalignment_table) == 3


# --- remote camera -------------------------------------------------------------------

def read(path):
    with open(path) as f:
        return f.read()


def test_set_remote_center_writes_what_the_library_writes(lib, root):
    path = root["remote_config"]
    write(path, "[channel_1]\ncenter_pan = 1.0\n[lens_fov]\nvfov = 50\n")
    vantro.set_remote_center(2, 12.5, -3.25, 7, 1)
    vantro.set_remote_center(1, -100.125, 20, 0, 0)
    ours = read(path)
    write(path, "[channel_1]\ncenter_pan = 1.0\n[lens_fov]\nvfov = 50\n")
    assert lib.vantro_set_remote_center(2, 12.5, -3.25, 7, 1) == 0
    assert lib.vantro_set_remote_center(1, -100.125, 20, 0, 0) == 0
    assert ours == read(path)
    assert "[channel_2]\ncenter_pan = 12.500000\ncenter_tilt = -3.250000\n" in ours
    assert vantro.remote_calibration(2) == (7, 1)


def test_remote_failures_say_what_failed(root):
    with pytest.raises(OSError) as e:                 # no directory for the new file
        vantro.set_remote_center(2, 1, 2)
    assert e.value.errno == errno.ENOENT and e.value.filename == root["remote_config"]
    cam = vantro.Camera(pan=5, tilt=6)
    with pytest.raises(vantro.ChannelError, match="does not exist"):
        cam.remote_center(2)
    write(root["remote_config"], "[channel_2]\ncenter_pan = 1\ncenter_tilt = 2\n")
    with pytest.raises(vantro.ChannelError, match=r"no complete section \[channel_2\]") as e:
        cam.remote_center(2)
    assert isinstance(e.value, LookupError) and e.value.channel == 2
    assert (cam.pan, cam.tilt) == (5, 6)
    with pytest.raises(vantro.ChannelError):
        vantro.remote_calibration(2)
    with pytest.raises(vantro.ChannelError):
        cam.remote_to_pixel(0, 0, 2)
    assert cam.remote_to_pixel(np.zeros(0, np.int32), 0, 2)[2].shape == (0,)


def test_remote_fov(lib, root):
    cam = vantro.Camera(size=(1920, 1080))
    with pytest.raises(FileNotFoundError):
        cam.remote_fov()
    write(root["remote_config"], "[lens_fov]\nvfov = x\n")
    with pytest.raises(LookupError, match="no readable vfov"):
        cam.remote_fov()
    write(root["remote_config"], "[lens_fov]\nvfov = 50\nvfov = 55.5\nvfov = none\n")
    with pytest.raises(ValueError, match="no area"):
        vantro.Camera(size=(0, 1080), any_camera=True).remote_fov()
    assert cam.remote_fov() == (np.float32(98.666664), 55.5) and cam.vfov_is_set
    q = vantro.Camera(storage="q16")
    q.remote_fov()
    assert (q.hfov_q16, q.vfov_q16) == (6466194, 3637248)


REMOTE_CAMERAS = [dict(hfov=60.0, size=(1920, 1080)), dict(hfov=110.0, vfov=62.0, size=(1920, 1080)),
                  dict(hfov=140.0, size=(1280, 720), rotation=180), dict(hfov=100.0, size=(640, 480), rotation=90)]


@pytest.mark.parametrize("params", REMOTE_CAMERAS, ids=lambda p: f"hfov{p['hfov']}")
@pytest.mark.parametrize("storage", ["float", "q16"])
def test_remote_mappings(lib, root, params, storage):
    write(root["remote_config"], "[channel_3]\ncenter_pan = 30.5\ncenter_tilt = -20.25\n"
                                 "calibration_status = 1\nauto_calibrated = 0\n")
    rng = np.random.default_rng(6)
    cam = vantro.Camera(storage=storage, **params)
    assert cam.remote_center(3) == (30.5, -20.25)
    with lib.context(storage, **params) as c:
        assert lib.vantro_get_remote_center(c.ptr, 3) == 0
        x, y = pixels(rng, 120, params["size"])
        x, y = np.clip(x, 0, params["size"][0]), np.clip(y, 0, params["size"][1])
        for got, want in zip(cam.to_remote_ptz(x, y), each(lib.vantro_to_remote_ptz, [I, I], [x, y], lead=(c.ptr,))):
            assert_bits(got, want, "to_remote_ptz")
        width = rng.integers(-200, 2000, x.size).astype(np.int32)
        want = np.array([lib.vantro_to_remote_zoom(c.ptr, int(a), int(b), int(w)) for a, b, w in zip(x, y, width)],
                        np.int32)
        assert_bits(cam.to_remote_zoom(x, y, width), want, "to_remote_zoom")

        pan, tilt = angles(rng, 60, 30.5, -20.25, spread=params["hfov"] / 2 + 10)
        pan, tilt = vantro.q16.from_degrees(pan[12:]), vantro.q16.from_degrees(tilt[12:])
        cam.set_pantilt(0, 0)
        gx, gy, ok = cam.remote_to_pixel(pan, tilt, 3)
        assert (cam.pan, cam.tilt) == (30.5, -20.25)
        channel = np.full(pan.size, 3, np.int32)
        wx, wy, rc = each(lib.vantro_remote_to_pixel, [I, I], [pan, tilt, channel], np.int32, lead=(c.ptr,))
        assert_bits(gx, wx, "x")
        assert_bits(gy, wy, "y")
        assert np.array_equal(ok, rc == 0)
        if params["hfov"] >= 100:
            assert ok.any() and not ok.all()
            assert (gx[~ok] == -1).all() and (gy[~ok] == -1).all()


# --- overview lens --------------------------------------------------------------------

def c_ovra(lib, settings):
    o = lib.vantro_ovra_context_create()
    assert o
    lib.vantro_set_lens_characteristics(o, *settings["lens"])
    lib.vantro_set_ovra_angles(o, *settings["angles"])
    lib.ptz_set_ovra_rotation(o, settings["rotation"])
    lib.ptz_set_ovra_mirror(o, settings["mirror"])
    for k, comp in enumerate(settings["comps"]):
        lib.vantro_set_ovra_compensator(o, k, *comp)
    return o


def py_ovra(cam, settings):
    ov = vantro.Overview(cam)
    ov.center_x, ov.center_y, ov.radius_x, ov.radius_y, ov.field_angle = settings["lens"]
    ov.center_pan, ov.center_tilt = settings["angles"]
    ov.rotation, ov.mirror = settings["rotation"], settings["mirror"]
    ov.pan_comp, ov.tilt_comp, ov.x_comp, ov.y_comp = settings["comps"]
    return ov


OVRA_SETTINGS = [
    dict(lens=(0.5, 0.5, 0.3046875, 0.5416667, 99.0), angles=(0.0, -90.0), rotation=0, mirror=0,
         comps=[(0, 0, 0, 0, 0)] * 4),
    dict(lens=(0.48, 0.52, 0.3, 0.55, 95.5), angles=(12.5, -80.0), rotation=30, mirror=1,
         comps=[(1, 1e-4, 0.01, 0.5, 0), (2, 1e-6, -2e-4, 0.02, -0.3), (1, -1e-4, 0.002, 1.5, 0),
                (2, 2e-7, 1e-5, -0.01, 2.0)]),
    dict(lens=(0.5, 0.5, 0.3, 0.5, 0.0), angles=(-170.0, 10.0), rotation=-400, mirror=256,
         comps=[(5, 1, 1, 1, 1)] * 4),
]


@pytest.mark.parametrize("settings", OVRA_SETTINGS, ids=["defaults", "compensated", "degenerate"])
@pytest.mark.parametrize("storage", ["float", "q16"])
def test_overview_mappings(lib, root, settings, storage):
    rng = np.random.default_rng(8)
    cam = vantro.Camera(size=(1920, 1080), storage=storage)
    ov = py_ovra(cam, settings)
    o = c_ovra(lib, settings)
    try:
        with lib.context(storage, size=(1920, 1080)) as c:
            x, y = pixels(rng, 300, (1920, 1080))
            for relative, fn in ((False, lib.vantro_ovra_to_ptz_f), (True, lib.vantro_ovra_to_ptz_f_rel)):
                want = each(fn, [F, F], [x, y], lead=(o, c.ptr))
                for got, w in zip(ov.to_ptz(x, y, relative=relative), want):
                    assert_bits(got, w, f"to_ptz relative={relative}")
            pan, tilt = angles(rng, 300, 0, -60)
            for got, w in zip(ov.to_pixel(pan, tilt), each(lib.vantro_ovra_to_pixel_f, [I, I], [pan, tilt],
                                                           lead=(o, c.ptr))):
                assert_bits(got, w, "to_pixel")
    finally:
        lib.vantro_ovra_context_delete(o)


def test_overview_save_backup_restore(lib, root):
    cam = vantro.Camera()
    ov = vantro.Overview(cam)
    assert (ov.center_x, ov.radius_y, ov.field_angle, ov.center_tilt) == (0.5, np.float32(13 / 24), 99, -90)
    assert ov.pan_comp == (0, 0, 0, 0, 0) and ov.mirror == 0
    with pytest.raises(OSError) as e:
        ov.save()
    assert e.value.errno == errno.ENOENT and e.value.filename == root["ovra_config"]
    os.makedirs(root["config_dir"])
    ov.save()
    ours = read(root["ovra_config"])
    o = lib.vantro_ovra_context_create()
    assert lib.vantro_ovra_context_save(o) == 0
    lib.vantro_ovra_context_delete(o)
    assert ours == read(root["ovra_config"]) == read(DEFAULT_OVERVIEW_FILE)

    ov.radius_x, ov.center_pan, ov.rotation, ov.mirror = 0.3046875, 12.25, 30, 1
    ov.y_comp = (2, 1.5, 2.5, 3.5, 4.5)
    ov.backup()
    assert "radius_x = 0.304688\n" in read(root["ovra_backup"])
    ov.center_pan, ov.y_comp = 0, (0, 0, 0, 0, 0)
    ov.restore()
    assert (ov.radius_x, ov.center_pan, ov.rotation, ov.mirror) == (np.float32(0.304688), 12.25, 0, 0)
    assert ov.y_comp == (2, 1.5, 2.5, 3.5, 4.5)
    assert read(root["ovra_config"]) == read(root["ovra_backup"])
    assert vantro.Overview(cam).center_pan == 12.25

    ov.mirror = 256
    assert ov.mirror == 0
    os.remove(root["ovra_backup"])
    os.mkdir(root["ovra_backup"])                     # exists, but no file the reader can read
    with pytest.raises(OSError) as e:
        ov.restore()
    assert e.value.filename == root["ovra_backup"]
    os.rmdir(root["ovra_backup"])
    os.remove(root["ovra_config"])
    os.mkdir(root["ovra_config"])
    with pytest.raises(OSError) as e:
        vantro.Overview(cam)
    assert e.value.filename == root["ovra_config"]


# --- the root of the files -------------------------------------------------------------

@pytest.fixture
def two_roots(tmp_path):
    """Two empty copies of a camera's file tree, a and b; the test root again
    afterwards."""
    before = vantro.root()
    roots = tmp_path / "a", tmp_path / "b"
    for r in roots:
        for d in ("etc/vantro", "var/run/ptz", "usr/share/vantro"):
            (r / d).mkdir(parents=True)
    yield roots
    vantro.set_root(before)


def test_every_file_follows_the_root(two_roots):
    a, b = two_roots
    vantro.set_root("/")
    on_camera = vantro.paths()
    assert vantro.root() == "/" and on_camera["ovra_config"] == "/etc/vantro/ovra.conf"
    vantro.set_root(a)
    assert vantro.root() == str(a)
    assert vantro.paths() == {role: str(a) + path for role, path in on_camera.items()}

    write(vantro.paths()["remote_config"], "[channel_1]\ncenter_pan = 1.5\ncenter_tilt = -2.5\n"
                                           "calibration_status = 1\nauto_calibrated = 0\n")
    write(vantro.paths()["misalignment_data"], CALIBRATION)
    cam = vantro.Camera()
    ov = vantro.Overview(cam)
    ov.center_pan = 12.25
    ov.save()
    assert cam.misalignment_status == 1 and cam.remote_center(1) == (1.5, -2.5)

    vantro.set_root(b)
    assert not os.path.exists(vantro.paths()["ovra_config"])
    assert vantro.Overview(cam).center_pan == 0                     # the library's default, not a's file
    assert vantro.Camera().misalignment_status == 0
    with pytest.raises(vantro.ChannelError) as e:                   # a camera made under a reads b's files
        cam.remote_center(1)
    assert e.value.path == str(b / "etc/vantro/remoteptz.conf")
    vantro.set_remote_center(1, 30, 40, 2, 1)
    assert cam.remote_center(1) == (30, 40) and vantro.remote_calibration(1) == (2, 1)
    ov.save()                                                       # a's overview, saved into b
    assert vantro.Overview(cam).center_pan == 12.25

    vantro.set_root(a)
    assert cam.remote_center(1) == (1.5, -2.5) and vantro.remote_calibration(1) == (1, 0)
    assert sorted(os.listdir(a / "etc/vantro")) == ["ovra.conf", "remoteptz.conf"]


def test_set_root_takes_a_directory(two_roots, monkeypatch):
    a, _ = two_roots
    vantro.set_root(a)
    (a / "file").write_text("")
    for bad, error in [("", ValueError), (a / "missing", FileNotFoundError), (a / "file", NotADirectoryError),
                       (a / "file/", NotADirectoryError), (bytes(a), TypeError), (None, TypeError),
                       ("a\0b", ValueError)]:
        with pytest.raises(error):
            vantro.set_root(bad)
        assert vantro.root() == str(a), bad
    vantro.set_root(f"{a}//")
    assert vantro.root() == str(a) and vantro.paths()["config_dir"] == f"{a}/etc/vantro"
    monkeypatch.chdir(a.parent)
    vantro.set_root("b/")
    monkeypatch.chdir(a)
    assert vantro.root() == str(a.parent / "b")                     # taken from the directory at the call
    vantro.set_root("//")
    assert vantro.root() == "/" and vantro.paths()["config_dir"] == "/etc/vantro"
    vantro.set_root(vantro.root())
    assert vantro.root() == "/"


# --- what a write refuses ------------------------------------------------------------------

def unchanged(path):
    """What shows that a file was not rewritten: its bytes and its inode (the
    library's saves rename a new file into place)."""
    if not os.path.exists(path):
        return None
    return read(path), os.stat(path).st_ino


REMOTE_FILE = "[channel_1]\ncenter_pan = 1.0\ncenter_tilt = 2.0\ncalibration_status = 1\nauto_calibrated = 0\n"


@pytest.mark.parametrize("channel, pan, tilt, message", [
    (1, np.nan, 2.0, "pan: nan is not a finite number; nothing was written"),
    (1, 5.0, float("inf"), "tilt: inf is not a finite number"),
    (1, -1e39, 2.0, "pan: -1e\\+39 is not a finite number"),        # beyond the float32 range
    (1000000, 5.0, 6.0, "channel: channel 1000000 lies outside the channels the library can read back "
                        r"\(-99999 to 999999"),
    (-100000, 5.0, 6.0, "outside the channels"),
    (2**31 - 1, 5.0, 6.0, "outside the channels"),
    (-(2**31), 5.0, 6.0, "outside the channels"),
])
def test_set_remote_center_refuses_what_cannot_be_read_back(root, channel, pan, tilt, message):
    path = root["remote_config"]
    write(path, REMOTE_FILE)
    before = unchanged(path)
    with pytest.raises(ValueError, match=message):
        vantro.set_remote_center(channel, pan, tilt)
    assert unchanged(path) == before


def test_the_remote_channels_are_those_the_library_reads(lib, root):
    """The ends of vantro.REMOTE_CHANNELS are written and read back, and the
    library's reader never finds a channel just beyond them, even when the
    file has its section."""
    first, last = vantro.REMOTE_CHANNELS.start, vantro.REMOTE_CHANNELS.stop - 1
    assert (first, last) == (-99999, 999999)
    os.makedirs(root["config_dir"])
    for channel in (first, last):
        vantro.set_remote_center(channel, 1.5, 2.5, 3, 1)
        assert vantro.remote_calibration(channel) == (3, 1)
    beyond = "".join(f"[channel_{n}]\ncenter_pan = 1\ncenter_tilt = 2\ncalibration_status = 1\nauto_calibrated = 0\n"
                     for n in (first - 1, last + 1))
    write(root["remote_config"], read(root["remote_config"]) + beyond)
    with lib.context() as c:
        for channel in (first, last):
            assert lib.vantro_get_remote_center(c.ptr, channel) == 0
        for channel in (first - 1, last + 1):
            assert lib.vantro_get_remote_center(c.ptr, channel) == -1
            with pytest.raises(vantro.ChannelError, match=f"channel {channel} is not available: channel {channel} "
                                                          "lies outside the channels the library can read back"):
                vantro.remote_calibration(channel)


def test_a_section_the_library_does_not_read_is_named(lib, root):
    path = root["remote_config"]
    zero = "[channel_02]\ncenter_pan = 1.0\ncenter_tilt = 2.0\ncalibration_status = 1\nauto_calibrated = 1\n"
    write(path, zero)
    with pytest.warns(UserWarning, match=r"channel 2 was written into \[channel_02\] of .*remoteptz.conf, "
                                         r"which the library does not read as channel 2"):
        vantro.set_remote_center(2, 5, 6)
    ours = read(path)
    write(path, zero)
    assert lib.vantro_set_remote_center(2, 5, 6, 0, 0) == 0
    assert ours == read(path)                                        # the library's own rewrite
    with pytest.raises(vantro.ChannelError, match=r"no complete section \[channel_2\] .*; \[channel_02\] is "
                                                  r"written for channel 2 but not read as it"):
        vantro.remote_calibration(2)


@pytest.mark.parametrize("before", [
    None,                                                            # a new file
    REMOTE_FILE,                                                     # [channel_2] appended
    "[channel_02]\ncenter_pan = 1\n[channel_2 ]\ncenter_pan = 1\n",  # one of the two is read
])
def test_no_warning_when_the_channel_reads_back(root, before):
    os.makedirs(root["config_dir"])
    if before is not None:
        write(root["remote_config"], before)
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        vantro.set_remote_center(2, 5, 6, 1, 1)
    assert vantro.remote_calibration(2) == (1, 1)


@pytest.mark.parametrize("change, named", [
    (lambda ov: setattr(ov, "center_x", np.nan), "center_x = nan"),
    (lambda ov: setattr(ov, "center_tilt", -np.inf), "center_tilt = -inf"),
    (lambda ov: setattr(ov, "field_angle", 1e39), "field_angle = inf"),
    (lambda ov: setattr(ov, "x_comp", (1, 0, np.inf, 0, 0)), "x_comp.B = inf"),
    (lambda ov: setattr(ov, "y_comp", (0, 0, 0, 0, np.nan)), "y_comp.D = nan"),   # saved whatever the type
])
def test_overview_writes_refuse_values_that_are_not_finite(root, change, named):
    os.makedirs(root["config_dir"])
    ov = vantro.Overview(vantro.Camera())
    ov.save()
    saved = unchanged(root["ovra_config"])
    change(ov)
    for write_file, path in ((ov.save, "ovra_config"), (ov.backup, "ovra_backup")):
        with pytest.raises(ValueError, match=f"{named} would be written into {root[path]}"):
            write_file()
    assert unchanged(root["ovra_config"]) == saved and not os.path.exists(root["ovra_backup"])


def test_restore_refuses_a_backup_with_values_that_are_not_finite(root):
    os.makedirs(root["config_dir"])
    ov = vantro.Overview(vantro.Camera())
    ov.center_pan = 12.5
    ov.save()
    ov.backup()
    write(root["ovra_backup"], read(root["ovra_backup"]).replace("center_x = 0.500000", "center_x = nan"))
    saved = unchanged(root["ovra_config"])
    ov.center_pan = 3
    with pytest.raises(ValueError, match="restore from .*ovra.bak: center_x = nan would be written into"):
        ov.restore()
    assert unchanged(root["ovra_config"]) == saved and ov.center_pan == 3 and ov.center_x == 0.5


COMPLETE = "center_pan = 1\ncenter_tilt = 2\ncalibration_status = 1\nauto_calibrated = 0\n"


@pytest.mark.parametrize("channel, text, message", [
    (2, None, r"\.conf does not exist$"),
    (2, "[channel_2]\ncenter_pan = 1\n", r"no complete section \[channel_2\] \(.* and auto_calibrated\)$"),
    (2, "[channel_2 ]\ncenter_pan = 1\n", r"and auto_calibrated\)$"),          # read as channel 2, incomplete
    (2, "[channel_+2]\n" + COMPLETE, r"auto_calibrated\); \[channel_\+2\] is written for channel 2 but not read "
                                     r"as it \(only \[channel_2\] is\)$"),
    (-7, "[channel_ -007]\n" + COMPLETE + "[channel_-7x]\n", r"\[channel_ -007\], \[channel_-7x\] is written"),
    (1000000, "[channel_1000000]\n" + COMPLETE, "lies outside the channels the library can read back"),
])
def test_channel_errors_say_why(root, channel, text, message):
    if text is not None:
        write(root["remote_config"], text)
    with pytest.raises(vantro.ChannelError, match=f"^channel {channel} is not available: .*{message}"):
        vantro.remote_calibration(channel)
