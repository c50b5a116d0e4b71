#!/usr/bin/env bash
# Checks the shipped shape of libvantro.so: it exports exactly the names listed
# under exports/ (one file per subsystem), each with its version as readelf
# shows it (name@@VERSION: the default version, to which references without
# a version bind), and needs nothing at run time but libc, libm and the two
# platform libraries.
# usage: check_library.sh READELF LIBRARY EXPORTS_DIR [--skip-needed]
set -euo pipefail
readelf_tool=$1 lib=$2 exports_dir=$3 skip_needed=${4:-}

expected=$(cat "$exports_dir"/*.txt | grep -v '^\s*$' | sort -u)
versions=$(echo "$expected" | sed -n 's/.*@@//p' | sort -u)
# Defined dynamic symbols; each version node also defines an absolute symbol
# of its own name, which is not part of the interface.
actual=$("$readelf_tool" --dyn-syms -W "$lib" \
         | awk -v versions="$versions" '
             BEGIN { n = split(versions, v, "\n"); for (i = 1; i <= n; i++) node[v[i]] = 1 }
             $1 ~ /^[0-9]+:$/ && NF >= 8 && $7 != "UND" && $5 != "LOCAL" {
               name = $8; base = name; sub(/@.*/, "", base)
               if ($7 == "ABS" && base in node) next
               print name
             }' | sort -u)

status=0
extra=$(comm -13 <(echo "$expected") <(echo "$actual"))
missing=$(comm -23 <(echo "$expected") <(echo "$actual"))
if [ -n "$extra" ]; then echo "exported but not in the list:"; echo "$extra"; status=1; fi
if [ -n "$missing" ]; then echo "listed but not exported:"; echo "$missing"; status=1; fi

if [ "$skip_needed" != "--skip-needed" ]; then
  needed=$("$readelf_tool" -d "$lib" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort)
  for n in $needed; do
    case "$n" in
      libc.so.6|libm.so.6|libfixmath.so.0|libkvini.so) ;;
      *) echo "unexpected run-time dependency: $n"; status=1 ;;
    esac
  done
  for n in libfixmath.so.0 libkvini.so; do
    grep -q -x "$n" <<<"$needed" || { echo "missing run-time dependency: $n"; status=1; }
  done
  soname=$("$readelf_tool" -d "$lib" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
  [ "$soname" = "libvantro.so.0" ] || { echo "unexpected soname: '$soname'"; status=1; }
fi

[ $status -eq 0 ] && echo "exports: $(echo "$actual" | wc -l) names as listed, with their versions; run-time dependencies as expected"
exit $status
