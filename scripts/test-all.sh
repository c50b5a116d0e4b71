#!/usr/bin/env bash
# Builds and runs every test: natively, under AddressSanitizer and
# UndefinedBehaviorSanitizer, under ThreadSanitizer, cross-compiled for 32-bit
# ARM under qemu-arm, and the libFuzzer targets (clang, with both sanitizers)
# for a bounded time each.
# usage: scripts/test-all.sh [native|sanitize|tsan|arm|fuzz ...]   (default: all five)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(test sanitize tsan arm fuzz)

for preset in "${presets[@]}"; do
  [ "$preset" = native ] && preset=test
  echo "=== $preset ==="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
