#!/usr/bin/env python3
"""Click to centre: where must the camera turn so that the clicked pixel
comes to the centre of the picture? The Python twin of click_to_centre.c,
for one click and for a whole list of clicks at once.

usage: click_to_centre.py [X Y]   (default: the click (1440, 270))
"""
import sys

import numpy as np

import vantro


def main(argv):
    x, y = (int(v) for v in argv[1:3]) if len(argv) >= 3 else (1440, 270)

    # The camera looks at pan 10, tilt -30 with a 60 x 40 degree view of a
    # 1920 x 1080 picture through a rectilinear lens.
    cam = vantro.Camera(pan=10, tilt=-30, hfov=60, vfov=40, size=(1920, 1080), model="rectilinear")

    dpan, dtilt = cam.to_ptz(x, y, relative=True)    # the turn
    pan, tilt = cam.to_ptz(x, y)                     # the target direction
    print(f"click ({x}, {y}): turn by {dpan!s} {dtilt!s}, to pan {pan!s} tilt {tilt!s}")

    cam.set_pantilt(pan, tilt)                       # after the turn ...
    cx, cy, _ = cam.to_pixel(pan, tilt)              # ... the target is seen at the centre
    print(f"after the turn it is seen at ({cx}, {cy})")

    # Many clicks at once: int32 pixels in, float32 degrees out.
    cam.set_pantilt(10, -30)
    clicks = np.array([[0, 0], [960, 540], [1440, 270], [1919, 1079]], dtype=np.int32)
    dpan, dtilt = cam.to_ptz(clicks[:, 0], clicks[:, 1], relative=True)
    for (cx, cy), p, t in zip(clicks, dpan, dtilt):
        print(f"  ({cx:4d}, {cy:4d}) -> turn {p!s:>11} {t!s:>11}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
