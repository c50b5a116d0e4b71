#!/usr/bin/env bash
# Guest instructions per call of each benchmark on 32-bit ARM, counted from
# qemu-arm's execution trace (valgrind does not run under qemu-user): every
# benchmark runs exactly N and then 2N iterations in vantro_count, qemu logs
# each translated block once (in_asm) and each execution of a block (exec,
# nochain, so that chained blocks are logged too), and the difference over N
# is what one iteration costs, set-up left out.
#
# Build first (Release, cross, no Google Benchmark needed):
#   cmake -S . -B build/bench-arm -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabihf.cmake \
#         -DCMAKE_BUILD_TYPE=Release -DVANTRO_BUILD_BENCHMARKS=ON
#   cmake --build build/bench-arm --target vantro_count
# usage: bench/count-instructions-arm.sh [build/bench-arm/bench/vantro_count] [regex] [N]
set -euo pipefail
exe=${1:-build/bench-arm/bench/vantro_count}
filter=${2:-.}
n=${3:-200}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
run() { qemu-arm -L /usr/arm-linux-gnueabihf "$exe" "$@"; }
# Batches are left out: their traces run to gigabytes.
names=$(run --list | grep -E -- "$filter" | grep -v -E '_batch|opencv' || true)
count() {  # name iterations -> executed guest instructions
  qemu-arm -L /usr/arm-linux-gnueabihf -d in_asm,exec,nochain -D "$tmp/log" "$exe" "$1" "$2" >/dev/null
  awk '
    /^IN:/ { block = 1; first = ""; next }
    block && /^0x[0-9a-f]+:/ { if (first == "") { first = $1; sub(/^0x0*/, "0x", first) } size[first]++; next }
    block && /^$/ { block = 0; next }
    /^Trace/ { split($0, f, "[][/]"); pc = "0x" f[3] ":"; sub(/^0x0*/, "0x", pc); total += size[pc] }
    END { printf "%d\n", total }' "$tmp/log"
}
printf '%-40s %12s\n' benchmark instructions
for name in $names; do
  a=$(count "$name" "$n")
  b=$(count "$name" $((2 * n)))
  printf '%-40s %12.1f\n' "$name" "$(echo "($b - $a) / $n" | bc -l)"
done
