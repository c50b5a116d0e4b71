#!/usr/bin/env bash
# The pyproject route from a fresh clone: the tracked files of the source
# tree copied into an empty directory, a venv of Debian's interpreter with its
# packages, the README's install command (offline), then the pytest suite
# against the installed package, which is built as a user builds it (the
# camera's own paths) and set to the test root by the suite.
# usage: check-pip-install.sh SOURCE_DIR WORK_DIR LIBVANTRO ROOT_PREFIX
#   LIBVANTRO    the libvantro.so the suite compares with
#   ROOT_PREFIX  the test root that library was built with
set -euo pipefail
src=$1 work=$2 lib=$3 root=$4

rm -rf "$work"
mkdir -p "$work/clone"
if git -C "$src" rev-parse --git-dir >/dev/null 2>&1; then
  git -C "$src" ls-files -z | while IFS= read -r -d '' f; do
    if [ -e "$src/$f" ]; then
      mkdir -p "$work/clone/$(dirname "$f")"
      cp -p "$src/$f" "$work/clone/$f"
    fi
  done
else
  cp -a "$src/." "$work/clone"
  rm -rf "$work/clone/build" "$work/clone/python/build"
fi

/usr/bin/python3 -m venv --system-site-packages "$work/venv"
cd "$work/clone"
export PIP_NO_CACHE_DIR=1 PIP_DISABLE_PIP_VERSION_CHECK=1 VANTRO_BUILD_JOBS=${VANTRO_BUILD_JOBS:-4}
"$work/venv/bin/python" -m pip install --no-build-isolation --no-index ./python

cd "$work"
installed=$("$work/venv/bin/python" -c 'import vantro; print(vantro.__file__)')
case $installed in
  "$work/venv/"*) ;;
  *) echo "check-pip-install.sh: vantro imported from $installed, not from the venv" >&2; exit 1 ;;
esac
# As a user installs it: the camera's own files until set_root.
defaults=$("$work/venv/bin/python" -c 'import vantro; print(vantro.root(), vantro.paths()["ovra_config"])')
if [ "$defaults" != "/ /etc/vantro/ovra.conf" ]; then
  echo "check-pip-install.sh: the installed vantro starts at $defaults, not at the camera's paths" >&2
  exit 1
fi
VANTRO_LIBRARY=$lib VANTRO_TEST_ROOT=$root MPLBACKEND=Agg bash "$work/clone/python/tests/run-pytest.sh" "$work/venv/bin/python" -q \
  "$work/clone/python/tests"
