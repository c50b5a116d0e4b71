#!/usr/bin/env bash
# Installs a build into a fresh prefix, checks what lands there, builds
# consumer/program.c against it through pkg-config and through CMake's
# find_package(vantro), and runs both programs and the installed tool.
# usage: check_install.sh CMAKE BUILD_DIR WORK_DIR LIBDIR VERSION CC CFLAGS TOOLCHAIN [EMULATOR...]
set -euo pipefail
cmake=$1 build=$2 work=$3 libdir=$4 version=$5 cc=$6 cflags=$7 toolchain=$8
shift 8
emulator=("$@")
here=$(cd "$(dirname "$0")" && pwd)

rm -rf "$work"
mkdir -p "$work"
prefix=$work/prefix
"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log"

fail() { echo "install test: $*"; exit 1; }

# The library with its soname links, the header, both package files, the tool.
lib=$prefix/$libdir
[ -f "$lib/libvantro.so.$version" ] || fail "missing $lib/libvantro.so.$version"
[ "$(readlink "$lib/libvantro.so.0")" = "libvantro.so.$version" ] || fail "libvantro.so.0 is not a link to libvantro.so.$version"
[ "$(readlink "$lib/libvantro.so")" = "libvantro.so.0" ] || fail "libvantro.so is not a link to libvantro.so.0"
[ -f "$prefix/include/vantro.h" ] || fail "missing include/vantro.h"
[ -f "$lib/pkgconfig/vantro.pc" ] || fail "missing vantro.pc"
[ -f "$lib/cmake/vantro/vantroConfig.cmake" ] || fail "missing vantroConfig.cmake"
[ -f "$lib/cmake/vantro/vantroConfigVersion.cmake" ] || fail "missing vantroConfigVersion.cmake"
[ -x "$prefix/bin/vantro" ] || fail "missing bin/vantro"

run() { LD_LIBRARY_PATH=${LD_LIBRARY_PATH_FOR_RUN:-} "${emulator[@]}" "$@"; }

# pkg-config.
export PKG_CONFIG_LIBDIR=$lib/pkgconfig
[ "$(pkg-config --modversion vantro)" = "$version" ] || fail "pkg-config version is not $version"
# shellcheck disable=SC2046,SC2086
"$cc" $cflags -std=c99 -pedantic-errors -Wall -Werror "$here/consumer/program.c" \
    $(pkg-config --cflags --libs vantro) -o "$work/program_pc"
LD_LIBRARY_PATH_FOR_RUN=$lib run "$work/program_pc" || fail "the pkg-config build fails"

# CMake package.
config=(-DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_C_FLAGS="$cflags" -DCMAKE_BUILD_TYPE=Release)
if [ -n "$toolchain" ]; then
    config+=(-DCMAKE_TOOLCHAIN_FILE="$toolchain")
else
    config+=(-DCMAKE_C_COMPILER="$cc")
fi
"$cmake" -S "$here/consumer" -B "$work/consumer" "${config[@]}" >"$work/consumer.log" \
    || { cat "$work/consumer.log"; fail "find_package(vantro) fails"; }
"$cmake" --build "$work/consumer" >>"$work/consumer.log" || { cat "$work/consumer.log"; fail "the CMake build fails"; }
run "$work/consumer/program" || fail "the CMake build's program fails"

# The installed tool finds its library beside it.
out=$(run "$prefix/bin/vantro" pixel-to-screen --size 1920x1080 960 540) || fail "the installed tool fails"
[ "$out" = "0 0" ] || fail "the installed tool printed '$out'"

echo "installed into $prefix: library, header, vantro.pc, CMake package and tool work"
