#!/usr/bin/env bash
# Guest instructions per call of each benchmark on 32-bit ARM, counted from
# qemu-arm's execution trace: bench/count-instructions.sh --arm.
#
# Build first (Release, cross, no Google Benchmark needed):
#   cmake --preset bench-arm && cmake --build --preset bench-arm --target vantro_count
# usage: bench/count-instructions-arm.sh [build/bench-arm/bench/vantro_count] [regex] [N]
exec "$(dirname "$0")/count-instructions.sh" --arm "$@"
