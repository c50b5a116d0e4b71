#!/usr/bin/env bash
# Rewrites tests/digest/digests.txt, the digests of the result stream that
# every target's digest_test compares with, from the camera's build: the arm
# preset under qemu-arm. For a change of the results on purpose; the digests
# of the other targets are then checked against these by their own stages.
# usage: scripts/update-digests.sh
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
[ "$jobs" -le 6 ] || jobs=6

cmake --preset arm >/dev/null
cmake --build --preset arm -j "$jobs" --target digest_test >/dev/null
out=tests/digest/digests.txt
VANTRO_DIGEST_WRITE=$PWD/$out qemu-arm -L /usr/arm-linux-gnueabihf build/arm/tests/digest/digest_test >/dev/null
git --no-pager diff --stat -- "$out"
