"""The README's Python example prints what the README says it prints, and the
examples in examples/python run (the grid headless) and give their results."""
import ast
import inspect
import os
import pathlib
import re
import subprocess
import sys

import numpy as np
import pytest

import vantro

SOURCE = pathlib.Path(__file__).resolve().parents[2]
EXAMPLES = SOURCE / "examples" / "python"


# Runs a script as its own program, its files under the test root.
UNDER_TEST_ROOT = ("import runpy, sys, vantro; vantro.set_root(sys.argv.pop(1)); del sys.argv[0]; "
                   "runpy.run_path(sys.argv[0], run_name='__main__')")


def run(args, **kw):
    # The scripts import the vantro these tests import.
    package_dir = str(pathlib.Path(vantro.__file__).resolve().parents[1])
    path = os.pathsep.join(p for p in (package_dir, os.environ.get("PYTHONPATH")) if p)
    env = dict(os.environ, MPLBACKEND="Agg", PYTHONDONTWRITEBYTECODE="1", PYTHONPATH=path)
    r = subprocess.run([sys.executable, "-c", UNDER_TEST_ROOT, vantro.root(), *map(str, args)],
                       capture_output=True, text=True, env=env, **kw)
    assert r.returncode == 0, r.stderr
    return r.stdout


def readme_example():
    """The first python block of the README's Python section and the plain
    block after it, which shows what the example prints."""
    text = (SOURCE / "README.md").read_text()
    section = text[text.index("\n## Python\n"):]
    section = section[:section.index("\n## ", 1)]
    code = re.search(r"```python\n(.*?)```", section, re.S)
    shown = re.compile(r"```\n(.*?)```", re.S).search(section, code.end())
    return code.group(1), shown.group(1)


def test_readme_example(tmp_path):
    code, shown = readme_example()
    assert len(code.strip().splitlines()) <= 10
    (tmp_path / "example.py").write_text(code)
    assert run([tmp_path / "example.py"], cwd=tmp_path) == shown


def test_click_to_centre():
    out = run([EXAMPLES / "click_to_centre.py"])
    assert out.startswith("click (1440, 270): turn by 16.785425 11.092106, to pan 26.785425 tilt -18.907894\n"
                          "after the turn it is seen at (960, 540)\n")
    assert "(1440,  270) -> turn   16.785425   11.092106" in out


def test_grid_over_frame(tmp_path):
    plt = pytest.importorskip("matplotlib.pyplot")
    frame = np.zeros((360, 640, 3))
    plt.imsave(tmp_path / "frame.png", frame)
    out_png = tmp_path / "grid.png"
    run([EXAMPLES / "grid_over_frame.py", "--frame", tmp_path / "frame.png", "-o", out_png,
         "--pan", "10", "--tilt", "-30", "--hfov", "60", "--model", "equidistant"])
    picture = plt.imread(out_png)
    assert picture.shape[:2] == (360, 640)
    rgb = picture[..., :3]
    # Grid lines drawn over the black frame, and the red mark at the centre,
    # where the camera's own direction is seen.
    assert 0.01 < (rgb.max(axis=2) > 0.5).mean() < 0.5
    r, g, b = rgb[180, 320]
    assert r > 0.8 and g < 0.3 and b < 0.3
    run([EXAMPLES / "grid_over_frame.py", "-o", tmp_path / "plain.png", "--size", "320x240"])
    assert plt.imread(tmp_path / "plain.png").shape[:2] == (240, 320)


def public_members():
    for name in vantro.__all__:
        obj = getattr(vantro, name)
        if inspect.isclass(obj) and obj.__module__ == "vantro":
            yield name, obj
            for member, value in vars(obj).items():
                if not member.startswith("_") and (callable(value) or isinstance(value, property)):
                    yield f"{name}.{member}", value
        elif callable(obj):
            yield name, obj


def test_every_public_name_has_a_manual_and_a_stub():
    stub = ast.parse((SOURCE / "python" / "vantro" / "__init__.pyi").read_text())
    stubbed = set()
    for node in stub.body:
        if isinstance(node, (ast.FunctionDef, ast.ClassDef)):
            stubbed.add(node.name)
        if isinstance(node, ast.ClassDef):
            for item in node.body:
                if isinstance(item, ast.FunctionDef):
                    stubbed.add(f"{node.name}.{item.name}")
                elif isinstance(item, ast.AnnAssign):
                    stubbed.add(f"{node.name}.{item.target.id}")
    for name, obj in public_members():
        assert obj.__doc__ and len(obj.__doc__) > 20, f"{name} has no docstring"
        if name != "Compensator" and not name.startswith("Compensator."):
            assert name in stubbed, f"{name} is not in __init__.pyi"
    for name in ("Camera.to_ptz", "Camera.to_pixel", "Camera.from_screen", "great_circle", "Overview.to_ptz"):
        obj = vantro
        for part in name.split("."):
            obj = getattr(obj, part)
        assert "degrees" in obj.__doc__, name
