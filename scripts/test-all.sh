#!/usr/bin/env bash
# Builds and runs every test: natively, under AddressSanitizer and
# UndefinedBehaviorSanitizer, under ThreadSanitizer, cross-compiled for 32-bit
# ARM under qemu-arm and for 64-bit ARM under qemu-aarch64, and the libFuzzer
# targets (clang, with both sanitizers) for a bounded time each; then checks
# the instruction budgets of the hot paths on x86-64 and 32-bit ARM
# (bench/budgets.sh); last, alone, builds the Debian packages, installs them,
# checks the installed files and removes them (scripts/debian-packages.sh
# check, as root).
# usage: scripts/test-all.sh [native|sanitize|tsan|arm|aarch64|fuzz|budget|package ...]   (default: all eight)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(test sanitize tsan arm aarch64 fuzz budget package)

for preset in "${presets[@]}"; do
  [ "$preset" = native ] && preset=test
  echo "=== $preset ==="
  if [ "$preset" = budget ]; then
    bench/budgets.sh check -j "$jobs"
    continue
  fi
  if [ "$preset" = package ]; then
    # After every other stage: the installed files under /usr must not leak
    # into another stage's tests.
    VANTRO_PACKAGE_JOBS=$jobs scripts/debian-packages.sh check
    continue
  fi
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
