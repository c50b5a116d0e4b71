"""examples/python/dask_blocks.py: a dask array of pixels through
Camera.to_ptz block by block gives the bits of one direct call, for chunks
that do not divide the array, and the script says so."""
import os
import pathlib
import subprocess
import sys

import dask.array as da
import numpy as np
import pytest

import vantro

EXAMPLE = pathlib.Path(__file__).resolve().parents[2] / "examples" / "python" / "dask_blocks.py"
sys.path.insert(0, str(EXAMPLE.parent))
import dask_blocks  # noqa: E402


@pytest.mark.parametrize("camera", [
    dask_blocks.CAMERA,
    dict(pan=-170, tilt=20, hfov=90, size=(640, 480), rotation=90, model="equidistant"),
])
def test_blocks_give_the_bits_of_the_direct_call(camera):
    pixels = dask_blocks.detections(1000, 128, seed=3)  # 8 blocks, the last one short
    assert pixels.numblocks == (8, 1)
    blocks = dask_blocks.directions(pixels, camera)
    assert blocks.dtype == np.float32 and blocks.chunks[0] == pixels.chunks[0]
    result = blocks.compute()
    px = pixels.compute()
    pan, tilt = vantro.Camera(**camera).to_ptz(px[:, 0], px[:, 1])
    assert result.shape == (1000, 2)
    np.testing.assert_array_equal(result[:, 0].view(np.uint32), pan.view(np.uint32))
    np.testing.assert_array_equal(result[:, 1].view(np.uint32), tilt.view(np.uint32))
    assert len(np.unique(pan)) > 900  # distinct pixels, not one point repeated


def test_chunks_across_the_columns_are_refused():
    pixels = da.zeros((10, 2), dtype=np.int32, chunks=(5, 1))
    with pytest.raises(ValueError, match="rows"):
        dask_blocks.directions(pixels, dask_blocks.CAMERA)


def test_the_script_reports_equality():
    env = dict(os.environ, PYTHONDONTWRITEBYTECODE="1")
    out = subprocess.run([sys.executable, str(EXAMPLE), "--points", "5000", "--chunk", "999"],
                         capture_output=True, text=True, env=env, check=True).stdout
    assert out.startswith("5000 points in 6 chunks: ")
    assert out.rstrip().endswith("equal to the direct call: True")
