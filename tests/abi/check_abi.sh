#!/usr/bin/env bash
# The ABI description of a shared library (abidw of Debian's abigail-tools)
# and its comparison with a description kept in the repository (abidiff).
#
#   check_abi.sh describe LIBRARY HEADERS_DIR OUT
#       writes the description of LIBRARY to OUT; fails when it holds no
#       types: abidw sees types only in a library built with debug
#       information, and a description of symbols alone would let a changed
#       record or signature through.
#   check_abi.sh compare BASELINE LIBRARY HEADERS_DIR
#       exit 0 when LIBRARY has the ABI of BASELINE; 2 when it only adds
#       functions or variables; 1 for any other difference (a record field, a
#       type, a signature, a removed or renamed name) or when LIBRARY has no
#       debug information. abidiff's report is printed for 1 and 2.
#
# Only the public header's types are described (HEADERS_DIR); translation
# unit paths are written relative to the source tree, so that descriptions
# made in different checkouts are the same file.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)

describe() {  # library headers_dir out
  abidw --no-corpus-path --no-comp-dir-path --no-show-locs --no-elf-needed --type-id-style hash \
        --exported-interfaces-only --headers-dir "$2" --drop-private-types "$1" \
    | sed "s|path='$source_dir/|path='|" > "$3"
  local types
  types=$(grep -c -E "<(type-decl|class-decl|union-decl|typedef-decl|enum-decl) " "$3" || true)
  if [ "$types" -eq 0 ]; then
    echo "$1: the ABI description holds no types (built without debug information?)"
    return 1
  fi
}

case "${1:-}" in
  describe)
    [ $# -eq 4 ] || { echo "usage: $0 describe LIBRARY HEADERS_DIR OUT" >&2; exit 2; }
    describe "$2" "$3" "$4" ;;
  compare)
    [ $# -eq 4 ] || { echo "usage: $0 compare BASELINE LIBRARY HEADERS_DIR" >&2; exit 2; }
    baseline=$2 lib=$3 headers=$4
    tmp=$(mktemp -d)
    trap 'rm -rf "$tmp"' EXIT
    describe "$lib" "$headers" "$tmp/current.abi" || exit 1
    status=0
    abidiff --no-show-locs "$baseline" "$tmp/current.abi" > "$tmp/report" || status=$?
    if [ $status -eq 0 ]; then
      echo "$lib: the ABI of $baseline"
      exit 0
    fi
    cat "$tmp/report"
    # abidiff's bit 1 is an error of its own, bit 4 a change; with the added
    # functions and variables left out, no change remains when they were all.
    if [ $status -eq 4 ] && abidiff --no-show-locs --no-added-syms "$baseline" "$tmp/current.abi" >/dev/null; then
      echo "$lib: adds to the ABI of $baseline and changes nothing"
      exit 2
    fi
    echo "$lib: the ABI differs from $baseline (abidiff status $status)"
    exit 1 ;;
  *)
    echo "usage: $0 describe LIBRARY HEADERS_DIR OUT | compare BASELINE LIBRARY HEADERS_DIR" >&2
    exit 2 ;;
esac
