#!/usr/bin/env bash
# Builds and runs every test: natively, under AddressSanitizer and
# UndefinedBehaviorSanitizer, and cross-compiled for 32-bit ARM under qemu-arm.
# usage: scripts/test-all.sh [native|sanitize|arm ...]   (default: all three)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(test sanitize arm)

for preset in "${presets[@]}"; do
  [ "$preset" = native ] && preset=test
  echo "=== $preset ==="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
