#!/usr/bin/env bash
# The manual page, committed as mdoc source: mandoc's lint finds nothing to
# say about it, and groff heads it as the page of a general command.
# usage: check_manual_page.sh PAGE
set -uo pipefail
out=$(mandoc -T lint -W all "$1" 2>&1)
status=$?
[ -n "$out" ] && echo "$out"
[ $status -eq 0 ] && [ -z "$out" ] && echo "mandoc -T lint: no message"
# What man shows through groff: no "BSD" in the header or footer.
if [ $status -eq 0 ] && [ -z "$out" ] && command -v groff >/dev/null; then
    rendered=$(groff -mdoc -Tascii "$1" 2>/dev/null | sed -n '1p;$p')
    if grep -q BSD <<<"$rendered"; then
        echo "groff heads the page: $rendered"
        status=1
    fi
fi
[ $status -eq 0 ] && [ -z "$out" ]
