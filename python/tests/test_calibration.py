"""vantro.calibrate against ground truth made with the library (through
ctypes on the test build's libvantro.so): offsets read back through the
written file, fields of view, mis-clicked rows, and refusals."""
import ctypes
import math
import os

import numpy as np
import pytest

import vantro

from conftest import write

STEPS = 36000
# zoom, true pan and tilt offsets in steps, hfov, vfov
ZOOMS = [(1.0, 50, -30, 60.0, 36.0), (10.0, 62, -21, 12.0, 6.8), (30.0, 71, -12, 4.0, 2.25)]
LANDMARKS = [(0, 10.0, 5.0), (1, 40.0, 20.0), (2, -30.0, 35.0)]


def truth_deg(steps):
    return float(np.float32(np.float32(steps) * np.float32(360.0)) / np.float32(STEPS))


def observe(lib, paths, back_face=True):
    """Rows as the camera would give them: motor poses compensated with flag
    1 by the true offsets, landmarks projected with vantro_to_pixel_f2."""
    items = ";".join(f"{z:g},{-p},{-t}" for z, p, t, _, _ in ZOOMS)
    write(paths["misalignment_data"], f"PTZCAL_MECH_OFFSET = 0,0\nPTZCAL_OPT_OFFSET = {items}\n"
                                      f"PAN_ROTATION_STEPS = {STEPS}\nTILT_ROTATION_STEPS = {STEPS}\n")
    cols = {k: [] for k in ("zoom", "pan", "tilt", "landmark", "x", "y", "hfov", "vfov")}
    with lib.context(size=(1920, 1080), model=2) as c:
        for z, _, _, h, v in ZOOMS:
            for lid, lp, lt in LANDMARKS:
                for back in ((False, True) if back_face else (False,)):
                    for a in (-0.6, 0.0, 0.6):
                        for b in (-0.6, 0.0, 0.6):
                            pan = float(np.float32(lp) - np.float32(a * h / 2))
                            tilt = float(np.float32(lt) - np.float32(b * v / 2))
                            if back:
                                pan, tilt = pan + 180.0, 180.0 - tilt
                            op, ot = ctypes.c_float(), ctypes.c_float()
                            lib.vantro_compensate_misalignment_offset_f(c.ptr, z, 1, pan, tilt, ctypes.byref(op),
                                                                        ctypes.byref(ot))
                            lib.vantro_set_pantilt_f(c.ptr, op.value, ot.value)
                            lib.vantro_set_horiz_fov_f(c.ptr, h)
                            lib.vantro_set_vert_fov_f(c.ptr, v)
                            x, y = ctypes.c_int(), ctypes.c_int()
                            angle = lib.vantro_to_pixel_f2(c.ptr, ctypes.byref(x), ctypes.byref(y), lp, lt)
                            if angle < 90 and 0 <= x.value <= 1920 and 0 <= y.value <= 1080:
                                for k, value in zip(cols, (z, pan, tilt, lid, x.value, y.value, h, v)):
                                    cols[k].append(value)
    os.remove(paths["misalignment_data"])
    return {k: np.asarray(v) for k, v in cols.items()}


def read_back(lib, paths, text):
    write(paths["misalignment_data"], text)
    out = {}
    with lib.context() as c:
        for z, _, _, _, _ in ZOOMS:
            p, t = ctypes.c_float(), ctypes.c_float()
            lib.vantro_get_misalignment_offset_f(c.ptr, z, 0.0, ctypes.byref(p), ctypes.byref(t))
            out[z] = (p.value, t.value)
    return out


def test_recovers_the_offsets_and_writes_the_file(lib, root, tmp_path):
    rows = observe(lib, root)
    camera = vantro.Camera(size=(1920, 1080), model="rectilinear")
    result = vantro.calibrate(rows, camera, (STEPS, STEPS))
    assert list(result.offsets) == [1.0, 10.0, 30.0]
    for (z, p, t, _, _), (pan, tilt) in zip(ZOOMS, read_back(lib, root, result.text).values()):
        assert abs(pan - truth_deg(p)) <= 0.01 and abs(tilt - truth_deg(t)) <= 0.01, z
        assert result.offsets[z].pan_steps_written == p and result.offsets[z].tilt_steps_written == t
    assert result.outliers.size == 0
    assert result.residuals.shape == (rows["zoom"].size, 2)
    assert np.abs(result.residuals).max() < 1.0
    assert result.landmarks[1].pan == pytest.approx(40.0, abs=0.01)

    # A structured array works alike; write() saves under the root given.
    structured = np.rec.fromarrays([rows[k] for k in rows], names=list(rows))
    again = vantro.calibrate(structured, camera, (STEPS, STEPS))
    assert again.text == result.text
    (tmp_path / "var" / "run" / "ptz").mkdir(parents=True)
    path = result.write(tmp_path)
    assert path == str(tmp_path / "var" / "run" / "ptz" / "mo_data_file")
    assert open(path).read() == result.text
    assert not os.path.exists(path + ".tmp")
    with pytest.raises(OSError, match="lock"):
        result.write(tmp_path / "var")  # var/var/run/ptz does not exist


def test_fits_the_fields_of_view_and_sets_aside_the_misclicks(lib, root):
    rows = observe(lib, root)
    del rows["hfov"], rows["vfov"]
    moved = np.arange(4, rows["x"].size, 10)
    rows["x"] = rows["x"].astype(np.float64)
    rows["x"][moved] += 50
    result = vantro.calibrate(rows, {"size": (1920, 1080), "model": "rectilinear"}, (STEPS, STEPS), fit_fov=True)
    assert result.outliers.tolist() == moved.tolist()
    for (z, p, t, h, v), (pan, tilt) in zip(ZOOMS, read_back(lib, root, result.text).values()):
        assert abs(pan - truth_deg(p)) <= 0.01 and abs(tilt - truth_deg(t)) <= 0.01, z
        assert result.fov[z].fitted
        assert result.fov[z].hfov == pytest.approx(h, rel=5e-4) and result.fov[z].vfov == pytest.approx(v, rel=5e-4)


def test_refuses_with_the_reason(lib, root):
    rows = observe(lib, root, back_face=False)
    camera = vantro.Camera(size=(1920, 1080), model="rectilinear")
    with pytest.raises(ValueError, match="no landmark is seen from both faces"):
        vantro.calibrate(rows, camera, (STEPS, STEPS))
    pinned = vantro.calibrate(rows, camera, (STEPS, STEPS), relative_to=1)
    assert pinned.offsets[1.0].pinned and pinned.offsets[1.0].pan_steps_written == 0
    with pytest.raises(ValueError, match="no column 'tilt'"):
        vantro.calibrate({k: v for k, v in rows.items() if k != "tilt"}, camera, (STEPS, STEPS))
    with pytest.raises(ValueError, match="did not converge"):
        vantro.calibrate(rows, camera, (STEPS, STEPS), relative_to=1, max_iterations=1)
    with pytest.raises(ValueError, match="steps"):
        vantro.calibrate(rows, camera, (0, STEPS))
