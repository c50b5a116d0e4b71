#!/usr/bin/env bash
# Instructions per call of each benchmark, counted by callgrind: every
# benchmark runs exactly N and then 2N iterations (VANTRO_BENCH_ITERATIONS),
# and the difference over N is what one iteration costs, set-up left out.
# Batches (100,000 points an iteration) run 1 and 2 iterations and are given
# per point.
# usage: bench/count-instructions.sh [build/bench/bench/vantro_bench] [regex] [N]
set -euo pipefail
exe=${1:-build/bench/bench/vantro_bench}
filter=${2:-.}
n=${3:-2000}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
names=$(VANTRO_BENCH_ITERATIONS=1 "$exe" --benchmark_list_tests --benchmark_filter="$filter" | sed 's|/iterations:1$||')
count() {  # name iterations -> total instructions
  VANTRO_BENCH_ITERATIONS=$2 valgrind --tool=callgrind --callgrind-out-file="$tmp/out" \
    "$exe" --benchmark_filter="^$1/iterations:$2\$" >/dev/null 2>&1
  awk '/^totals:/ { print $2 }' "$tmp/out"
}
printf '%-40s %12s\n' benchmark instructions
for name in $names; do
  case "$name" in
    *_batch*|opencv_user*)
      a=$(count "$name" 1)
      b=$(count "$name" 2)
      printf '%-40s %12.1f per point\n' "$name" "$(echo "($b - $a) / 100000" | bc -l)" ;;
    *)
      a=$(count "$name" "$n")
      b=$(count "$name" $((2 * n)))
      printf '%-40s %12.1f\n' "$name" "$(echo "($b - $a) / $n" | bc -l)" ;;
  esac
done
