#!/usr/bin/env bash
# Instructions per call of each benchmark: every benchmark runs exactly N and
# then 2N iterations, and the difference over N is what one iteration costs,
# set-up left out. Batches run 1 and 2 iterations of VANTRO_BENCH_BATCH_POINTS
# points and are given per point.
#
# x86-64 (default): callgrind counts vantro_bench (the bench preset, Google
# Benchmark) inside the benchmark's function, its iterations fixed through
# VANTRO_BENCH_ITERATIONS; batches of 100,000 points unless
# VANTRO_BENCH_BATCH_POINTS says otherwise.
# 32-bit ARM (--arm): valgrind does not run under qemu-user, so vantro_count
# (the bench-arm preset: the same benchmarks, untimed) runs under qemu-arm,
# which logs each translated block once (in_asm) and each execution of a block
# (exec, nochain, so that chained blocks are logged too); the count is the sum
# of the executed blocks' instructions. Batches of 256 points unless
# VANTRO_BENCH_BATCH_POINTS says otherwise: the traces of large ones run to
# gigabytes.
#
# Benchmarks are counted JOBS at a time (default: the number of processors).
# usage: bench/count-instructions.sh [--arm] [EXECUTABLE] [REGEX] [N]
set -euo pipefail
self=$0
target=x86-64
if [ "${1:-}" = --arm ]; then
  target=arm
  shift
fi

if [ "$target" = arm ]; then
  export VANTRO_BENCH_BATCH_POINTS=${VANTRO_BENCH_BATCH_POINTS:-256}
  run() { qemu-arm -L /usr/arm-linux-gnueabihf "$@"; }
  list() { run "$1" --list; }
  total() {  # executable name iterations log -> executed guest instructions
    run -d in_asm,exec,nochain -D "$4" "$1" "$2" "$3" >/dev/null
    awk '
      /^IN:/ { block = 1; first = ""; next }
      block && /^0x[0-9a-f]+:/ { if (first == "") { first = $1; sub(/^0x0*/, "0x", first) } size[first]++; next }
      block && /^$/ { block = 0; next }
      /^Trace/ { split($0, f, "[][/]"); pc = "0x" f[3] ":"; sub(/^0x0*/, "0x", pc); total += size[pc] }
      END { printf "%d\n", total }' "$4"
  }
else
  export VANTRO_BENCH_BATCH_POINTS=${VANTRO_BENCH_BATCH_POINTS:-100000}
  list() { VANTRO_BENCH_ITERATIONS=1 "$1" --benchmark_list_tests | sed 's|/iterations:1$||'; }
  # Only the benchmark's own function is counted: Google Benchmark's timing
  # and reporting around it cost a little more or less from run to run.
  total() {  # executable name iterations log -> executed instructions
    VANTRO_BENCH_ITERATIONS=$3 valgrind --tool=callgrind --callgrind-out-file="$4" \
      --toggle-collect="*::${2%%/*}(benchmark::State&)" \
      "$1" --benchmark_filter="^$2/iterations:$3\$" >/dev/null 2>&1
    awk '/^totals:/ { print $2 }' "$4"
  }
fi

if [ "${1:-}" = --one ]; then  # --one EXECUTABLE NAME N: one benchmark's line
  exe=$2 name=$3 n=$4
  log=$(mktemp)
  trap 'rm -f "$log"' EXIT
  case "$name" in
    *_batch*|opencv_user*)
      a=$(total "$exe" "$name" 1 "$log")
      b=$(total "$exe" "$name" 2 "$log")
      printf '%-40s %12.1f per point\n' "$name" "$(echo "($b - $a) / $VANTRO_BENCH_BATCH_POINTS" | bc -l)" ;;
    *)
      a=$(total "$exe" "$name" "$n" "$log")
      b=$(total "$exe" "$name" $((2 * n)) "$log")
      printf '%-40s %12.1f\n' "$name" "$(echo "($b - $a) / $n" | bc -l)" ;;
  esac
  exit 0
fi

if [ "$target" = arm ]; then
  exe=${1:-build/bench-arm/bench/vantro_count}
  n=${3:-200}
else
  exe=${1:-build/bench/bench/vantro_bench}
  n=${3:-2000}
fi
filter=${2:-.}
jobs=${JOBS:-$(nproc)}
names=$(list "$exe" | grep -E -- "$filter" || true)
[ -n "$names" ] || { echo "no benchmark matches '$filter'" >&2; exit 1; }
out=$(mktemp)
trap 'rm -f "$out"' EXIT
arm_flag=()
[ "$target" = arm ] && arm_flag=(--arm)
echo "$names" | xargs -P "$jobs" -I{} "$self" "${arm_flag[@]}" --one "$exe" {} "$n" > "$out"
printf '%-40s %12s\n' benchmark instructions
for name in $names; do
  awk -v name="$name" '$1 == name' "$out"
done
