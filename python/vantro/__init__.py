"""vantro: the viewing geometry of a pan/tilt/zoom camera, over numpy arrays.

Every result is computed by the camera firmware's library, libvantro, whose
code this module carries: the same bits as its C functions, element for
element.

Conventions
-----------
- Directions are (pan, tilt) in degrees. Pan grows to the right (clockwise
  seen from above); tilt is the elevation: 0 the horizon, +90 straight up.
- Pixels are integers from the top-left corner, x to the right, y downwards.
  A pixel coordinate names a pixel corner: (960, 540) is the centre of a
  1920 x 1080 picture.
- Screen coordinates are normalised floats: x from -1 (left edge) to +1
  (right edge), y from -1 (bottom) to +1 (top).
- Functions ending in ``_q16`` take and give raw Q16.16 fixed-point values
  (int32, degrees * 65536); see vantro.q16 for converting them.

Arguments and results
---------------------
Every conversion takes scalars or array-likes of any shape, broadcasts them
against each other (numpy rules) and returns arrays of the broadcast shape:
float32 for angles and screen coordinates, int32 for pixels and q16 values,
bool for ``ok``. When every argument is a scalar the results are numpy
scalars. Float arguments are rounded to float32 (nearest), as a C caller's
float argument would be; pixel and q16 arguments must be integers within the
32-bit range. Contiguous float32 (angles) and int32 (pixels, q16) arrays are
passed to the library without a copy.

Every array function takes out=, as numpy's functions do: an array for a
function of one result, otherwise a tuple of an array (or None, allocated)
per result. The results are written there, nothing is allocated for them,
and the function returns those arrays (arrays also for scalar arguments).
Each must be a numpy array of the result's dtype (TypeError otherwise),
of a shape the arguments broadcast to, C-contiguous and writeable, and no
two may share memory (ValueError otherwise); nothing is written then. An
out that overlaps an argument gets the results the arguments would give in
arrays of their own. Where a function raises after the library ran
(ChannelError, MemoryError), the arrays may hold results in part.

Conversions take any value, NaN and infinities included, and give the
library's result for each element in the shapes above. A direction that is
not finite has no pixel: it gives a NaN off-axis angle and a pixel that must
not be used (the library's (0, 0, NaN) from Camera.to_pixel); keep the
points where np.isfinite(off_axis). What would describe a camera that cannot
exist, or be written into the camera's files, is checked instead: a Camera
refuses such parameters unless made with any_camera=True, q16.from_degrees
refuses degrees a q16 cannot hold, and every call that writes a file refuses
NaN and infinities. All of these raise ValueError and change nothing.

Conversions on arrays run without the GIL. Calls that read or write the
library's files (creating a Camera or an Overview, misalignment lookups,
everything about the remote camera, saving the overview configuration) take
one module-wide lock: the platform's configuration reader, which the library
reads its files with, promises one current file for the whole process, so
two threads must not read at once. (The repository's stand-in for that
reader keeps one current file per thread; the camera's reader need not.) A
Camera may be used from several threads; its conversions run side by side,
its setters wait for them.

Files
-----
The library reads fixed files: see vantro.paths(). A Camera's default model
depends on the projection marker file; Camera() sets the model explicitly.
They are the camera's own paths (/etc/vantro/...) until vantro.set_root(dir)
puts them under a copy of a camera's files in dir, as the vantro tool's
--root does.
"""
import collections as _collections
import errno as _errno
import math as _math
import os as _os
import re as _re
import stat as _stat
import warnings as _warnings

import numpy as _np

from . import _core
from . import q16
from ._args import one as _one
from ._args import result as _result
from ._args import run as _run
from ._args import scalar_float as _float
from ._args import scalar_int as _int
from ._args import scalar_uint32 as _uint32
from ._calibration import Calibration, calibrate

__all__ = [
    "Camera", "Overview", "Compensator", "ChannelError", "MODELS", "REMOTE_CHANNELS", "paths", "set_root", "root",
    "q16",
    "pixels_to_screen", "screen_to_pixels",
    "pan_delta", "pan_delta_q16", "wrap_pan", "great_circle", "great_circle_q16",
    "zoom_magnification", "zoom_magnification_q16", "zoom_fov", "zoom_fov_q16",
    "to_vector", "from_vector",
    "set_remote_center", "remote_calibration", "calibrate", "Calibration",
]

__version__ = _core.__version__

#: Lens projection models by name: the codes the library uses, in the
#: library's order.
MODELS = dict(_core.LENS_MODELS)
_MODEL_NAMES = {code: name for name, code in MODELS.items()}
_MODEL_LIST = ", ".join(f"{name} ({code})" for name, code in MODELS.items())

_F32 = _np.float32
_I32 = _np.int32


def paths():
    """The library's fixed files as this module sees them, by role:
    projection_marker, misalignment_data, config_dir, remote_config,
    remote_config_new (the file the remote configuration is rewritten
    through), ovra_config, ovra_backup (absolute paths, str)."""
    return dict(_core.paths())


def set_root(path):
    """Puts every file the library reads or writes under the directory path:
    set_root("cam") makes the overview configuration cam/etc/vantro/ovra.conf,
    and so on for every file of vantro.paths(). This is what the vantro
    tool's --root does, a copy of a camera's files standing in for the
    camera. set_root("/") gives back the camera's own paths, which the
    module uses until set_root is called.

    path is a str or os.PathLike naming an existing directory (symbolic
    links followed). A relative path is taken from the current directory at
    the call, and trailing slashes are dropped; nothing else in it is
    changed. The directories below it (etc/vantro, var/run/ptz, ...) need not
    exist: the library reports a missing file as it would on the camera.

    Raises TypeError for anything but a str or path, ValueError for an empty
    path (give "/" for the camera's own files), FileNotFoundError for a path
    that does not exist and NotADirectoryError for one that is not a
    directory; the root is then left as it was.

    The root is one for the whole process. set_root takes the module lock of
    the file operations, so none of them sees half a change, but a call on
    another thread may run under either root: choose the root before other
    threads use the library's files. Cameras and Overviews made before keep
    working; each later file operation uses the new root.
    """
    path = _os.fspath(path)
    if not isinstance(path, str):
        raise TypeError(f"path: expected a str or os.PathLike of str, got {type(path).__name__}")
    if path == "":
        raise ValueError('path: give a directory ("/" for the camera\'s own files)')
    mode = _os.stat(path).st_mode
    if not _stat.S_ISDIR(mode):
        raise NotADirectoryError(_errno.ENOTDIR, _os.strerror(_errno.ENOTDIR), path)
    if not _os.path.isabs(path):
        path = _os.path.join(_os.getcwd(), path)
    _core.set_root(path.rstrip("/"))


def root():
    """The directory the library's files lie under (str, absolute): "/" for
    the camera's own paths, otherwise the directory last given to
    vantro.set_root, without trailing slashes. set_root(root()) changes
    nothing."""
    return _core.root() or "/"


def _path(role):
    return _core.paths()[role]


def _os_error(err, what, path):
    """An OSError for a failed library file operation: its errno when the
    library left one, the operation and the library's result."""
    if err:
        return OSError(err, f"{_os.strerror(err)} ({what}: library result -1)", path)
    return OSError(f"{what} failed (library result -1): {path}")


#: The remote camera's channels the library can read back: the
#: configuration reader finds channel N in the section [channel_N], and the
#: library names that section in 15 characters with the NUL, which leaves six
#: for the number. Outside this range no section is ever read.
REMOTE_CHANNELS = range(-99999, 999999 + 1)


def _out_of_reach(channel):
    return (f"channel {channel} lies outside the channels the library can read back "
            f"({REMOTE_CHANNELS.start} to {REMOTE_CHANNELS.stop - 1}: the name of its section would be "
            "longer than the library reads)")


def _sections_taken_for(channel, path):
    """The header lines of the remote configuration that the library's
    rewrite takes for the channel's, as text: a whole line (ended by a line
    end) from '[' to ']' that scanf's "[channel_%d]" reads as the channel,
    such as [channel_02] for channel 2. Empty when the file cannot be read."""
    try:
        with open(path, "rb") as f:
            lines = f.read().split(b"\n")[:-1]
    except OSError:
        return []
    found = []
    for line in lines:
        if not (line.startswith(b"[channel_") and line.endswith(b"]")):
            continue
        m = _re.match(rb"[ \t\n\v\f\r]*([+-]?[0-9]+)", line[len(b"[channel_"):])
        if m and int(m.group(1)) == channel:
            found.append(line.decode("utf-8", "backslashreplace"))
    return found


def _unread_sections(channel, path):
    """The sections taken for the channel that the configuration reader does
    not read as it (it reads [channel_N] with N as %d prints it, blanks
    inside the brackets aside)."""
    name = f"channel_{channel}"
    return [s for s in _sections_taken_for(channel, path) if s[1:-1].strip(" \t") != name]


class ChannelError(LookupError):
    """The remote camera's channel is not available, and the message says
    which cause: the configuration file is missing; or it lacks the channel's
    section [channel_N] or one of its four values (center_pan, center_tilt,
    calibration_status, auto_calibrated), and it names a section such as
    [channel_02] that the library writes for the channel but does not read
    as it; or the channel lies outside vantro.REMOTE_CHANNELS, whose
    sections the library never reads.

    Attributes: channel (int), path (the configuration file)."""

    def __init__(self, channel, path):
        self.channel = channel
        self.path = path
        if channel not in REMOTE_CHANNELS:
            why = _out_of_reach(channel)
        elif _os.path.exists(path):
            why = (f"{path} has no complete section [channel_{channel}] (center_pan, center_tilt, "
                   "calibration_status and auto_calibrated)")
            unread = _unread_sections(channel, path)
            if unread:
                why += (f"; {', '.join(unread)} is written for channel {channel} but not read as it "
                        f"(only [channel_{channel}] is)")
        else:
            why = f"{path} does not exist"
        super().__init__(f"channel {channel} is not available: {why}")


# --- what a camera can be ---------------------------------------------------------

_PASS = "; any_camera=True passes it to the library as it is"


def _camera_angle(value, name, storage):
    """A pan, tilt or field of view given in degrees, as float32: finite, and
    in q16 storage within the q16 range, unless the camera takes any value."""
    v = _float(value, name)
    if not _math.isfinite(v):
        raise ValueError(f"{name}: {value!r} is not a finite number{_PASS}")
    if storage == "q16":
        try:
            q16._check_range(v, name)
        except ValueError as e:
            raise ValueError(f"{e} (the camera stores q16){_PASS}") from None
    return v


def _stored(degrees, storage):
    """A field of view in degrees as the context gives it back: float32 in
    float storage, the library's q16 rounding of it in q16 storage."""
    if storage == "q16":
        return float(q16.to_degrees(q16.from_degrees(degrees)))
    return degrees


def _check_fov(name, given, stored, model, dewarp):
    """The vantro tool's rule for a field of view (its --any-camera lifts
    it), on the value as stored: above 0, and for a rectilinear lens below
    180 degrees, whose picture would otherwise be infinitely wide. A code
    that names no model acts as rectilinear; the dewarped picture maps angles
    linearly and has no such limit."""
    given = given if isinstance(given, str) else str(_F32(given))
    if not stored > 0.0:
        raise ValueError(f"{name} {given}: a field of view is above 0 degrees{_PASS}")
    rectilinear = _MODEL_NAMES.get(model, "rectilinear") == "rectilinear"
    if rectilinear and not dewarp and stored >= 180.0:
        raise ValueError(f"{name} {given}: a rectilinear lens (the model in use) sees less than 180 degrees "
                         f"across; choose another model{_PASS}")


def _check_size(width, height):
    if width <= 0 or height <= 0:
        raise ValueError(f"size: {width}x{height}: width and height must be positive{_PASS}")


def _model_code(model):
    if isinstance(model, str):
        try:
            return MODELS[model]
        except KeyError:
            raise ValueError(f"model: unknown model {model!r} ({_MODEL_LIST}, or a code)") from None
    return _int(model, "model")


class Camera:
    """One view of the camera: a library context (vantro_context).

    Camera(pan=0, tilt=0, hfov=60, vfov=None, size=(1920, 1080), rotation=0,
           model="rectilinear", storage="float", dewarp=False, any_camera=False)

    pan, tilt
        Where the camera looks, degrees.
    hfov, vfov
        Horizontal and vertical field of view, degrees. vfov=None leaves the
        vertical one derived from hfov and the picture's aspect ratio, as the
        library does, until one is set; once set it stays set (the library
        never clears it).
    size
        Picture (width, height) in pixels.
    rotation
        Picture rotation code in degrees: 0, 90, 180, 270 or 360; the library
        stores any code, and maps every position to the picture centre for
        the others.
    model
        Lens projection model, a name or code: "orthographic" (0),
        "equidistant" (1) or "rectilinear" (2); other codes are stored and
        act as rectilinear.
    storage
        "float" (vantro_context_create_f) keeps the four angles as float
        degrees, "q16" (vantro_context_create) as Q16.16 fixed point, rounded
        to 1/65536 degree. Fixed at creation.
    dewarp
        The dewarp status, read by to_ptz_q16(..., relative=True) only.
    any_camera
        False: only a camera that can exist, as the vantro tool takes it
        (ValueError otherwise, here and from every setter, which then changes
        nothing): finite angles (in q16 storage within the q16 range),
        fields of view above 0 degrees and, for a rectilinear lens that is
        not dewarped, below 180 (judged as stored), a picture of positive
        width and height. True, like the tool's --any-camera: every value
        goes to the library as it is, to explore its edge behaviour (a zero
        field of view, an empty picture, NaN). Fixed at creation.

    Creating a camera reads the library's files (the projection marker and
    the misalignment calibration, see vantro.paths()).

    The conversions take scalars or arrays, broadcast against each other,
    and return float32 (angles, screen coordinates) and int32 (pixels, q16)
    arrays of the broadcast shape, or numpy scalars for scalar arguments;
    see help(vantro) for the dtype rules.
    """

    __slots__ = ("_ctx", "_any_camera", "__weakref__")

    def __init__(self, pan=0.0, tilt=0.0, hfov=60.0, vfov=None, size=(1920, 1080), rotation=0,
                 model="rectilinear", storage="float", dewarp=False, any_camera=False):
        if storage not in ("float", "q16"):
            raise ValueError(f"storage: {storage!r} is neither 'float' nor 'q16'")
        self._any_camera = bool(any_camera)
        pan, tilt = self._angle(pan, "pan", storage), self._angle(tilt, "tilt", storage)
        hfov = self._angle(hfov, "hfov", storage)
        vfov = None if vfov is None else self._angle(vfov, "vfov", storage)
        width, height = self._size_of(size)
        rotation = _int(rotation, "rotation")
        model = _model_code(model)
        dewarp = bool(dewarp)
        if not self._any_camera:
            _check_size(width, height)
            for name, v in (("hfov", hfov), ("vfov", vfov)):
                if v is not None:
                    _check_fov(name, v, _stored(v, storage), model, dewarp)
        self._ctx = _core.Context(storage == "float")
        self._ctx.set_pic_dim(width, height)
        self._ctx.set_pantilt_f(pan, tilt)
        self._ctx.set_hfov_f(hfov)
        if vfov is not None:
            self._ctx.set_vfov_f(vfov)
        self._ctx.set_pic_rot(rotation)
        self._ctx.set_projection_type(model)
        self._ctx.set_dewarp(1 if dewarp else 0)

    @staticmethod
    def _size_of(size):
        try:
            width, height = size
        except (TypeError, ValueError):
            raise TypeError(f"size: expected (width, height), got {size!r}") from None
        return _int(width, "width"), _int(height, "height")

    def _angle(self, value, name, storage=None):
        if self._any_camera:
            return _float(value, name)
        return _camera_angle(value, name, storage or self.storage)

    def _check_fovs(self, hfov=None, vfov=None, model=None, dewarp=None):
        """The tool's rule for the fields of view the camera would have with
        the changes given: a field of view as (given, stored degrees), None
        for what is unchanged."""
        if self._any_camera:
            return
        model = self.model if model is None else model
        dewarp = self.dewarp if dewarp is None else dewarp
        fovs = [("hfov", hfov or (self.hfov, self.hfov))]
        if vfov is not None or self.vfov_is_set:
            fovs.append(("vfov", vfov or (self.vfov, self.vfov)))
        for name, (given, stored) in fovs:
            _check_fov(name, given, float(stored), model, dewarp)

    @property
    def any_camera(self):
        """True when the camera takes any value (Camera(..., any_camera=True)),
        False when it takes only a camera that can exist (see Camera)."""
        return self._any_camera

    def __repr__(self):
        def f(v):
            return str(_F32(v))
        vfov = f(self.vfov) if self.vfov_is_set else "None"
        model = _MODEL_NAMES.get(self.model)
        model = repr(model) if model is not None else str(self.model)
        any_camera = ", any_camera=True" if self._any_camera else ""
        return (f"vantro.Camera(pan={f(self.pan)}, tilt={f(self.tilt)}, hfov={f(self.hfov)}, "
                f"vfov={vfov}, size={self.size}, rotation={self.rotation}, model={model}, "
                f"storage={self.storage!r}, dewarp={self.dewarp}{any_camera})")

    # --- the view ----------------------------------------------------------------

    @property
    def storage(self):
        """How the four angles are stored: "float" or "q16" (fixed at creation)."""
        return "float" if self._ctx.float_mode else "q16"

    @property
    def pan(self):
        """Pan of the camera, degrees (float32; vantro_get_pantilt_f)."""
        return _F32(self._ctx.get_pantilt_f()[0])

    @pan.setter
    def pan(self, value):
        self._ctx.set_angle_f(True, self._angle(value, "pan"))

    @property
    def tilt(self):
        """Tilt of the camera, degrees, 0 the horizon, +90 straight up (float32)."""
        return _F32(self._ctx.get_pantilt_f()[1])

    @tilt.setter
    def tilt(self, value):
        self._ctx.set_angle_f(False, self._angle(value, "tilt"))

    @property
    def pan_q16(self):
        """Pan of the camera, raw q16 degrees (int; vantro_get_pantilt_x)."""
        return self._ctx.get_pantilt_x()[0]

    @pan_q16.setter
    def pan_q16(self, value):
        self._ctx.set_angle_x(True, _int(value, "pan_q16"))

    @property
    def tilt_q16(self):
        """Tilt of the camera, raw q16 degrees (int)."""
        return self._ctx.get_pantilt_x()[1]

    @tilt_q16.setter
    def tilt_q16(self, value):
        self._ctx.set_angle_x(False, _int(value, "tilt_q16"))

    def set_pantilt(self, pan, tilt):
        """Set pan and tilt, degrees (vantro_set_pantilt_f)."""
        self._ctx.set_pantilt_f(self._angle(pan, "pan"), self._angle(tilt, "tilt"))

    def set_pantilt_q16(self, pan, tilt):
        """Set pan and tilt, raw q16 degrees (vantro_set_pantilt_x)."""
        self._ctx.set_pantilt_x(_int(pan, "pan"), _int(tilt, "tilt"))

    @property
    def hfov(self):
        """Horizontal field of view, degrees (float32)."""
        return _F32(self._ctx.get_hfov_f())

    @hfov.setter
    def hfov(self, value):
        value = self._angle(value, "hfov")
        self._check_fovs(hfov=(value, _stored(value, self.storage)))
        self._ctx.set_hfov_f(value)

    @property
    def hfov_q16(self):
        """Horizontal field of view, raw q16 degrees (int)."""
        return self._ctx.get_hfov_x()

    @hfov_q16.setter
    def hfov_q16(self, value):
        value = _int(value, "hfov_q16")
        self._check_fovs(hfov=(f"{value} (raw q16)", q16.to_degrees(value)))
        self._ctx.set_hfov_x(value)

    @property
    def vfov(self):
        """Vertical field of view, degrees (float32): as set, or while none was
        set derived as 2 atan(tan(hfov / 2) * height / width).

        Setting it marks it as set for good; setting None raises ValueError
        (the library never returns to deriving it)."""
        return _F32(self._ctx.get_vfov_f())

    @vfov.setter
    def vfov(self, value):
        if value is None:
            raise ValueError("vfov: a vertical field of view, once set, stays set; "
                             "create a new Camera with vfov=None to derive it")
        value = self._angle(value, "vfov")
        self._check_fovs(vfov=(value, _stored(value, self.storage)))
        self._ctx.set_vfov_f(value)

    @property
    def vfov_q16(self):
        """Vertical field of view, raw q16 degrees (int), stored or derived."""
        return self._ctx.get_vfov_x()

    @vfov_q16.setter
    def vfov_q16(self, value):
        if value is None:
            raise ValueError("vfov_q16: a vertical field of view, once set, stays set")
        value = _int(value, "vfov_q16")
        self._check_fovs(vfov=(f"{value} (raw q16)", q16.to_degrees(value)))
        self._ctx.set_vfov_x(value)

    @property
    def vfov_is_set(self):
        """True once a vertical field of view was set; False while it is derived."""
        return self._ctx.vfov_set

    @property
    def size(self):
        """Picture (width, height) in pixels."""
        return self._ctx.get_pic_dim()

    @size.setter
    def size(self, value):
        width, height = self._size_of(value)
        if not self._any_camera:
            _check_size(width, height)
        self._ctx.set_pic_dim(width, height)

    @property
    def rotation(self):
        """Picture rotation code, degrees: 0, 90, 180, 270 or 360 are supported;
        any other code is stored and maps every position to the centre."""
        return self._ctx.get_pic_rot()

    @rotation.setter
    def rotation(self, value):
        self._ctx.set_pic_rot(_int(value, "rotation"))

    @property
    def model(self):
        """Lens projection model code (int): 0 orthographic, 1 equidistant,
        2 rectilinear; any other code acts as rectilinear. Set it by name or code."""
        return self._ctx.get_projection_type()

    @model.setter
    def model(self, value):
        value = _model_code(value)
        self._check_fovs(model=value)
        self._ctx.set_projection_type(value)

    @property
    def model_name(self):
        """"orthographic", "equidistant" or "rectilinear"; None for other codes."""
        return _MODEL_NAMES.get(self.model)

    @property
    def dewarp(self):
        """Dewarp status (bool): with it, to_ptz_q16(..., relative=True) maps the
        picture linearly to angles."""
        return self._ctx.get_dewarp()

    @dewarp.setter
    def dewarp(self, value):
        self._check_fovs(dewarp=bool(value))
        self._ctx.set_dewarp(1 if value else 0)

    # --- projections, float --------------------------------------------------------

    def to_pixel(self, pan, tilt, *, out=None):
        """Pixel at which a direction is seen: (x, y, off_axis).

        pan, tilt: direction in degrees (float32).
        x, y: int32 pixel, origin top-left, rounded to the nearest pixel
        corner; positions outside the picture are not limited.
        off_axis: float32 angle between the direction and the optical axis,
        degrees, 0 to 180; above 90 the direction lies behind the camera and
        the pixel is that of its mirror image in front.

        A zero field of view gives the picture centre and off_axis 0; an
        unsupported rotation code the centre with the true angle. A pan or
        tilt that is not finite gives off_axis NaN and a pixel that must not
        be used ((0, 0) from the library).
        (vantro_to_pixel_f2_batch)"""
        _, outs, scalar = _run(self._ctx.to_pixel_f2, (),
                               [(pan, "f", "pan"), (tilt, "f", "tilt")], [_I32, _I32, _F32], out=out)
        return _result(outs, scalar)

    def to_screen(self, pan, tilt, *, out=None):
        """Normalised screen position of a direction: (sx, sy, off_axis).

        pan, tilt: degrees. sx from -1 (left edge) to +1 (right edge), sy from
        -1 (bottom) to +1 (top), float32, not limited to the picture;
        off_axis as in to_pixel. A pan or tilt that is not finite gives NaN
        for all three. (vantro_ptz_to_screen_batch)"""
        _, outs, scalar = _run(self._ctx.ptz_to_screen, (),
                               [(pan, "f", "pan"), (tilt, "f", "tilt")], [_F32, _F32, _F32], out=out)
        return _result(outs, scalar)

    def from_screen(self, sx, sy, *, out=None):
        """Direction seen at a normalised screen position: (pan, tilt).

        sx, sy: screen coordinates as in to_screen. pan: float32 degrees
        wrapped into [-180, 180]; tilt: float32 degrees, -270 to 270: beyond
        +-90 the direction lies past the zenith or nadir as seen from the
        camera's pan. A zero field of view gives the camera's own direction;
        in the orthographic model a position with no direction gives NaN.
        (vantro_screen_to_ptz, once per element)"""
        _, outs, scalar = _run(self._ctx.screen_to_ptz, (),
                               [(sx, "f", "sx"), (sy, "f", "sy")], [_F32, _F32], out=out)
        return _result(outs, scalar)

    def to_ptz(self, x, y, relative=False, *, out=None):
        """Direction seen at a pixel: (pan, tilt), float32 degrees.

        x, y: int32 pixel of the width x height picture, origin top-left,
        whatever the rotation.

        relative=False: the absolute direction, pan wrapped into [-180, 180],
        tilt from -270 to 270 (beyond +-90: past the zenith or nadir).
        relative=True: the turn from the camera's direction to it, (dpan,
        dtilt) = direction minus camera, each reduced once by 360 when beyond
        +-360 but not brought into +-180 (across the pan seam the short turn
        comes shifted by 360).

        A zero field of view gives the camera's own direction (a turn of 0).
        (vantro_to_ptz_f_batch, vantro_to_ptz_f_rel_batch)"""
        _, outs, scalar = _run(self._ctx.to_ptz_f, (bool(relative),),
                               [(x, "i", "x"), (y, "i", "y")], [_F32, _F32], out=out)
        return _result(outs, scalar)

    def panorama_to_ptz(self, x, y, *, out=None):
        """Pan and tilt, float32 degrees, of pixel (x, y) of an equirectangular
        panorama that this camera describes: width x height pixels covering
        hfov x vfov degrees, centred on the camera's pan and tilt.
        (vantro_panorama_spherical_to_remote_ptz, once per element)"""
        _, outs, scalar = _run(self._ctx.panorama_to_ptz, (),
                               [(x, "i", "x"), (y, "i", "y")], [_F32, _F32], out=out)
        return _result(outs, scalar)

    # --- projections, fixed point ----------------------------------------------------

    def to_pixel_q16(self, pan, tilt, *, out=None):
        """Pixel of the displayed picture at which a direction is seen, fixed
        point: (x, y, off_axis).

        pan, tilt: raw q16 degrees (int32). x, y: int32 pixel, rounded down
        and limited to ten picture sizes either way of the top-left corner
        (-10 * width to 10 * width, the same for y). off_axis: raw q16
        degrees (above 90: behind the camera). Within 30 degrees of the
        horizon a direction more than 89 degrees to the side is taken as 89
        degrees to the side. A zero (or too narrow) field of view or a zero
        picture size gives the picture centre and 0. (vantro_to_pixel_x2_batch)"""
        _, outs, scalar = _run(self._ctx.to_pixel_x2, (),
                               [(pan, "i", "pan"), (tilt, "i", "tilt")], [_I32, _I32, _I32], out=out)
        return _result(outs, scalar)

    def to_ptz_q16(self, x, y, relative=False, *, out=None):
        """Direction seen at a pixel of the displayed picture, fixed point:
        (pan, tilt) in raw q16 degrees (int32).

        relative=False: pan in [-180, 180], tilts beyond +-90 over the zenith
        or nadir; pixels beyond the right or bottom edge count as on it, up
        to a coordinate of 32767 (a q16 holds a pixel coordinate in its
        integer part; larger ones wrap round by 65536).
        relative=True: direction minus camera, each reduced by whole turns
        into [-360, 360]; with the dewarp status set the picture maps linearly
        to angle instead (pan -hfov/2 to +hfov/2 across it, absolute and
        wrapped once; tilt +vfov/2 to -vfov/2 around the camera's tilt).
        (vantro_to_ptz_x_batch, vantro_to_ptz_x_rel_batch)"""
        _, outs, scalar = _run(self._ctx.to_ptz_x, (bool(relative),),
                               [(x, "i", "x"), (y, "i", "y")], [_I32, _I32], out=out)
        return _result(outs, scalar)

    # --- misalignment ------------------------------------------------------------------

    @property
    def misalignment_status(self):
        """State of the misalignment calibration: 0 not loaded (the calibration
        file was absent; every lookup tries again to load it), 1 loaded, 2
        unavailable. The lookups use the table only while it is 1.

        Setting 1 makes the lookups use a table built by set_misalignment
        without a calibration file (and stops them from loading the file);
        0 makes the next lookup load the file again if it exists."""
        return self._ctx.misalignment()[0]

    @misalignment_status.setter
    def misalignment_status(self, value):
        value = _int(value, "misalignment_status")
        if value not in (0, 1, 2):
            raise ValueError(f"misalignment_status: {value} is not 0, 1 or 2")
        self._ctx.set_misalignment_status(value)

    @property
    def opt_offset(self):
        """The optical calibration text ("zoom,pan,tilt;..."), or None."""
        return self._ctx.misalignment()[1]

    @property
    def mech_offset(self):
        """The mechanical calibration text ("pan,tilt"), or None."""
        return self._ctx.misalignment()[2]

    @property
    def pan_rotation_steps(self):
        """Motor steps per full pan turn (0: unknown, the pan offset is 0)."""
        return self._ctx.misalignment()[3]

    @pan_rotation_steps.setter
    def pan_rotation_steps(self, value):
        self._set_steps(pan=value)

    @property
    def tilt_rotation_steps(self):
        """Motor steps per full tilt turn (0: unknown, the tilt offset is 0)."""
        return self._ctx.misalignment()[4]

    @tilt_rotation_steps.setter
    def tilt_rotation_steps(self, value):
        self._set_steps(tilt=value)

    def _set_steps(self, pan=None, tilt=None):
        _, _, _, p, t = self._ctx.misalignment()
        p = p if pan is None else _uint32(pan, "pan_rotation_steps")
        t = t if tilt is None else _uint32(tilt, "tilt_rotation_steps")
        self._ctx.set_rotation_steps(p, t)

    @property
    def misalignment_table(self):
        """The calibration table: a list of (zoom, pan_offset, tilt_offset), zoom
        in the calibration's unit (float32, or raw q16 int in q16 storage),
        offsets in motor steps."""
        fm = self._ctx.float_mode
        return [(_F32(z) if fm else int(z), p, t) for z, p, t in self._ctx.misalignment_table()]

    def set_misalignment(self, opt_offset, mech_offset):
        """Set the two calibration texts and build the table from them
        (vantro_set_misalignment_data).

        opt_offset: "zoom,pan,tilt" items separated by ";" (zoom in the
        calibration's unit, positions in motor steps); mech_offset:
        "pan,tilt" in motor steps. The lookups use the table while
        misalignment_status is 1 (set it when no calibration file was
        loaded), and need pan_rotation_steps and tilt_rotation_steps for
        offsets other than 0.

        ValueError when the library cannot read a text: an unreadable
        mechanical text leaves the previous table, an unreadable optical item
        leaves none."""
        for name, v in (("opt_offset", opt_offset), ("mech_offset", mech_offset)):
            if not isinstance(v, str):
                raise TypeError(f"{name}: expected a str, got {type(v).__name__}")
            if "\0" in v:
                raise ValueError(f"{name}: contains a NUL character")
        if self._ctx.set_misalignment_texts(opt_offset, mech_offset) != 0:
            raise ValueError(f"the library cannot read the calibration texts "
                             f"(opt_offset {opt_offset!r}, mech_offset {mech_offset!r})")

    def misalignment_offset(self, zoom, tilt, *, out=None):
        """Pan and tilt misalignment, float32 degrees, at a zoom (in the unit of
        the calibration table) and a camera tilt (degrees): (pan_offset,
        tilt_offset); 0 without calibration. The first lookup loads the
        calibration file while it is missing.
        (vantro_get_misalignment_offset_f, once per element)"""
        _, outs, scalar = _run(self._ctx.get_misalignment_offset_f, (),
                               [(zoom, "f", "zoom"), (tilt, "f", "tilt")], [_F32, _F32], out=out)
        return _result(outs, scalar)

    def misalignment_offset_q16(self, zoom, tilt, *, out=None):
        """misalignment_offset in fixed point: zoom, tilt and the results in raw
        q16 (int32). (vantro_get_misalignment_offset)"""
        _, outs, scalar = _run(self._ctx.get_misalignment_offset_x, (),
                               [(zoom, "i", "zoom"), (tilt, "i", "tilt")], [_I32, _I32], out=out)
        return _result(outs, scalar)

    def compensate(self, zoom, pan, tilt, undo=False, *, out=None):
        """A direction moved by the misalignment at a zoom and its tilt:
        (pan, tilt), float32 degrees; undo=True takes the misalignment back.
        (vantro_compensate_misalignment_offset_f, once per element)"""
        _, outs, scalar = _run(self._ctx.compensate_f, (0 if undo else 1,),
                               [(zoom, "f", "zoom"), (pan, "f", "pan"), (tilt, "f", "tilt")],
                               [_F32, _F32], out=out)
        return _result(outs, scalar)

    def compensate_q16(self, zoom, pan, tilt, undo=False, *, out=None):
        """compensate in fixed point: raw q16 (int32) in and out.
        (vantro_compensate_misalignment_offset)"""
        _, outs, scalar = _run(self._ctx.compensate_x, (0 if undo else 1,),
                               [(zoom, "i", "zoom"), (pan, "i", "pan"), (tilt, "i", "tilt")],
                               [_I32, _I32], out=out)
        return _result(outs, scalar)

    # --- remote camera -------------------------------------------------------------------

    def remote_center(self, channel):
        """Put the remote camera channel's calibrated centre into this camera's
        pan and tilt, and return it as (pan, tilt), float32 degrees
        (vantro_get_remote_center). ChannelError when the channel is not
        available (the camera unchanged)."""
        channel = _int(channel, "channel")
        if self._ctx.get_remote_center(channel) != 0:
            raise ChannelError(channel, _path("remote_config"))
        return self.pan, self.tilt

    def remote_fov(self):
        """Set both fields of view from the lens section of the remote
        configuration (vfov of group lens_fov; the horizontal one by the
        picture's aspect ratio), and return them as (hfov, vfov), float32
        degrees. The vertical one stays set (vfov_is_set becomes True).
        (vantro_get_remote_fov)

        ValueError for a picture of zero area, FileNotFoundError when the
        file is missing, OSError when it cannot be read, LookupError when it
        holds no readable vfov."""
        if self._ctx.get_remote_fov() != 0:
            path = _path("remote_config")
            w, h = self.size
            if w * h == 0:
                raise ValueError(f"remote_fov: the picture {w}x{h} has no area")
            if not _os.path.exists(path):
                raise FileNotFoundError(_errno.ENOENT, "no remote configuration", path)
            try:
                with open(path, "rb"):
                    pass
            except OSError as e:
                raise OSError(e.errno, f"{e.strerror} (vantro_get_remote_fov)", path) from None
            raise LookupError(f"remote_fov: {path} has no readable vfov in its group lens_fov")
        return self.hfov, self.vfov

    def to_remote_ptz(self, x, y, *, out=None):
        """Remote pan and tilt, raw q16 degrees (int32), that aim the remote
        camera at pixel (x, y) of this picture (vantro_to_remote_ptz, once per
        element). The camera's pan and tilt must hold the channel's centre
        (remote_center). Lenses of 100 degrees or more go through a window of
        the picture, which creates a context (and reads the library's files)
        per element. Pictures must be 1 to 32767 pixels each way.
        MemoryError when a temporary context cannot be allocated."""
        status, outs, scalar = _run(self._ctx.to_remote_ptz, (),
                                    [(x, "i", "x"), (y, "i", "y")], [_I32, _I32], out=out)
        if status != 0:
            raise MemoryError("to_remote_ptz: no memory for a temporary context")
        return _result(outs, scalar)

    def to_remote_zoom(self, x, y, width, *, out=None):
        """Horizontal angle, raw q16 degrees (int32), spanned on row y by a
        region width pixels wide centred on column x: the field of view the
        remote camera needs for it (vantro_to_remote_zoom, once per element)."""
        _, outs, scalar = _run(self._ctx.to_remote_zoom, (),
                               [(x, "i", "x"), (y, "i", "y"), (width, "i", "width")], [_I32], out=out)
        return _one(outs, scalar)

    def remote_to_pixel(self, pan, tilt, channel, *, out=None):
        """Pixel of this picture at which the channel's remote direction is seen:
        (x, y, ok).

        pan, tilt: remote direction, raw q16 degrees (int32). x, y: int32
        pixel; ok: bool, False where the search of a wide lens (100 degrees or
        more) found no pixel within half a degree (x and y are -1 there).

        The library puts the channel's centre into this camera's pan and tilt
        (and leaves it there). ChannelError when the channel is not available.
        (vantro_remote_to_pixel, once per element)"""
        channel = _int(channel, "channel")
        status, outs, scalar = _run(self._ctx.remote_to_pixel, (channel,),
                                    [(pan, "i", "pan"), (tilt, "i", "tilt")], [_I32, _I32, _np.bool_], out=out)
        if status != 0:
            raise ChannelError(channel, _path("remote_config"))
        return _result(outs, scalar)


def _finite(value, name):
    """A float argument of a file write, as float32: NaN and infinities
    (also a float64 beyond the float32 range) are refused."""
    v = _float(value, name)
    if not _math.isfinite(v):
        raise ValueError(f"{name}: {value!r} is not a finite number; nothing was written")
    return v


def set_remote_center(channel, pan, tilt, calibration_status=0, auto_calibrated=0):
    """Write a remote camera channel's centre (pan and tilt, degrees, stored
    with six decimals) and its two calibration flags into the remote
    configuration file, rewriting it atomically and keeping every other line
    (vantro_set_remote_center).

    ValueError, with nothing written, for a channel outside
    vantro.REMOTE_CHANNELS (-99999 to 999999), which the library could never
    read back, and for a pan or tilt that is not finite. OSError, with the
    path and errno, when the write fails.

    The library writes into every section it takes for the channel and adds
    [channel_N] only when there is none: a file whose only section for
    channel 2 is [channel_02] gets the values there, where the library does
    not read them. A UserWarning then names the section; the channel stays
    unavailable until the file has [channel_N] itself."""
    channel = _int(channel, "channel")
    if channel not in REMOTE_CHANNELS:
        raise ValueError(f"channel: {_out_of_reach(channel)}; nothing was written")
    pan, tilt = _finite(pan, "pan"), _finite(tilt, "tilt")
    rc, err = _core.set_remote_center(channel, pan, tilt, _int(calibration_status, "calibration_status"),
                                      _int(auto_calibrated, "auto_calibrated"))
    path = _path("remote_config")
    if rc != 0:
        raise _os_error(err, f"vantro_set_remote_center (channel {channel})", path)
    if _core.get_remote_calibrated(channel) is None:
        unread = _unread_sections(channel, path) or ["its section"]
        _warnings.warn(f"channel {channel} was written into {', '.join(unread)} of {path}, which the library "
                       f"does not read as channel {channel} (it reads [channel_{channel}]): the channel stays "
                       "unavailable", UserWarning, stacklevel=2)


def remote_calibration(channel):
    """A remote camera channel's (calibration_status, auto_calibrated), as stored
    (vantro_get_remote_calibrated). ChannelError when not available."""
    channel = _int(channel, "channel")
    r = _core.get_remote_calibrated(channel)
    if r is None:
        raise ChannelError(channel, _path("remote_config"))
    return tuple(r)


# --- context-free conversions ------------------------------------------------------


def pixels_to_screen(width, height, x, y, *, out=None):
    """Pixel (x, y) of a width x height picture to normalised screen
    coordinates (sx, sy), float32; a zero size gives inf or NaN.
    (vantro_pixels_to_screen)"""
    _, outs, scalar = _run(_core.pixels_to_screen, (),
                           [(width, "i", "width"), (height, "i", "height"), (x, "i", "x"), (y, "i", "y")],
                           [_F32, _F32], out=out)
    return _result(outs, scalar)


def screen_to_pixels(width, height, sx, sy, *, out=None):
    """Screen position (sx, sy) to the nearest pixel corner (x, y), int32, of a
    width x height picture: halves upward, negative results toward zero,
    results beyond the int range saturate, NaN gives 0.
    (vantro_screen_to_pixels)"""
    _, outs, scalar = _run(_core.screen_to_pixels, (),
                           [(width, "i", "width"), (height, "i", "height"), (sx, "f", "sx"), (sy, "f", "sy")],
                           [_I32, _I32], out=out)
    return _result(outs, scalar)


# --- angle utilities ------------------------------------------------------------------


def pan_delta(a, b, *, out=None):
    """Difference between pans a and b the short way round, float32 degrees,
    0 to 180 for pans less than 360 apart (the fold is made once).
    (vantro_get_pan_delta)"""
    _, outs, scalar = _run(_core.pan_delta_f, (), [(a, "f", "a"), (b, "f", "b")], [_F32], out=out)
    return _one(outs, scalar)


def pan_delta_q16(a, b, *, out=None):
    """pan_delta on raw q16 degrees (int32). (vantro_get_pan_delta_x)"""
    _, outs, scalar = _run(_core.pan_delta_x, (), [(a, "i", "a"), (b, "i", "b")], [_I32], out=out)
    return _one(outs, scalar)


def wrap_pan(pan, *, out=None):
    """A pan brought into [-180, 180] by at most one turn, float32 degrees
    (540 gives 180, 600 gives 240). Float only. (vantro_wrap_pan)"""
    _, outs, scalar = _run(_core.wrap_pan, (), [(pan, "f", "pan")], [_F32], out=out)
    return _one(outs, scalar)


def great_circle(pan1, tilt1, pan2, tilt2, *, out=None):
    """Angle between directions (pan1, tilt1) and (pan2, tilt2), float32
    degrees, 0 to 180. The library limits the cosine to [-1, 1] before its
    arc cosine, so equal directions give 0 or a few millionths of a degree,
    never NaN; an input that is not finite gives NaN.
    (vantro_get_great_circle)"""
    _, outs, scalar = _run(_core.great_circle_f, (),
                           [(pan1, "f", "pan1"), (tilt1, "f", "tilt1"), (pan2, "f", "pan2"),
                            (tilt2, "f", "tilt2")], [_F32], out=out)
    return _one(outs, scalar)


def great_circle_q16(pan1, tilt1, pan2, tilt2, *, out=None):
    """great_circle on raw q16 degrees (int32); slightly large by the library's
    q16 radian factor (90 degrees apart gives about 90.014). The cosine is
    limited to 1 there too, but the fixed-point sines and cosines round, so
    equal directions give 0 to about 0.45 degrees, the resolution of the q16
    arc cosine next to 0. (vantro_get_great_circle_x)"""
    _, outs, scalar = _run(_core.great_circle_x, (),
                           [(pan1, "i", "pan1"), (tilt1, "i", "tilt1"), (pan2, "i", "pan2"),
                            (tilt2, "i", "tilt2")], [_I32], out=out)
    return _one(outs, scalar)


def zoom_magnification(fov, ref_fov, *, out=None):
    """Magnification tan(ref_fov / 2) / tan(fov / 2) of a field of view against
    a reference one, both degrees; float32. (vantro_get_zoom_magnification_f)"""
    _, outs, scalar = _run(_core.zoom_magnification_f, (),
                           [(fov, "f", "fov"), (ref_fov, "f", "ref_fov")], [_F32], out=out)
    return _one(outs, scalar)


def zoom_magnification_q16(fov, ref_fov, *, out=None):
    """zoom_magnification on raw q16 (int32): where the float form gives an
    infinity the largest q16 of that sign, 0 for 0 / 0.
    (vantro_get_zoom_magnification)"""
    _, outs, scalar = _run(_core.zoom_magnification_x, (),
                           [(fov, "i", "fov"), (ref_fov, "i", "ref_fov")], [_I32], out=out)
    return _one(outs, scalar)


def zoom_fov(magnification, ref_fov, aspect, *, out=None):
    """Fields of view (hfov, vfov), float32 degrees, at a magnification of a
    lens whose horizontal field of view at magnification 1 is ref_fov
    (degrees); aspect is width / height. A magnification of 0 gives 180 for
    both (-0.0 gives -180), an aspect of 0 a vfov of 180.
    (vantro_get_zoom_fov)"""
    _, outs, scalar = _run(_core.zoom_fov_f, (),
                           [(magnification, "f", "magnification"), (ref_fov, "f", "ref_fov"),
                            (aspect, "f", "aspect")], [_F32, _F32], out=out)
    return _result(outs, scalar)


def zoom_fov_q16(magnification, ref_fov, aspect, *, out=None):
    """zoom_fov on raw q16 (int32) in and out. (vantro_get_zoom_fov_x)"""
    _, outs, scalar = _run(_core.zoom_fov_x, (),
                           [(magnification, "i", "magnification"), (ref_fov, "i", "ref_fov"),
                            (aspect, "i", "aspect")], [_I32, _I32], out=out)
    return _result(outs, scalar)


def to_vector(pan, tilt, *, out=None):
    """Unit vector (x, y, z), float32, of a direction in degrees: x towards pan
    0 at tilt 0, y towards pan 90, z straight up. Float only.
    (vantro_ptz_to_cartesian_f)"""
    _, outs, scalar = _run(_core.ptz_to_cartesian, (),
                           [(pan, "f", "pan"), (tilt, "f", "tilt")], [_F32, _F32, _F32], out=out)
    return _result(outs, scalar)


def from_vector(x, y, z, *, out=None):
    """Direction (pan, tilt, ok) of a vector of any length: pan in [-180, 180]
    and tilt in [-90, 90], float32 degrees; ok is False (and pan and tilt NaN)
    where the vector's length is not positive. Float only.
    (vantro_cartesian_to_ptz_f)"""
    _, outs, scalar = _run(_core.cartesian_to_ptz, (),
                           [(x, "f", "x"), (y, "f", "y"), (z, "f", "z")], [_F32, _F32, _np.bool_], out=out)
    pan, tilt, ok = outs
    pan[~ok] = _np.nan
    tilt[~ok] = _np.nan
    return _result(outs, scalar)


# --- overview lens ---------------------------------------------------------------------

Compensator = _collections.namedtuple("Compensator", "type A B C D")
Compensator.__doc__ = """A polynomial error compensator of the overview lens: type 1 quadratic
((x*B + x*x*A) + C), 2 cubic (((x2*B + x3*A) + x*C) + D), any other no
correction; coefficients float32."""

_COMPENSATORS = tuple(name for name, _ in _core.OVERVIEW_COMPENSATORS)


def _compensator_property(index, doc):
    def get(self):
        t, a, b, c, d = self._ovra.get_compensator(index)
        return Compensator(t, _F32(a), _F32(b), _F32(c), _F32(d))

    def put(self, value):
        try:
            t, a, b, c, d = value
        except (TypeError, ValueError):
            raise TypeError(f"{_COMPENSATORS[index]}: expected (type, A, B, C, D)") from None
        self._ovra.set_compensator(index, _int(t, "type"), _float(a, "A"), _float(b, "B"),
                                   _float(c, "C"), _float(d, "D"))

    return property(get, put, doc=doc)


def _key_property(index, name, kind, doc):
    """The property of overview key `index` of the library's key table."""
    if kind == "int":
        def get(self):
            return self._ovra.get_key(index)

        def put(self, value):
            self._ovra.set_int_key(index, _int(value, name))
    else:
        def get(self):
            return _F32(self._ovra.get_key(index))

        def put(self, value):
            self._ovra.set_key(index, _float(value, name))
    return property(get, put, doc=doc)


def _not_finite(ovra):
    """The saved values of an overview context that are not finite, by
    attribute name: the file would hold them as nan or inf."""
    values = [(name, ovra.get_key(index)) for index, (name, kind, _) in enumerate(_core.OVERVIEW_KEYS)
              if kind == "float"]
    for index, comp in enumerate(_COMPENSATORS):
        values += ((f"{comp}.{k}", v) for k, v in zip("ABCD", ovra.get_compensator(index)[1:]))
    return [f"{name} = {v}" for name, v in values if not _math.isfinite(v)]


def _refuse_not_finite(ovra, path, what):
    bad = _not_finite(ovra)
    if bad:
        raise ValueError(f"{what}: {', '.join(bad)} would be written into {path}, which takes only finite "
                         "values; nothing was written")


class Overview:
    """The overview lens: a library overview context (vantro_ovra_context)
    mapping the round picture of the camera's panoramic overview lens to PTZ
    angles and back, for the picture size of a Camera.

    Overview(camera) loads the overview configuration file (the library's
    defaults where it is missing; see vantro.paths()). OSError when the file
    exists but cannot be read.
    """

    __slots__ = ("_ovra", "_camera")

    def __init__(self, camera):
        if not isinstance(camera, Camera):
            raise TypeError(f"camera: expected a vantro.Camera, got {type(camera).__name__}")
        ovra, err = _core.Ovra.create()
        if ovra is None:
            path = _path("ovra_config")
            if _os.path.exists(path):
                raise _os_error(err, "vantro_ovra_context_create", path)
            raise MemoryError("vantro_ovra_context_create: no memory")
        self._ovra = ovra
        self._camera = camera

    def __repr__(self):
        f = str
        return (f"<vantro.Overview center=({f(self.center_x)}, {f(self.center_y)}) radius=({f(self.radius_x)}, "
                f"{f(self.radius_y)}) field_angle={f(self.field_angle)} center_pan={f(self.center_pan)} "
                f"center_tilt={f(self.center_tilt)} rotation={self.rotation} mirror={self.mirror} "
                f"picture={self.camera.size}>")

    @property
    def camera(self):
        """The Camera whose picture size the mappings use."""
        return self._camera

    @property
    def rotation(self):
        """Degrees added to a pan before it is mapped into the picture (int; not
        saved in the file)."""
        return self._ovra.get_rotation()

    @rotation.setter
    def rotation(self, value):
        self._ovra.set_rotation(_int(value, "rotation"))

    @property
    def mirror(self):
        """Mirror flag, 0 to 255 (the library keeps the low 8 bits of what is
        set: 256 is off); non-zero negates pans before they are mapped into the
        picture. Not saved in the file."""
        return self._ovra.get_mirror()

    @mirror.setter
    def mirror(self, value):
        self._ovra.set_mirror(_int(value, "mirror"))

    def to_ptz(self, x, y, relative=False, *, out=None):
        """Pan and tilt, float32 degrees, of pixel (x, y) of the overview picture
        (the camera's picture size), corrected by pan_comp and tilt_comp.
        relative=False: absolute PTZ angles, pan wrapped once into [-180, 180];
        relative=True: relative to the lens axis. rotation and mirror are not
        used in this direction. (vantro_ovra_to_ptz_f, vantro_ovra_to_ptz_f_rel,
        once per element)"""
        _, outs, scalar = _run(self._ovra.to_ptz, (self._camera._ctx, bool(relative)),
                               [(x, "i", "x"), (y, "i", "y")], [_F32, _F32], out=out)
        return _result(outs, scalar)

    def to_pixel(self, pan, tilt, *, out=None):
        """Pixel (x, y), int32, of the overview picture at which a PTZ direction
        (degrees) is seen, after rotation and mirror, corrected by x_comp and
        y_comp; a result that is not finite saturates to the int32 limits, NaN
        gives 0. (vantro_ovra_to_pixel_f, once per element)"""
        _, outs, scalar = _run(self._ovra.to_pixel, (self._camera._ctx,),
                               [(pan, "f", "pan"), (tilt, "f", "tilt")], [_I32, _I32], out=out)
        return _result(outs, scalar)

    def save(self):
        """Write the configuration file (all but rotation and mirror; floats with
        six decimals) through a temporary file renamed into place
        (vantro_ovra_context_save). ValueError, with nothing written, when a
        value to save is NaN or infinite (the message names it); OSError with
        the path on failure."""
        path = _path("ovra_config")
        _refuse_not_finite(self._ovra, path, "save")
        rc, err = self._ovra.save(False)
        if rc != 0:
            raise _os_error(err, "vantro_ovra_context_save", path)

    def backup(self):
        """Write the backup file, as save does (vantro_ovra_context_backup),
        with the same errors."""
        path = _path("ovra_backup")
        _refuse_not_finite(self._ovra, path, "backup")
        rc, err = self._ovra.save(True)
        if rc != 0:
            raise _os_error(err, "vantro_ovra_context_backup", path)

    def restore(self):
        """Load the backup file (the library's defaults when it is missing) into
        this Overview and save it as the configuration file
        (vantro_ovra_context_restore); rotation and mirror become 0.

        ValueError, with nothing changed, when the backup holds a value that
        is not finite (the library reads "nan" and "inf"), which would be
        written into the configuration file. OSError with the backup's path
        when it cannot be read (nothing changes); OSError with the
        configuration's path when the save failed (the values are restored
        all the same)."""
        backup, _ = _core.Ovra.load_backup()
        if backup is not None:
            _refuse_not_finite(backup, _path("ovra_config"), f"restore from {_path('ovra_backup')}")
        rc, err, replaced = self._ovra.restore()
        if rc != 0:
            if replaced:
                raise _os_error(err, "vantro_ovra_context_restore (saving)", _path("ovra_config"))
            raise _os_error(err, "vantro_ovra_context_restore (reading the backup)", _path("ovra_backup"))


# The properties of the overview file's keys and of its compensators, from
# the library's key table: the file's ovra_center_pan is center_pan here.
for _index, (_name, _kind, _help) in enumerate(_core.OVERVIEW_KEYS):
    setattr(Overview, _name,
            _key_property(_index, _name, _kind, f"{_help} ({'int' if _kind == 'int' else 'float32'})."))
for _index, (_name, _help) in enumerate(_core.OVERVIEW_COMPENSATORS):
    setattr(Overview, _name, _compensator_property(_index, f"Compensator {_help} (Compensator)."))
del _index, _name, _kind, _help
