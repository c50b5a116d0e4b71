"""vantro.calibrate: the misalignment offsets (and fields of view) fitted to
observations of landmarks, and the calibration file that gives them. The
same C++ code as `vantro calibrate`; docs/calibration.md explains the
observations and the convention."""
import collections
import collections.abc
import math
import os

import numpy as np

from . import _core

_REQUIRED = ("zoom", "pan", "tilt", "x", "y")
_OPTIONAL = {"landmark": 0, "hfov": math.nan, "vfov": math.nan}

#: The offsets of one zoom: fitted, in degrees (pan_deg, tilt_deg) with their
#: standard deviations, in motor steps (pan_steps, tilt_steps), the whole
#: steps the file holds, and the degrees the library makes of those.
Offset = collections.namedtuple("Offset", [
    "pan_deg", "tilt_deg", "pan_sd_deg", "tilt_sd_deg", "pan_steps", "tilt_steps",
    "pan_steps_written", "tilt_steps_written", "pan_written_deg", "tilt_written_deg", "pinned"])

#: The fields of view of one zoom in degrees (vfov NaN: derived row by row from
#: hfov, as the library derives it) and whether they were fitted.
Fov = collections.namedtuple("Fov", ["hfov", "vfov", "fitted", "hfov_sd", "vfov_sd"])

#: A landmark's fitted direction in degrees, with its standard deviations.
Landmark = collections.namedtuple("Landmark", ["pan", "tilt", "pan_sd", "tilt_sd", "rows"])


class Calibration:
    """What vantro.calibrate found.

    offsets    {zoom: Offset}, increasing zoom
    fov        {zoom: Fov}
    landmarks  {landmark: Landmark}
    residuals  float64 array (rows, 2): model minus observed pixel, per row
    outliers   int array: the rows (indices into the observations) the
               robust loss set aside
    zooms      {zoom: dict} everything of the report about each zoom
               (residual RMS and largest, half a motor step in degrees and
               pixels, ...)
    text       the calibration file's text, exactly as the library reads it
    """

    def __init__(self, found):
        self.zooms = {z["zoom"]: z for z in found["zooms"]}
        self.offsets = {z["zoom"]: Offset(z["pan_deg"], z["tilt_deg"], z["pan_sd_deg"], z["tilt_sd_deg"],
                                          z["pan_steps"], z["tilt_steps"], z["pan_steps_written"],
                                          z["tilt_steps_written"], z["pan_written_deg"], z["tilt_written_deg"],
                                          z["pinned"])
                        for z in found["zooms"]}
        self.fov = {z["zoom"]: Fov(z["hfov"], z["vfov"], z["fov_fitted"], z["hfov_sd"], z["vfov_sd"])
                    for z in found["zooms"]}
        self.landmarks = {l["landmark"]: Landmark(l["pan"], l["tilt"], l["pan_sd"], l["tilt_sd"], l["rows"])
                          for l in found["landmarks"]}
        self.residuals = np.asarray(found["residuals"])
        self.outliers = np.asarray(found["outliers"], dtype=np.int64)
        self.cost = found["cost"]
        self.text = found["text"]

    def write(self, root):
        """Saves the file atomically to var/run/ptz/mo_data_file under the
        directory root (its var/run/ptz must exist), with the library's save
        steps; returns the path. Raises OSError naming the step that failed.
        On a camera another component owns that file: root is required."""
        root = os.fspath(root)
        if not os.path.isdir(root):
            raise NotADirectoryError(f"root: {root!r} is not a directory")
        path = _core.calibration_path(os.path.abspath(root).rstrip("/"))
        _core.calibration_save(self.text, path)
        return path

    def __repr__(self):
        return f"<vantro.Calibration of {len(self.offsets)} zooms, {len(self.outliers)} rows set aside>"


def _columns(observations):
    """The columns of a mapping of arrays or of a structured array."""
    names = getattr(getattr(observations, "dtype", None), "names", None)
    if names is not None:
        get, have = (lambda k: observations[k]), set(names)
    elif isinstance(observations, collections.abc.Mapping):
        get, have = (lambda k: observations[k]), set(observations)
    else:
        raise TypeError("observations: expected a mapping of arrays or a structured array")
    missing = [k for k in _REQUIRED if k not in have]
    if missing:
        raise ValueError(f"observations: no column {missing[0]!r} (needed: zoom, pan, tilt, x, y; "
                         f"optional: landmark, hfov, vfov)")
    cols = {k: np.atleast_1d(np.asarray(get(k))) for k in _REQUIRED}
    n = cols["zoom"].shape[0]
    for k, default in _OPTIONAL.items():
        cols[k] = np.atleast_1d(np.asarray(get(k))) if k in have else np.full(n, default)
    for k, a in cols.items():
        if a.ndim != 1 or a.shape[0] != n:
            raise ValueError(f"observations: column {k!r} has shape {a.shape}, not ({n},)")
        if not np.issubdtype(a.dtype, np.number):
            raise ValueError(f"observations: column {k!r} is not numeric ({a.dtype})")
    if not np.all(np.equal(np.mod(cols["landmark"], 1), 0)):
        raise ValueError("observations: column 'landmark' holds whole numbers")
    cols["landmark"] = cols["landmark"].astype(np.int64)
    return cols, n


def calibrate(observations, camera, steps, fit_fov=False, relative_to=None, max_iterations=500):
    """Fits the misalignment offsets of each zoom (and with fit_fov its
    horizontal and vertical field of view) to observations of distant
    landmarks, as `vantro calibrate` does; returns a Calibration.

    observations
        A mapping of arrays or a structured array (e.g. from
        numpy.genfromtxt(..., names=True)) with the columns zoom, pan, tilt
        (motor position in degrees as the camera reports it), x, y (pixel
        where the landmark is seen) and optionally landmark (default 0),
        hfov and vfov (fields of view of the row's zoom; NaN: not given).
    camera
        A vantro.Camera, or a mapping with size=(width, height) and
        optionally rotation, model, hfov, vfov. Of a Camera the picture size,
        rotation and model are used, not its fields of view (it always has
        some); a mapping's hfov and vfov hold for every row.
    steps
        (pan, tilt): motor steps of a full pan and tilt turn.
    relative_to
        A zoom whose offsets are pinned to 0, for observations from one face.

    The convention: at zoom Z the picture centre looks along the motor
    direction compensated with flag 1 (Camera.compensate without undo) by that zoom's offsets. Raises ValueError with the
    reason for observations that determine no calibration.
    """
    cols, n = _columns(observations)
    if isinstance(camera, collections.abc.Mapping):
        width, height = camera["size"]
        cam = (int(width), int(height), int(camera.get("rotation", 0)),
               int(_model(camera.get("model", "rectilinear"))),
               float(camera.get("hfov", math.nan)), float(camera.get("vfov", math.nan)))
    else:
        width, height = camera.size
        cam = (int(width), int(height), int(camera.rotation), int(camera.model), math.nan, math.nan)
    pan_steps, tilt_steps = steps
    if int(pan_steps) <= 0 or int(tilt_steps) <= 0:
        raise ValueError("steps: the motor steps of a full turn are positive")
    found = _core.calibrate(cols, n, cam, int(pan_steps), int(tilt_steps), bool(fit_fov),
                            None if relative_to is None else float(relative_to), int(max_iterations))
    return Calibration(found)


def _model(model):
    from . import MODELS
    return MODELS.get(model, model)
