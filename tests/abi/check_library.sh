#!/usr/bin/env bash
# Checks the shipped shape of libvantro.so: it exports exactly the names listed
# under exports/ (one file per subsystem), and needs nothing at run time but
# libc, libm and the two platform libraries.
# usage: check_library.sh NM READELF LIBRARY EXPORTS_DIR [--skip-needed]
set -euo pipefail
nm_tool=$1 readelf_tool=$2 lib=$3 exports_dir=$4 skip_needed=${5:-}

expected=$(cat "$exports_dir"/*.txt | grep -v '^\s*$' | sort -u)
# Linker-defined markers are not part of the interface.
actual=$("$nm_tool" -D --defined-only "$lib" | awk 'NF >= 3 { print $3 }' \
         | grep -v -E '^__odr_asan' | grep -v -x -E '__bss_start|_edata|_end|_init|_fini|__bss_start__|__bss_end__|_bss_end__|__end__' | sort -u)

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
    echo "$needed" | grep -q -x "$n" || { echo "missing run-time dependency: $n"; status=1; }
  done
  soname=$("$readelf_tool" -d "$lib" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
  [ "$soname" = "libvantro.so.0" ] || { echo "unexpected soname: '$soname'"; status=1; }
fi

[ $status -eq 0 ] && echo "exports: $(echo "$actual" | wc -l) names as listed; run-time dependencies as expected"
exit $status
