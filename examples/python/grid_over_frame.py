#!/usr/bin/env python3
"""Draws the pan/tilt grid the camera sees over one of its frames: lines of
constant pan and of constant tilt every --step degrees, put into the picture
by the library's projection (Camera.to_pixel), and the camera's own direction.

usage: grid_over_frame.py [--frame IMAGE] [-o grid.png] [--pan P] [--tilt T]
                          [--hfov H] [--vfov V] [--size WxH] [--rotation R]
                          [--model MODEL] [--step DEG]

Without --frame a plain grey frame of the camera's size stands in. Needs
matplotlib (Debian's python3-matplotlib); MPLBACKEND=Agg draws without a
display.
"""
import argparse
import sys

import numpy as np

import vantro


def grid_lines(cam, step):
    """Pixel polylines of the grid: (label, x, y) with NaN breaks where a
    line leaves the visible half-space or the neighbourhood of the picture."""
    w, h = cam.size
    lines = []
    samples = np.linspace(-90, 90, 721, dtype=np.float32)
    pans = np.arange(-180, 180, step, dtype=np.float32)
    tilts = np.arange(-90 + step, 90, step, dtype=np.float32)
    for pan in pans:                       # constant pan, tilt from -90 to 90
        lines.append((f"pan {pan:g}", *cam.to_pixel(pan, samples)))
    pan_samples = np.linspace(-180, 180, 1441, dtype=np.float32)
    for tilt in tilts:                     # constant tilt, all the way round
        lines.append((f"tilt {tilt:g}", *cam.to_pixel(pan_samples, tilt)))
    out = []
    for label, x, y, off_axis in lines:
        x, y = x.astype(float), y.astype(float)
        hidden = (off_axis >= 89.0) | (np.abs(x - w / 2) > w) | (np.abs(y - h / 2) > h)
        x[hidden] = np.nan
        y[hidden] = np.nan
        out.append((label, x, y))
    return out


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--frame", help="the camera frame to draw on (any image matplotlib reads)")
    ap.add_argument("-o", "--output", default="grid.png", help="picture to write (default grid.png)")
    ap.add_argument("--pan", type=float, default=10.0)
    ap.add_argument("--tilt", type=float, default=-30.0)
    ap.add_argument("--hfov", type=float, default=60.0)
    ap.add_argument("--vfov", type=float, default=None)
    ap.add_argument("--size", default="1920x1080", help="WIDTHxHEIGHT in pixels")
    ap.add_argument("--rotation", type=int, default=0)
    ap.add_argument("--model", default="rectilinear")
    ap.add_argument("--step", type=float, default=10.0, help="grid spacing in degrees")
    args = ap.parse_args(argv[1:])

    import matplotlib.pyplot as plt   # optional dependency: only this example needs it

    if args.frame:
        frame = plt.imread(args.frame)
        size = (frame.shape[1], frame.shape[0])
    else:
        w, h = (int(v) for v in args.size.lower().split("x"))
        frame = np.full((h, w, 3), 0.5)
        size = (w, h)
    model = int(args.model) if args.model.lstrip("-").isdigit() else args.model
    cam = vantro.Camera(pan=args.pan, tilt=args.tilt, hfov=args.hfov, vfov=args.vfov, size=size,
                        rotation=args.rotation, model=model)

    w, h = size
    dpi = 100
    fig = plt.figure(figsize=(w / dpi, h / dpi), dpi=dpi)
    ax = fig.add_axes([0, 0, 1, 1])
    ax.imshow(frame, extent=(0, w, h, 0))
    for label, x, y in grid_lines(cam, args.step):
        major = label.endswith(" 0")
        ax.plot(x, y, color="yellow" if major else "white", linewidth=1.5 if major else 0.8, alpha=0.9)
    cx, cy, _ = cam.to_pixel(cam.pan, cam.tilt)
    ax.plot([cx], [cy], "+", color="red", markersize=20, markeredgewidth=2)
    ax.set_xlim(0, w)
    ax.set_ylim(h, 0)
    ax.axis("off")
    fig.savefig(args.output, dpi=dpi)
    plt.close(fig)
    print(f"{args.output}: {w}x{h}, {cam!r}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
