#!/usr/bin/env bash
# The Debian packages (amd64, or whatever this machine is): libvantro0,
# libvantro-dev, vantro and python3-vantro.
#
#   scripts/debian-packages.sh build   builds them (and the source package)
#                                      from the tracked files into build/debian
#                                      (the test suite is not run again), and
#                                      runs lintian on them
#   scripts/debian-packages.sh check   builds them, installs them on this
#                                      machine (as root), runs three checks
#                                      against the installed files, and
#                                      removes them again, also when a check
#                                      fails
#
# The checks run in a private mount namespace with an empty tmpfs over
# /etc/vantro, /var/run/ptz and /usr/share/vantro, so that the installed
# library, which opens those fixed paths, never meets the machine's own
# files; a directory that does not exist is made inside a writable overlay
# of its parent there, so the machine is left as it was. Run it alone: other
# builds and tests must not see the installed files under /usr.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
out=$source_dir/build/debian
packages=(libvantro0 libvantro-dev vantro python3-vantro)
mode=${1:-build}
case $mode in build | check) ;; *) echo "usage: $0 [build|check]" >&2; exit 2 ;; esac

fail() { echo "debian-packages: $*" >&2; exit 1; }

# --- build ---------------------------------------------------------------
version=$(dpkg-parsechangelog -l debian/changelog -S Version)
rm -rf "$out"
mkdir -p "$out/vantro-$version"
# The tracked files only, as a fresh clone has them.
git ls-files -z | tar --null -T - --ignore-failed-read -cf - | tar -xf - -C "$out/vantro-$version"
(
    cd "$out/vantro-$version"
    export DEB_BUILD_OPTIONS="nocheck parallel=${VANTRO_PACKAGE_JOBS:-6}"
    # Debian's own tools and interpreter: a python3 first on PATH (pyenv, a
    # venv) lacks Debian's numpy and pybind11.
    export PATH=/usr/sbin:/usr/bin:/sbin:/bin
    dpkg-buildpackage -us -uc >"$out/build.log" 2>&1
) || { tail -40 "$out/build.log"; fail "dpkg-buildpackage failed (log: $out/build.log)"; }
arch=$(dpkg --print-architecture)
changes=$out/vantro_${version}_${arch}.changes
debs=()
for p in "${packages[@]}"; do
    deb=$out/${p}_${version}_${arch}.deb
    [ -f "$deb" ] || fail "no $deb"
    debs+=("$deb")
done

# lintian, on the source package and the binary ones: no error and no
# warning beyond the written overrides.
lintian --fail-on error,warning "$changes" >"$out/lintian.log" 2>&1 \
    || { cat "$out/lintian.log"; fail "lintian reports errors or warnings"; }
echo "built ${debs[*]##*/} in $out; lintian clean"
[ "$mode" = check ] || exit 0

# --- install, check, remove ----------------------------------------------
[ "$(id -u)" = 0 ] || fail "check installs the packages: run it as root"
for p in "${packages[@]}"; do
    ! dpkg -s "$p" >/dev/null 2>&1 || fail "$p is installed already: remove it first, so that check leaves it as it was"
done
work=$(mktemp -d /tmp/vantro-packages.XXXXXX)
cleanup() {
    dpkg --purge "${packages[@]}" >"$work/purge.log" 2>&1 || cat "$work/purge.log" >&2
    rm -rf "$work"
}
trap cleanup EXIT
dpkg -i "${debs[@]}" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "dpkg -i failed"; }

cp tests/install/consumer/program.c examples/click_to_centre.cpp "$work/"
readme_tool=$(grep -oE 'build/default/vantro to-ptz --relative [^`]*' README.md | head -1)
[ -n "$readme_tool" ] || fail "the README's main command is not found"
readme_tool=${readme_tool/#build\/default\/vantro//usr/bin/vantro}
readme_printed=$(grep -oE 'It prints `[^`]*`' README.md | head -1 | sed 's/It prints `\(.*\)`/\1/')

# Inside the namespace: each fixed directory an empty tmpfs; a missing one is
# made in an overlay of its parent whose upper layer lies in a tmpfs too.
cat >"$work/checks.sh" <<'EOF'
set -euo pipefail
work=$1 readme_tool=$2 readme_printed=$3
layers=$work/layers
mkdir "$layers"
mount -t tmpfs tmpfs "$layers"
for dir in /etc/vantro /run/ptz /usr/share/vantro; do
    if [ ! -d "$dir" ]; then
        parent=$(dirname "$dir") name=$(echo "$dir" | tr / _)
        mkdir -p "$layers/$name/upper" "$layers/$name/work"
        mount -t overlay overlay -o "lowerdir=$parent,upperdir=$layers/$name/upper,workdir=$layers/$name/work" "$parent"
        mkdir "$dir"
    fi
    mount -t tmpfs tmpfs "$dir"
done
[ "$(readlink -f /var/run/ptz)" = /run/ptz ] || { echo "/var/run/ptz is not /run/ptz"; exit 1; }
cd "$work"

# 1. The README's main command through the installed tool.
printed=$(eval "$readme_tool")
[ "$printed" = "$readme_printed" ] || { echo "the installed tool printed '$printed', not '$readme_printed'"; exit 1; }
echo "check 1: $readme_tool -> $printed"

# 2. A C program (and the C++ example) built with the installed pkg-config file.
unset PKG_CONFIG_PATH PKG_CONFIG_LIBDIR
cc -std=c99 -Wall -Werror program.c $(pkg-config --cflags --libs vantro) -o program_c
./program_c >/dev/null
c++ -std=c++17 -Wall -Werror click_to_centre.cpp $(pkg-config --cflags --libs vantro) -o program_cpp
./program_cpp | grep -q 'seen at pixel (960, 540)'
echo "check 2: C and C++ programs built with pkg-config vantro $(pkg-config --modversion vantro) run"

# 3. Debian's python3 imports the installed package and converts.
got=$(/usr/bin/python3 -c 'import vantro; cam = vantro.Camera(pan=10, tilt=-30, hfov=60, vfov=40, size=(1920, 1080), model="rectilinear"); print(vantro.__file__, *cam.to_ptz(1440, 270, relative=True))')
case $got in
  /usr/lib/python3/dist-packages/vantro/__init__.py\ 16.785425\ 11.092106) ;;
  *) echo "python3: $got"; exit 1 ;;
esac
echo "check 3: /usr/bin/python3 -c 'import vantro' -> $got"

# No check wrote into the fixed paths, and they are the namespace's own: the
# installed tool reads a channel written into its /etc/vantro.
[ -z "$(find /etc/vantro /run/ptz /usr/share/vantro -mindepth 1)" ] || { echo "a check wrote into the fixed paths"; exit 1; }
printf '[channel_2]\ncenter_pan = 12.5\ncenter_tilt = -3.25\ncalibration_status = 7\nauto_calibrated = 1\n' \
    >/etc/vantro/remoteptz.conf
channel=$(/usr/bin/vantro remote show --channel 2)
[ "$channel" = "12.5 -3.25 7 1" ] || { echo "the installed tool read channel 2 as '$channel'"; exit 1; }
EOF
unshare --mount --propagation private bash "$work/checks.sh" "$work" "$readme_tool" "$readme_printed" \
    || fail "a check against the installed packages failed"
echo "installed, checked and removed: ${packages[*]}"
