#!/usr/bin/env bash
# debian/libvantro0.symbols promises exactly the names of src/vantro.map's
# version node, each at that node, from the version that first had them.
# usage: check_symbols_file.sh VERSION_SCRIPT SYMBOLS_FILE
set -euo pipefail
map=$1 symbols=$2
node=$(sed -n 's/^\([A-Z0-9_]*\) {.*/\1/p' "$map")
[ -n "$node" ] || { echo "no version node in $map"; exit 1; }
expected=$( { echo "$node"; sed -n '/global:/,/local:/p' "$map" | sed -n 's/^ *\([A-Za-z_][A-Za-z0-9_]*\);.*/\1/p'; } | LC_ALL=C sort)
promised=$(sed -n "s/^ \([A-Za-z_][A-Za-z0-9_]*\)@$node [0-9].*/\1/p" "$symbols" | LC_ALL=C sort)
if [ "$expected" != "$promised" ]; then
    echo "debian/libvantro0.symbols and $map differ (< map only, > symbols file only):"
    diff <(echo "$expected") <(echo "$promised") | grep '^[<>]'
    exit 1
fi
other=$(grep -vE "^ [A-Za-z_][A-Za-z0-9_]*@$node [0-9]|^libvantro\.so\.0 libvantro0 #MINVER#$|^\* Build-Depends-Package: libvantro-dev$" "$symbols" || true)
[ -z "$other" ] || { echo "unexpected lines in $symbols:"; echo "$other"; exit 1; }
echo "$(echo "$promised" | wc -l) names of $node, as the version script has them"
