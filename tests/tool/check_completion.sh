#!/usr/bin/env bash
# The bash completion of vantro: commands, subcommands, flags, the topics of
# help, and directories for --root, from the built tool.
# usage: check_completion.sh COMPLETION WORK_DIR TOOL [EMULATOR...]
set -uo pipefail
completion=$1 work=$2 tool=$3
shift 3
rm -rf "$work"
mkdir -p "$work/cam/etc"
# The tool as a user's shell sees it: one command, under the emulator if any.
printf '#!/bin/sh\nexec %s "%s" "$@"\n' "$*" "$tool" >"$work/vantro"
chmod +x "$work/vantro"
# shellcheck source=/dev/null
source "$completion"
failures=0

# expect "WANTED COMPLETIONS" WORD...: completes the last word.
expect() {
    local want=$1
    shift
    COMP_WORDS=("$work/vantro" "$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _vantro
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//')
    if [ "$got" != "$want" ]; then
        echo "FAIL: vantro $*<TAB> gave '$got', not '$want'"
        failures=$((failures + 1))
    fi
}

expect "to-pixel to-ptz to-screen to-vector" to
expect "misalignment" mis
expect "set-center show" remote s
expect "backup" ovra b
expect "--channel" remote show --ch
expect "--hfov" to-pixel --size 1920x1080 --hf
expect "--root" --ro
expect "--root" remote show --channel 2 --ro
expect "conventions" help con
expect "set-center show" help remote s
expect "$work/cam" --root "$work/c"
expect "--field-angle" ovra save --fie
# The models as the tool lists them: the completion offers each.
expect "$("$work/vantro" help --values model | sort | tr '\n' ' ' | sed 's/ $//')" to-pixel --model ""
expect "rectilinear" to-pixel --hfov 60 --model r
expect "0 180 270 360 90" to-ptz --rotation ""
expect "180" plot --rotation 1
expect "--help" to-pixel --hel
expect "--help" misalignment compensate --he

[ $failures -eq 0 ] && echo "completion checks passed"
[ $failures -eq 0 ]
