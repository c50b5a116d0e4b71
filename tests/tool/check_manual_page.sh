#!/usr/bin/env bash
# The manual page, committed as mdoc source: mandoc's lint finds nothing to
# say about it.
# usage: check_manual_page.sh PAGE
set -uo pipefail
out=$(mandoc -T lint -W all "$1" 2>&1)
status=$?
[ -n "$out" ] && echo "$out"
[ $status -eq 0 ] && [ -z "$out" ] && echo "mandoc -T lint: no message"
