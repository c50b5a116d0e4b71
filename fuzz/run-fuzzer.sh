#!/usr/bin/env bash
# Runs one fuzz target for a bounded time on a working copy of its seeds.
# usage: run-fuzzer.sh TARGET SEED_DIR WORK_DIR SECONDS
set -euo pipefail
target=$1 seeds=$2 work=$3 seconds=$4
rm -rf "$work"
mkdir -p "$work/corpus" "$work/artifacts"
if [ -d "$seeds" ]; then cp -r "$seeds"/. "$work/corpus/"; fi
# Every seed first, then new inputs until the time is up; any crash, leak,
# sanitizer report or timeout fails the test and leaves the input in artifacts/.
"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
          -artifact_prefix="$work/artifacts/" -print_final_stats=1 "$work/corpus" 2>&1 | tail -n 40
exit "${PIPESTATUS[0]}"
