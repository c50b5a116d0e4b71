#!/usr/bin/env bash
# Instruction budgets of the hot paths (bench/instruction-budgets.txt).
#
#   bench/budgets.sh check [-j JOBS]
#       counts every path of the file on x86-64 (callgrind) and on 32-bit ARM
#       (qemu-arm's trace) and fails when a count exceeds its budget, naming
#       the path and both numbers. A target whose recorded compiler, C
#       library or math-function variant differs from this machine's is
#       skipped with a line that says so.
#   bench/budgets.sh rewrite [-j JOBS]
#       counts the same paths anew and writes the file: this machine's
#       settings, each budget the count plus 3 %.
#
# Both build the bench and bench-arm presets first. Single-point paths are
# counted over 1024 iterations (each of the benchmarks' 1024 inputs once),
# batch forms on batches of 256 points.
set -euo pipefail
cd "$(dirname "$0")/.."
file=bench/instruction-budgets.txt
margin=1.03
iterations=1024
export VANTRO_BENCH_BATCH_POINTS=256
# The math functions of glibc on x86-64 come in variants chosen for the CPU
# (FMA, FMA4, AVX2, AVX, SSE4.1), each with its own instruction counts: all
# counts use the baseline variants, which every x86-64 CPU runs.
math_pin=glibc.cpu.hwcaps=-AVX,-AVX2,-FMA,-FMA4,-SSE4_1
arm_sysroot=/usr/arm-linux-gnueabihf

mode=${1:-}
shift || true
jobs=$(nproc)
while [ $# -gt 0 ]; do
  case "$1" in
    -j) jobs=$2; shift 2 ;;
    -j*) jobs=${1#-j}; shift ;;
    *) mode=usage; break ;;
  esac
done
case "$mode" in
  check|rewrite) ;;
  *) echo "usage: bench/budgets.sh check|rewrite [-j JOBS]" >&2; exit 2 ;;
esac
for tool in valgrind qemu-arm bc; do
  command -v "$tool" >/dev/null || { echo "budgets: $tool is needed (Debian: valgrind, qemu-user, bc)" >&2; exit 1; }
done

build() {  # preset target
  cmake --preset "$1" >/dev/null
  if [ "$2" = vantro_bench ] && grep -q '^benchmark_DIR:PATH=.*NOTFOUND' "build/$1/CMakeCache.txt"; then
    echo "budgets: Google Benchmark is needed (Debian: libbenchmark-dev)" >&2
    exit 1
  fi
  # The build's diagnostics belong to the test stages; here they only show
  # when the build fails.
  local log
  if ! log=$(cmake --build --preset "$1" -j "$jobs" --target "$2" 2>&1); then
    echo "$log"
    exit 1
  fi
}
build bench vantro_bench
build bench-arm vantro_count
x86_exe=build/bench/bench/vantro_bench
arm_exe=build/bench-arm/bench/vantro_count

compiler() {  # preset C|CXX -> the compiler the preset's build uses
  sed -n "s/^set(CMAKE_$2_COMPILER \"\(.*\)\")\$/\1/p" "build/$1"/CMakeFiles/*/CMake"$2"Compiler.cmake | head -1
}

# The x86-64 CPU features the math variants depend on, as ld.so reports them
# with the pin applied: the pin holds when all are off.
math_variant() {
  local ldso diag leaf1 leaf7 ext active=()
  ldso=$(readelf -l "$x86_exe" | sed -n 's/.*Requesting program interpreter: \(.*\)]/\1/p')
  if ! diag=$(GLIBC_TUNABLES=$math_pin "$ldso" --list-diagnostics 2>/dev/null); then
    echo "unknown: $ldso --list-diagnostics fails"
    return
  fi
  feature() { echo "$diag" | sed -n "s/^x86.cpu_features.features\[$1\].active\[$2\]=//p"; }
  leaf1=$(feature 0x0 0x2) leaf7=$(feature 0x1 0x1) ext=$(feature 0x2 0x2)
  if [ -z "$leaf1" ] || [ -z "$leaf7" ] || [ -z "$ext" ]; then
    echo "unknown: $ldso reports no CPU features"
    return
  fi
  (( leaf1 >> 28 & 1 )) && active+=(AVX)
  (( leaf7 >> 5 & 1 )) && active+=(AVX2)
  (( leaf1 >> 12 & 1 )) && active+=(FMA)
  (( ext >> 16 & 1 )) && active+=(FMA4)
  (( leaf1 >> 19 & 1 )) && active+=(SSE4_1)
  if [ ${#active[@]} -eq 0 ]; then
    echo "baseline (GLIBC_TUNABLES=$math_pin)"
  else
    echo "not pinned: ${active[*]} still on with GLIBC_TUNABLES=$math_pin"
  fi
}

# Which path the float batches take on this CPU: the vector one with AVX2
# and FMA (src/projection/vector_batch.h), counted by callgrind like the
# rest, or the scalar one.
batch_path() {
  if grep -qw avx2 /proc/cpuinfo && grep -qw fma /proc/cpuinfo; then
    echo "vector (AVX2 and FMA)"
  else
    echo "scalar (no AVX2 and FMA)"
  fi
}

# This machine's settings, one "target key value" line each.
settings() {
  local libc
  libc=$(ldd "$x86_exe" | awk '$1 == "libc.so.6" { print $3 }')
  echo "x86-64 c++ $("$(compiler bench CXX)" --version | head -1)"
  echo "x86-64 cc $("$(compiler bench C)" --version | head -1)"
  echo "x86-64 libc $("$libc" | head -1)"
  echo "x86-64 math $(math_variant)"
  echo "x86-64 batches $(batch_path)"
  echo "arm c++ $("$(compiler bench-arm CXX)" --version | head -1)"
  echo "arm cc $("$(compiler bench-arm C)" --version | head -1)"
  echo "arm libc $(qemu-arm -L "$arm_sysroot" "$arm_sysroot/lib/libc.so.6" | head -1)"
}

listed=$(awk '!/^#/ && NF > 0 && $1 != "setting" { print $1 }' "$file")
[ -n "$listed" ] || { echo "budgets: $file lists no paths" >&2; exit 1; }
# A path with an argument (to_ptz_f/2) stands for its benchmark on every
# argument the benchmarks register, and those of the lens models come from
# the library's list: a new model's paths are the new arguments of the
# families listed. They follow their family's last line; check counts them
# as without a budget until rewrite measures them.
registered=$(qemu-arm -L "$arm_sysroot" "$arm_exe" --list)
paths=$(awk '
  function family(p) { sub("/.*", "", p); return p }
  NR == FNR { order[n++] = $0; listed[$0] = 1; if (index($0, "/")) last[family($0)] = n - 1; next }
  index($0, "/") && (family($0) in last) && !($0 in listed) { extra[family($0)] = extra[family($0)] $0 "\n" }
  END {
    for (i = 0; i < n; i++) {
      print order[i]
      f = family(order[i])
      if ((f in last) && last[f] == i) printf "%s", extra[f]
    }
  }' <(echo "$listed") <(echo "$registered"))
regex="^($(echo "$paths" | paste -s -d '|'))\$"

measure() {  # target -> "path count" lines
  if [ "$1" = x86-64 ]; then
    GLIBC_TUNABLES=$math_pin JOBS=$jobs bench/count-instructions.sh "$x86_exe" "$regex" "$iterations"
  else
    JOBS=$jobs bench/count-instructions.sh --arm "$arm_exe" "$regex" "$iterations"
  fi | awk 'NR > 1 { print $1, $2 }'
}

here=$(settings)
targets=(x86-64 arm)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

header() {
  cat <<'EOF'
# Instruction budgets of the hot paths: instructions per iteration of each
# benchmark of bench/conversions_bench.cpp and bench/fixmath_bench.cpp (the
# benchmark's loop, about a dozen instructions, included), the batch forms
# per point on batches of 256 points; for x86-64 (callgrind) and 32-bit ARM
# (qemu-arm's execution trace). Each budget is the count measured when the
# file was written plus 3 %.
#
# bench/budgets.sh check fails when a count exceeds its budget (the budget
# stage of scripts/test-all.sh). A path that gets cheaper has its budget
# lowered in the same commit, by
#   bench/budgets.sh rewrite
# which measures every path listed anew and writes this file; a new path is
# a line with its benchmark's name and "-" for its budgets before that,
# and a path with an argument stands for its benchmark on every argument
# registered (a new lens model's arguments are added by the rewrite). The
# counts hold for the settings below; on a machine with others the check of
# that target is skipped, with a line that says so.
EOF
}

if [ "$mode" = rewrite ]; then
  if grep -q '^x86-64 math \(unknown\|not pinned\)' <<<"$here"; then
    echo "budgets: cannot rewrite, the x86-64 math variant is $(echo "$here" | sed -n 's/^x86-64 math //p')" >&2
    exit 1
  fi
  for t in "${targets[@]}"; do
    echo "counting on $t ..."
    measure "$t" > "$tmp/$t"
  done
  for p in $paths; do
    row=$p
    for t in "${targets[@]}"; do
      c=$(awk -v p="$p" '$1 == p { print $2 }' "$tmp/$t")
      [ -n "$c" ] || { echo "budgets: no benchmark counts $p on $t" >&2; exit 1; }
      row="$row $(awk -v c="$c" -v m="$margin" 'BEGIN { b = c * m; r = int(b); if (r < b) r++; print r }')"
    done
    echo "$row"
  done > "$tmp/rows"
  {
    header
    echo
    echo "$here" | sed 's/^/setting /'
    echo
    printf '%-32s %9s %9s\n' "# path" x86-64 arm
    awk '{ printf "%-32s %9s %9s\n", $1, $2, $3 }' "$tmp/rows"
  } > "$file"
  echo "budgets: $file rewritten ($(echo "$paths" | wc -l) paths, counts plus 3 %)"
  exit 0
fi

status=0
for t in "${targets[@]}"; do
  recorded=$(sed -n "s/^setting $t //p" "$file")
  mine=$(echo "$here" | sed -n "s/^$t //p")
  if [ "$recorded" != "$mine" ]; then
    echo "budgets: SKIPPED on $t: the budgets hold for other settings than this machine's"
    diff <(echo "$recorded") <(echo "$mine") | sed -n 's/^</  recorded:/p; s/^>/  here:    /p' || true
    echo "  (bench/budgets.sh rewrite measures them anew for this machine)"
    continue
  fi
  column=$([ "$t" = x86-64 ] && echo 2 || echo 3)
  measure "$t" > "$tmp/$t"
  over=0 lower=0 n=0
  for p in $paths; do
    budget=$(awk -v p="$p" -v c="$column" '$1 == p && $1 != "setting" { print $c }' "$file")
    count=$(awk -v p="$p" '$1 == p { print $2 }' "$tmp/$t")
    n=$((n + 1))
    if [ -z "$count" ]; then
      echo "budgets: $p on $t: no benchmark counts it"; over=$((over + 1)); continue
    fi
    if [ -z "$budget" ]; then
      echo "budgets: $p on $t: no line in $file, count $count (bench/budgets.sh rewrite adds it)"
      over=$((over + 1)); continue
    fi
    if ! [[ "$budget" =~ ^[0-9]+$ ]]; then
      echo "budgets: $p on $t: no budget ('$budget'), count $count"; over=$((over + 1)); continue
    fi
    verdict=$(awk -v c="$count" -v b="$budget" -v m="$margin" \
      'BEGIN { r = c * m; n = int(r); if (n < r) n++; print (c > b) ? "over" : (n < b) ? "lower" : "ok" }')
    case $verdict in
      over) echo "budgets: OVER BUDGET on $t: $p takes $count instructions, its budget is $budget"
            over=$((over + 1)) ;;
      lower) echo "budgets: $p on $t takes $count instructions, more than 3 % below its budget $budget:" \
                  "lower it (bench/budgets.sh rewrite)"
             lower=$((lower + 1)) ;;
    esac
  done
  if [ $over -gt 0 ]; then
    echo "budgets: $t: $over of $n paths over their budgets"
    status=1
  else
    echo "budgets: $t: all $n paths within their budgets$([ $lower -eq 0 ] || echo " ($lower cheaper)")"
  fi
done
exit $status
