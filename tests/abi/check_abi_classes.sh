#!/usr/bin/env bash
# The ABI comparison tells no change, additions only and a change apart, and
# refuses a library without debug information: the fixture library as
# described, with a function added, with a field's type changed, with both,
# and built without -g, each compared with the description of the first.
# usage: check_abi_classes.sh HEADERS_DIR BASE ADDED CHANGED ADDED_CHANGED NODEBUG
set -uo pipefail
check=$(dirname "$0")/check_abi.sh
headers=$1 base=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

"$check" describe "$base" "$headers" "$tmp/base.abi" || exit 1
if "$check" describe "$6" "$headers" "$tmp/nodebug.abi" >/dev/null; then
  echo "a library without debug information was described"; exit 1
fi

failures=0
expect() {  # library status what
  "$check" compare "$tmp/base.abi" "$1" "$headers" > "$tmp/out" 2>&1
  local got=$?
  if [ $got -ne "$2" ]; then
    echo "$3: status $got, expected $2"; cat "$tmp/out"; failures=$((failures + 1))
  fi
}
expect "$base" 0 "the same library"
expect "$3" 2 "a function added"
expect "$4" 1 "a field's type changed"
expect "$5" 1 "a function added and a field's type changed"
expect "$6" 1 "no debug information"
[ $failures -eq 0 ] && echo "no change, an addition, a change and a library without types told apart"
exit $((failures != 0))
