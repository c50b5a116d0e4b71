#!/usr/bin/env python3
"""Pixels beyond one machine's memory: a dask array of detections, (x, y)
pixel rows, through Camera.to_ptz chunk by chunk with map_blocks, giving the
same bits as one direct call.

Each block makes its own Camera from the camera's parameters, so that the
blocks share no context: threads, processes and the machines of a
dask.distributed cluster all work, and only the parameters travel. Detections
of many cameras are grouped by camera first, one map_blocks per camera.

usage: dask_blocks.py [--points N] [--chunk N]   (default: 2000000 points, chunks of 250000)
"""
import argparse

import dask.array as da
import numpy as np

import vantro

# The camera of the README's example.
CAMERA = dict(pan=10, tilt=-30, hfov=60, vfov=40, size=(1920, 1080), model="rectilinear")


def to_ptz_block(pixels, camera):
    """One block of (x, y) rows, int32, to (pan, tilt) rows, float32 degrees."""
    cam = vantro.Camera(**camera)
    pan, tilt = cam.to_ptz(pixels[:, 0], pixels[:, 1])
    return np.stack([pan, tilt], axis=1)


def directions(pixels, camera):
    """A dask array of (x, y) rows to a dask array of (pan, tilt) rows; the
    chunks must hold whole rows."""
    if pixels.ndim != 2 or pixels.shape[1] != 2 or len(pixels.chunks[1]) != 1:
        raise ValueError("pixels: (n, 2) rows of x and y, chunked along the rows only")
    return pixels.map_blocks(to_ptz_block, camera, dtype=np.float32)


def detections(points, chunk, seed=0):
    """Random pixels of the picture and a little beyond it, as a dask array."""
    width, height = CAMERA["size"]
    rng = da.random.RandomState(seed)
    x = rng.randint(-100, width + 100, size=points, chunks=chunk).astype(np.int32)
    y = rng.randint(-100, height + 100, size=points, chunks=chunk).astype(np.int32)
    return da.stack([x, y], axis=1).rechunk({1: 2})  # whole rows in each chunk


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--points", type=int, default=2_000_000)
    parser.add_argument("--chunk", type=int, default=250_000)
    args = parser.parse_args()

    pixels = detections(args.points, args.chunk)
    result = directions(pixels, CAMERA).compute()

    # The direct call on the whole array, for comparison: the same bits.
    px = pixels.compute()
    pan, tilt = vantro.Camera(**CAMERA).to_ptz(px[:, 0], px[:, 1])
    direct = np.stack([pan, tilt], axis=1)
    same = np.array_equal(result.view(np.uint32), direct.view(np.uint32))
    print(f"{args.points} points in {pixels.numblocks[0]} chunks: pan, tilt of the first {result[0]}; "
          f"equal to the direct call: {same}")
    return 0 if same else 1


if __name__ == "__main__":
    raise SystemExit(main())
