#!/usr/bin/env bash
# The built vantro executable as a process: exit statuses, messages on
# standard error, help on standard output, and a large batch on standard input.
# usage: check_tool.sh WORK_DIR TOOL README [EMULATOR...]
set -euo pipefail
work=$1 tool=$2 readme=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")
shift 3
emulator=("$@")
rm -rf "$work"
mkdir -p "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# expect STATUS ARGS... : runs the tool with standard input from $work/in.
expect() {
    local want=$1
    shift
    local got=0
    "${emulator[@]}" "$tool" "$@" <"$work/in" >"$work/out" 2>"$work/err" || got=$?
    [ "$got" = "$want" ] || fail "vantro $* exited with $got, not $want: $(cat "$work/err")"
}

: >"$work/in"
expect 0 --help
grep -q "vantro help conventions" "$work/out" || fail "--help does not point to the conventions"
[ -s "$work/err" ] && fail "--help wrote to standard error"
expect 0 help conventions
grep -q "Pan grows to the right" "$work/out" || fail "help conventions lacks the conventions"

expect 2
grep -q "vantro: " "$work/err" || fail "no message without a command"
expect 2 pixel-to-screen 1 2
grep -q -- "--size is required" "$work/err" || fail "no message for a missing size"
[ -s "$work/out" ] && fail "a bad argument wrote to standard output"
expect 2 pixel-to-screen --size 1920x1080 one 2
grep -q "'one' is not an integer" "$work/err" || fail "no message for a non-numeric value"

expect 0 pixel-to-screen --size 1920x1080 960 540
[ "$(cat "$work/out")" = "0 0" ] || fail "pixel-to-screen 960 540 printed $(cat "$work/out")"

# The README's main example.
expect 0 to-ptz --relative --pan 10 --tilt -30 --hfov 60 --vfov 40 --size 1920x1080 --model rectilinear 1440 270
[ "$(cat "$work/out")" = "16.785425 11.092106" ] || fail "the README example printed $(cat "$work/out")"
expect 0 great-circle --fixed --json 0 0 90 0
[ "$(cat "$work/out")" = '{"angle": 90.0142364501953125, "angle_raw": 5899173}' ] || fail "great-circle --json printed $(cat "$work/out")"

# No result from the library: status 1 and a message.
expect 1 from-vector 0 0 0
grep -q "has no direction" "$work/err" || fail "no message for the zero vector"
expect 2 to-pixel --hfov 60 --size 1920x1080 --model fisheye 1 2
grep -q "unknown model 'fisheye'" "$work/err" || fail "no message for an unknown model"

# Many points on standard input give as many lines, in order.
for ((i = 0; i < 20000; i++)); do echo "$((i % 1921)) $((i % 1081))"; done >"$work/in"
expect 0 screen-to-pixel --size 2x2
[ "$(wc -l <"$work/out")" = 20000 ] || fail "20000 points gave $(wc -l <"$work/out") lines"
expect 0 pixel-to-screen --size 1920x1080
[ "$(wc -l <"$work/out")" = 20000 ] || fail "20000 points gave $(wc -l <"$work/out") lines"
[ "$(sed -n 961p "$work/out")" = "0 -0.7777778" ] || fail "line 961 is $(sed -n 961p "$work/out")"

# The README's stream example, as printed: the files it shows, the command
# and its output.
readme_block() {  # the indented lines after "    $ COMMAND", up to the next command or text
    awk -v cmd="    \$ $1" '
        $0 == cmd { on = 1; next }
        on && (/^    \$ / || (!/^    / && !/^$/)) { exit }
        on { line[++n] = substr($0, 5) }
        END { while (n > 0 && line[n] == "") n--; for (i = 1; i <= n; i++) print line[i] }' "$readme"
}
(
    cd "$work"
    readme_block "cat camera.conf" >camera.conf
    readme_block "cat points.txt" >points.txt
    readme_block "vantro to-pixel --camera camera.conf --where points.txt" >want
    "${emulator[@]}" "$tool" to-pixel --camera camera.conf --where points.txt >got
)
[ -s "$work/want" ] || fail "the README has no stream example"
diff -u "$work/want" "$work/got" || fail "the README's stream example prints otherwise"

if [ $failures -ne 0 ]; then
    echo "$failures checks failed"
    exit 1
fi
echo "tool process checks passed"
