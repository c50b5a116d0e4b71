#!/usr/bin/env bash
# Installs a build into a fresh prefix, checks what lands there, builds
# consumer/program.c and the C++ example against it through pkg-config (with
# the README's commands, as printed) and through CMake's find_package(vantro),
# and runs the programs and the installed tool; installs it once more with --strip; and checks that
# a camera build would install no stand-ins.
# usage: check_install.sh CMAKE SOURCE_DIR BUILD_DIR WORK_DIR LIBDIR VERSION CC CFLAGS TOOLCHAIN
#                         READELF FIXMATH KVINI CXX [EMULATOR...]
set -euo pipefail
cmake=$1 source=$2 build=$3 work=$4 libdir=$5 version=$6 cc=$7 cflags=$8 toolchain=$9
readelf=${10} fixmath=${11} kvini=${12} cxx=${13}
shift 13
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
[ -f "$prefix/include/vantro.hpp" ] || fail "missing include/vantro.hpp"
[ -f "$lib/pkgconfig/vantro.pc" ] || fail "missing vantro.pc"
[ -f "$lib/cmake/vantro/vantroConfig.cmake" ] || fail "missing vantroConfig.cmake"
[ -f "$lib/cmake/vantro/vantroConfigVersion.cmake" ] || fail "missing vantroConfigVersion.cmake"
[ -x "$prefix/bin/vantro" ] || fail "missing bin/vantro"
[ -f "$prefix/share/man/man1/vantro.1" ] || fail "missing the manual page share/man/man1/vantro.1"
[ -f "$prefix/share/doc/vantro/files.md" ] || fail "missing share/doc/vantro/files.md, which the manual page names"
[ -f "$prefix/share/bash-completion/completions/vantro" ] || fail "missing the bash completion"

# The stand-ins in a directory of their own, found through RUNPATH.
for stand_in in libfixmath.so.0 libkvini.so; do
    [ -f "$lib/vantro/$stand_in" ] || fail "missing $lib/vantro/$stand_in"
    [ ! -e "$lib/$stand_in" ] || fail "$stand_in lies in $lib itself"
done
runpath() { "$readelf" -d "$1" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p'; }
[ "$(runpath "$lib/libvantro.so.$version")" = '$ORIGIN/vantro' ] || fail "libvantro.so's RUNPATH is '$(runpath "$lib/libvantro.so.$version")'"

run() { LD_LIBRARY_PATH=${LD_LIBRARY_PATH_FOR_RUN:-} "${emulator[@]}" "$@"; }

# pkg-config, with the README's command as printed: only the prefix, the
# compiler and its flags are this build's.
[ "$(PKG_CONFIG_LIBDIR=$lib/pkgconfig pkg-config --modversion vantro)" = "$version" ] || fail "pkg-config version is not $version"
readme_cc=$(grep -E '^    cc app\.c ' "$source/README.md") || fail "the README has no pkg-config command"
readme_cc=${readme_cc//\/opt\/vantro/$prefix}
readme_cc=${readme_cc/#    cc /$cc $cflags -std=c99 -pedantic-errors -Wall -Werror }
mkdir -p "$work/app"
cp "$here/consumer/program.c" "$work/app/app.c"
(cd "$work/app" && unset PKG_CONFIG_PATH PKG_CONFIG_LIBDIR && eval "$readme_cc") || fail "the README's command fails: $readme_cc"
(cd "$work/app" && run ./a.out) || fail "the README's program does not run"
# The C++ interface the same way, with the README's C++ command.
readme_cxx=$(grep -E '^    c\+\+ -std=c\+\+17 app\.cpp ' "$source/README.md") || fail "the README has no C++ pkg-config command"
readme_cxx=${readme_cxx//\/opt\/vantro/$prefix}
readme_cxx=${readme_cxx/#    c++ /$cxx $cflags -Wall -Werror }
cp "$source/examples/click_to_centre.cpp" "$work/app/app.cpp"
(cd "$work/app" && rm -f a.out && unset PKG_CONFIG_PATH PKG_CONFIG_LIBDIR && eval "$readme_cxx") \
    || fail "the README's C++ command fails: $readme_cxx"
out=$(cd "$work/app" && run ./a.out) || fail "the README's C++ program does not run"
[[ $out == *"seen at pixel (960, 540)"* ]] || fail "the C++ program printed '$out'"

# CMake package.
config=(-DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_C_FLAGS="$cflags" -DCMAKE_CXX_FLAGS="$cflags"
        -DCMAKE_BUILD_TYPE=Release -DEXAMPLE_CPP="$source/examples/click_to_centre.cpp")
if [ -n "$toolchain" ]; then
    config+=(-DCMAKE_TOOLCHAIN_FILE="$toolchain")
else
    config+=(-DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx")
fi
"$cmake" -S "$here/consumer" -B "$work/consumer" "${config[@]}" >"$work/consumer.log" \
    || { cat "$work/consumer.log"; fail "find_package(vantro) fails"; }
"$cmake" --build "$work/consumer" >>"$work/consumer.log" || { cat "$work/consumer.log"; fail "the CMake build fails"; }
run "$work/consumer/program" || fail "the CMake build's program fails"
run "$work/consumer/program_cpp" >/dev/null || fail "the CMake build's C++ program fails"

# The installed tool finds its library beside it.
out=$(run "$prefix/bin/vantro" pixel-to-screen --size 1920x1080 960 540) || fail "the installed tool fails"
[ "$out" = "0 0" ] || fail "the installed tool printed '$out'"

# --strip: no symbol table, and everything still runs.
"$cmake" --install "$build" --prefix "$work/stripped" --strip >"$work/install-strip.log"
# The section lists are read whole before grep looks at them: grep -q at the
# end of a pipe would stop reading at its match, and readelf's SIGPIPE would
# then make the pipe fail under pipefail and hide the match.
sections=$("$readelf" -S "$work/stripped/$libdir/libvantro.so.$version") || fail "readelf cannot read the stripped library"
grep -q '\.symtab' <<<"$sections" && fail "--strip left the symbol table"
sections=$("$readelf" -S "$work/stripped/bin/vantro") || fail "readelf cannot read the stripped tool"
grep -q '\.symtab' <<<"$sections" && fail "--strip left the tool's symbol table"
out=$(run "$work/stripped/bin/vantro" pixel-to-screen --size 1920x1080 960 540) || fail "the stripped tool fails"
[ "$out" = "0 0" ] || fail "the stripped tool printed '$out'"

# A camera build takes the platform's libraries and installs none of its own.
mkdir -p "$work/platform"
ln -sf "$fixmath" "$work/platform/libfixmath.so.0"
ln -sf "$kvini" "$work/platform/libkvini.so"
camera=(-DVANTRO_USE_PLATFORM_LIBS=ON -DVANTRO_PLATFORM_LIB_DIR="$work/platform")
[ -n "$toolchain" ] && camera+=(-DCMAKE_TOOLCHAIN_FILE="$toolchain")
"$cmake" -S "$source" -B "$work/camera" "${camera[@]}" >"$work/camera.log" 2>&1 || { cat "$work/camera.log"; fail "the camera build does not configure"; }
grep -r -l -E 'libfixmath|libkvini|platform/(fixmath|kvini)' "$work/camera"/cmake_install.cmake "$work/camera"/*/cmake_install.cmake \
    "$work/camera"/*/*/cmake_install.cmake 2>/dev/null && fail "the camera build installs stand-ins"

echo "installed into $prefix: library, headers, vantro.pc, CMake package, tool, manual page and completion work"
