#!/usr/bin/env bash
# The wheel route from a fresh clone: the tracked files copied into an empty
# directory, `python3 -m build --wheel --no-isolation` in its python/ (Debian's
# python3-build, offline), the wheel installed with `pip install --no-index`
# into a venv of Debian's interpreter that sees Debian's numpy, and the
# package's pytest suite against the installed wheel.
# usage: check_wheel.sh SOURCE_DIR WORK_DIR LIBVANTRO ROOT_PREFIX
#   LIBVANTRO    the libvantro.so the suite compares with
#   ROOT_PREFIX  the test root that library was built with
set -euo pipefail
src=$1 work=$2 lib=$3 root=$4

rm -rf "$work"
mkdir -p "$work/clone"
git -C "$src" ls-files -z | tar -C "$src" --null -T - --ignore-failed-read -cf - | tar -xf - -C "$work/clone"

# Debian's interpreter: one first on PATH (pyenv, a venv) lacks Debian's
# setuptools, pybind11 and numpy.
export PATH=/usr/sbin:/usr/bin:/sbin:/bin
export PIP_NO_CACHE_DIR=1 PIP_DISABLE_PIP_VERSION_CHECK=1 VANTRO_BUILD_JOBS=${VANTRO_BUILD_JOBS:-4}
(cd "$work/clone/python" && /usr/bin/python3 -m build --wheel --no-isolation --outdir "$work/dist") >"$work/build.log" 2>&1 \
    || { tail -30 "$work/build.log"; echo "check_wheel.sh: the wheel does not build" >&2; exit 1; }
wheels=("$work"/dist/vantro-*.whl)
[ ${#wheels[@]} -eq 1 ] && [ -f "${wheels[0]}" ] || { echo "check_wheel.sh: no single wheel in $work/dist" >&2; exit 1; }

/usr/bin/python3 -m venv --system-site-packages "$work/venv"
"$work/venv/bin/python" -m pip install --no-index "${wheels[0]}" >"$work/install.log" 2>&1 \
    || { cat "$work/install.log"; echo "check_wheel.sh: pip install --no-index of the wheel fails" >&2; exit 1; }

cd "$work"
installed=$("$work/venv/bin/python" -c 'import vantro; print(vantro.__file__)')
case $installed in
  "$work/venv/lib/"*/site-packages/vantro/__init__.py) ;;
  *) echo "check_wheel.sh: vantro imported from $installed, not from the venv" >&2; exit 1 ;;
esac
VANTRO_LIBRARY=$lib VANTRO_TEST_ROOT=$root MPLBACKEND=Agg bash "$work/clone/python/tests/run-pytest.sh" "$work/venv/bin/python" -q \
  "$work/clone/python/tests"
echo "check_wheel.sh: ${wheels[0]##*/} installed offline and passed the suite"
