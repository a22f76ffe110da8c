#!/usr/bin/env bash
# Test files of several folders share an executable, so an inline function or class
# that two of them define differently under one name would silently take one of the
# definitions for both. Lists the weak symbols of our own code that the objects of one
# test executable define with different sizes, and fails when there is one.
# Usage: scripts/check-test-symbols.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
status=0
for exe in "$build"/tests/*/tests_*; do
  [ -f "$exe" ] && [ -x "$exe" ] || continue
  mapfile -t objects < <(ninja -C "$build" -t commands "${exe#"$build"/}" | tail -1 | tr ' ' '\n' \
                         | grep '\.o$' | sed "s|^|$build/|")
  [ "${#objects[@]}" -gt 0 ] || continue
  clashes=$(nm -S -A --defined-only "${objects[@]}" 2>/dev/null \
    | awk 'NF == 4 && ($3 == "W" || $3 == "V" || $3 == "u") {
             split($1, at, ":"); name = $4
             if (!(name in size)) { size[name] = $2; first[name] = at[1] }
             else if (size[name] != $2 && !(name in shown)) { shown[name] = 1; print name, first[name], at[1] }
           }' \
    | c++filt \
    | grep -Ev '^(std::|__gnu|testing::|QtPrivate::|Q[A-Za-z0-9_]*<|q[A-Z]|void std::|typeinfo|vtable|guard variable)' || true)
  if [ -n "$clashes" ]; then
    echo "$exe: defined differently in two objects:"
    echo "$clashes" | sed 's/^/  /'
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "test symbols: no clash"
exit "$status"
