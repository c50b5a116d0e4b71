"""Builds the extension vantro._core from this source tree: the library's
sources and the platform stand-ins as static archives, with the flags the
CMake build gives them, and the binding linked with both.

Offline, inside a venv made with `/usr/bin/python3 -m venv --system-site-packages`:

    python -m pip install --no-build-isolation --no-index ./python

The library's files lie under the root that vantro.set_root chooses at run
time, at first the camera's own paths.

Build-time setting (environment):
    VANTRO_BUILD_JOBS   parallel compilations (default: the CPU count)
"""
import os
import pathlib
import re
from concurrent.futures import ThreadPoolExecutor

import pybind11
from setuptools import Extension, setup
from setuptools.command.build_clib import build_clib

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent

if not (ROOT / "include" / "vantro.h").is_file():
    raise SystemExit("setup.py builds from the libvantro source tree: ../include/vantro.h not found")


def project_version():
    """The project's version, from the one place it is written: the
    project() line of the top-level CMakeLists.txt, which the CMake build
    reads too."""
    text = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    found = re.search(r"^project\(\s*vantro\b[^)]*?\bVERSION\s+([0-9]+(?:\.[0-9]+)*)", text, re.MULTILINE)
    if not found:
        raise SystemExit("setup.py: no project(vantro VERSION ...) line in ../CMakeLists.txt")
    return found.group(1)


VERSION = project_version()


def rel(path):
    """A path relative to this folder, as setuptools wants them."""
    return os.path.relpath(path, HERE)


# The library's sources as the CMake target vantro_rooted compiles them: each
# fixed path a root chosen at run time followed by the camera's path, the
# root empty (the camera's paths) until set. The binding, which sets and names
# them, sees the same declarations.
PATH_MACROS = [("VANTRO_RUNTIME_ROOT", None)]

# What every library object is compiled with in the CMake build: results bit
# for bit need each float operation rounded where written.
NUMBERS = ["-ffp-contract=off", "-fno-fast-math"]
FILE_OFFSETS = [("_FILE_OFFSET_BITS", "64")]

library_sources = sorted(rel(p) for p in (ROOT / "src").glob("*/*.cpp"))
# The calibration library beside it, with Debian's header-only Eigen.
EIGEN = "/usr/include/eigen3"
calibration_sources = sorted(rel(p) for p in (ROOT / "calibration").glob("*.cpp"))

libraries = [
    # Before the archive of the library it calls: the linker takes archives in order.
    ("vantro_calibration", {
        "sources": calibration_sources,
        "include_dirs": [rel(ROOT / "include"), rel(ROOT / "src"), rel(ROOT / "calibration"), EIGEN],
        "macros": PATH_MACROS + FILE_OFFSETS,
        "cflags": ["-std=c++20", "-fPIC", *NUMBERS, "-fno-exceptions", "-fno-rtti", "-Wno-maybe-uninitialized"],
    }),
    ("vantro_rooted", {
        "sources": library_sources,
        "include_dirs": [rel(ROOT / "include"), rel(ROOT / "src")],
        "macros": PATH_MACROS + FILE_OFFSETS,
        "cflags": ["-std=c++20", "-fPIC", *NUMBERS, "-fno-exceptions", "-fno-rtti", "-fvisibility=hidden",
                   "-fvisibility-inlines-hidden", "-fno-semantic-interposition"],
    }),
    ("vantro_platform", {
        "sources": [rel(ROOT / "platform" / "fixmath" / "fixmath.c"), rel(ROOT / "platform" / "kvini" / "kvini.c")],
        "include_dirs": [rel(ROOT / "src" / "outside")],
        "macros": FILE_OFFSETS,
        "cflags": ["-std=c11", *NUMBERS, "-fno-math-errno", "-fvisibility=hidden"],
    }),
]


class ParallelBuildClib(build_clib):
    """build_clib compiling the sources of each archive in parallel."""

    def build_libraries(self, libraries):
        jobs = max(1, int(os.environ.get("VANTRO_BUILD_JOBS", os.cpu_count() or 1)))
        # Objects of ../src land in build_temp/../src: build_temp must exist.
        os.makedirs(self.build_temp, exist_ok=True)
        for name, info in libraries:
            def compile_one(source, info=info):
                return self.compiler.compile(
                    [source], output_dir=self.build_temp, macros=info.get("macros"),
                    include_dirs=info.get("include_dirs"), extra_postargs=info.get("cflags"), debug=self.debug)

            with ThreadPoolExecutor(jobs) as pool:
                objects = [o for objs in pool.map(compile_one, info["sources"]) for o in objs]
            self.compiler.create_static_lib(objects, name, output_dir=self.build_clib, debug=self.debug)


core = Extension(
    "vantro._core",
    sources=["src/core.cpp", "src/calibrate.cpp"],
    include_dirs=[pybind11.get_include(), rel(ROOT / "include"), rel(ROOT / "src"), rel(ROOT / "calibration")],
    define_macros=PATH_MACROS + FILE_OFFSETS + [("VANTRO_VERSION", f'"{VERSION}"')],
    extra_compile_args=["-std=c++20", *NUMBERS, "-fvisibility=hidden"],
    # The archives' C functions stay inside the module (see python/CMakeLists.txt).
    extra_link_args=["-Wl,--exclude-libs,ALL"],
    language="c++",
)

setup(version=VERSION, libraries=libraries, ext_modules=[core], cmdclass={"build_clib": ParallelBuildClib})
