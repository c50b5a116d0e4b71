#!/usr/bin/env python3
"""Times the Python package against the library's C batch functions on the
same 10^6 points: Camera.to_pixel beside vantro_to_pixel_f2_batch and
Camera.to_ptz beside vantro_to_ptz_f_batch (and their relative and q16
twins), for each lens model. Prints the table of docs/performance.md.

The inputs are contiguous float32 (directions) and int32 (pixels) arrays,
the dtypes the package hands to the library without a copy (numpy's default
float64 and int64 would be converted first). The C functions are called
through ctypes, once per batch, into output arrays allocated once; the
package allocates its outputs on every call, which the times include. Each
time is the fastest of --repetitions runs, the two sides interleaved.

usage: PYTHONPATH=build/test/python /usr/bin/python3 bench/python_bench.py [--library build/test/libvantro.so]
       [--points N] [--repetitions R]
"""
import argparse
import ctypes
import pathlib
import time

import numpy as np

import vantro

P = ctypes.c_void_p


def ptr(a):
    return a.ctypes.data_as(P)


def best(fn, repetitions):
    t = float("inf")
    for _ in range(repetitions):
        start = time.perf_counter()
        fn()
        t = min(t, time.perf_counter() - start)
    return t


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--library", help="libvantro.so of the same build as the package "
                                      "(default: the one beside the package's build folder)")
    ap.add_argument("--points", type=int, default=1_000_000)
    ap.add_argument("--repetitions", type=int, default=15)
    args = ap.parse_args()
    library = args.library or str(pathlib.Path(vantro.__file__).resolve().parents[2] / "libvantro.so")
    lib = ctypes.CDLL(library)
    for name, pointers in (("vantro_to_pixel_f2_batch", 6), ("vantro_to_ptz_f_batch", 5),
                           ("vantro_to_ptz_f_rel_batch", 5), ("vantro_to_pixel_x2_batch", 6),
                           ("vantro_to_ptz_x_batch", 5)):
        getattr(lib, name).restype = None
        getattr(lib, name).argtypes = [P] * pointers + [ctypes.c_size_t]
    for name in ("vantro_context_create_f", "vantro_context_create"):
        getattr(lib, name).restype = P
    lib.vantro_set_pantilt_f.argtypes = [P, ctypes.c_float, ctypes.c_float]
    lib.vantro_set_horiz_fov_f.argtypes = [P, ctypes.c_float]
    lib.vantro_set_vert_fov_f.argtypes = [P, ctypes.c_float]
    lib.vantro_set_pic_dim.argtypes = [P, ctypes.c_int, ctypes.c_int]
    lib.vantro_set_projection_type.argtypes = [P, ctypes.c_int]
    lib.vantro_context_delete.argtypes = [P]

    n = args.points
    rng = np.random.default_rng(1)
    # Directions within 40 degrees of pan and 28 of tilt around the camera,
    # pixels anywhere in the picture.
    pan = (20 + rng.uniform(-40, 40, n)).astype(np.float32)
    tilt = (-15 + rng.uniform(-28, 28, n)).astype(np.float32)
    x = rng.integers(0, 1921, n).astype(np.int32)
    y = rng.integers(0, 1081, n).astype(np.int32)
    pan_x, tilt_x = vantro.q16.from_degrees(pan), vantro.q16.from_degrees(tilt)
    ix, iy, io = (np.empty(n, np.int32) for _ in range(3))
    fo, fa, fb = (np.empty(n, np.float32) for _ in range(3))

    print(f"{n} points; {library}; fastest of {args.repetitions}\n")
    print("| Conversion | model | Python ms | C batch ms | ratio |")
    print("|---|---|---:|---:|---:|")
    for model, model_name in enumerate(("orthographic", "equidistant", "rectilinear")):
        for storage in ("float", "q16"):
            cam = vantro.Camera(pan=20, tilt=-15, hfov=60, vfov=40, size=(1920, 1080), model=model,
                                storage=storage)
            c = (lib.vantro_context_create_f if storage == "float" else lib.vantro_context_create)()
            lib.vantro_set_pantilt_f(c, 20, -15)
            lib.vantro_set_horiz_fov_f(c, 60)
            lib.vantro_set_vert_fov_f(c, 40)
            lib.vantro_set_pic_dim(c, 1920, 1080)
            lib.vantro_set_projection_type(c, model)
            if storage == "float":
                cases = [
                    ("Camera.to_pixel", lambda: cam.to_pixel(pan, tilt),
                     lambda: lib.vantro_to_pixel_f2_batch(c, ptr(ix), ptr(iy), ptr(fo), ptr(pan), ptr(tilt), n)),
                    ("Camera.to_ptz", lambda: cam.to_ptz(x, y),
                     lambda: lib.vantro_to_ptz_f_batch(c, ptr(fa), ptr(fb), ptr(x), ptr(y), n)),
                    ("Camera.to_ptz relative", lambda: cam.to_ptz(x, y, relative=True),
                     lambda: lib.vantro_to_ptz_f_rel_batch(c, ptr(fa), ptr(fb), ptr(x), ptr(y), n)),
                ]
            else:
                cases = [
                    ("Camera.to_pixel_q16 (q16 storage)", lambda: cam.to_pixel_q16(pan_x, tilt_x),
                     lambda: lib.vantro_to_pixel_x2_batch(c, ptr(ix), ptr(iy), ptr(io), ptr(pan_x), ptr(tilt_x),
                                                          n)),
                    ("Camera.to_ptz_q16 (q16 storage)", lambda: cam.to_ptz_q16(x, y),
                     lambda: lib.vantro_to_ptz_x_batch(c, ptr(io), ptr(ix), ptr(x), ptr(y), n)),
                ]
            for label, py_call, c_call in cases:
                py_call(), c_call()
                tp = tc = float("inf")
                for _ in range(args.repetitions):
                    tp = min(tp, best(py_call, 1))
                    tc = min(tc, best(c_call, 1))
                print(f"| `{label}` | {model_name} | {tp * 1e3:.2f} | {tc * 1e3:.2f} | {tp / tc:.3f} |")
            lib.vantro_context_delete(c)

    # What a call costs besides the points: scalars, and small arrays.
    cam = vantro.Camera(pan=20, tilt=-15, hfov=60, vfov=40, size=(1920, 1080))
    print("\n| Call | points | µs per call |")
    print("|---|---:|---:|")
    for k in (1, 100, 10_000):
        p, t, px, py = pan[:k], tilt[:k], x[:k], y[:k]
        if k == 1:
            p, t, px, py = float(p[0]), float(t[0]), int(px[0]), int(py[0])
        for label, call in (("Camera.to_pixel", lambda: cam.to_pixel(p, t)), ("Camera.to_ptz", lambda: cam.to_ptz(px, py))):
            reps = max(10, 200_000 // k)
            per = min(best(lambda: [call() for _ in range(reps)], 1) for _ in range(5)) / reps
            print(f"| `{label}` | {'scalar' if k == 1 else k} | {per * 1e6:.2f} |")


if __name__ == "__main__":
    main()
