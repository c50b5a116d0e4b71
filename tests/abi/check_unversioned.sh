#!/usr/bin/env bash
# Runs a program linked against the library without symbol versions against
# the versioned library, after checking that it is such a program: its
# references to the library carry no version, the library it finds at run
# time defines them with one.
# usage: check_unversioned.sh READELF PROGRAM VERSIONED_LIBRARY [EMULATOR...]
set -euo pipefail
readelf_tool=$1 program=$2 lib=$3
shift 3

status=0
refs=$("$readelf_tool" --dyn-syms -W "$program" | awk '$7 == "UND" && $8 ~ /^vantro_/ { print $8 }')
[ -n "$refs" ] || { echo "the program refers to no vantro_ function"; status=1; }
versioned=$(echo "$refs" | grep '@' || true)
[ -z "$versioned" ] || { echo "references with a version:"; echo "$versioned"; status=1; }
defs=$("$readelf_tool" --dyn-syms -W "$lib" | awk '$7 != "UND" { print $8 }')
for r in $refs; do
  # A here-string, not a pipe: grep -q stops reading at its match, and the
  # writer's SIGPIPE would fail the pipe under pipefail.
  grep -q -x -E "${r%%@*}@@[A-Z0-9_.]+" <<<"$defs" || { echo "$lib has no default version of ${r%%@*}"; status=1; }
done
runpath=$("$readelf_tool" -d "$program" | sed -n 's/.*(R\(UN\)\?PATH).*\[\(.*\)\]/\2/p')
[ "$runpath" = "$(dirname "$lib")" ] || { echo "the program looks for its library in '$runpath'"; status=1; }
[ $status -eq 0 ] || exit $status

"$@" "$program"
echo "$(echo "$refs" | wc -l) unversioned references bound to the versioned library"
