#!/usr/bin/env bash
# Rewrites the ABI descriptions of libvantro.so.0 that the abi_baseline test
# compares every build with (tests/abi/baseline/, x86-64, 32-bit ARM and
# 64-bit ARM), from the libraries of the test, arm and aarch64 presets. For a
# change that adds functions or variables on purpose: it refuses while
# abidiff reports anything but additions, since a changed record, type or
# signature, or a removed or renamed name, breaks programs that are not
# rebuilt. A target without a description yet gets one.
# usage: scripts/update-abi-baselines.sh
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
[ "$jobs" -le 6 ] || jobs=6

declare -A baseline=([test]=tests/abi/baseline/libvantro-x86_64.abi [arm]=tests/abi/baseline/libvantro-armhf.abi
                     [aarch64]=tests/abi/baseline/libvantro-aarch64.abi)
for preset in test arm aarch64; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs" --target vantro >/dev/null
  lib=build/$preset/libvantro.so.0
  if [ ! -e "${baseline[$preset]}" ]; then
    tests/abi/check_abi.sh describe "$lib" include "${baseline[$preset]}"
    echo "${baseline[$preset]}: written"
    continue
  fi
  status=0
  tests/abi/check_abi.sh compare "${baseline[$preset]}" "$lib" include || status=$?
  case $status in
    0) echo "${baseline[$preset]}: unchanged" ;;
    2) tests/abi/check_abi.sh describe "$lib" include "${baseline[$preset]}"
       echo "${baseline[$preset]}: rewritten with the additions" ;;
    *) echo "not rewritten: $lib changes the ABI, not only adds to it" >&2; exit 1 ;;
  esac
done
