#!/usr/bin/env bash
# Lists the sources (.cpp and .h of platform, data, drivers, workplace, sync, tests
# and bench, but the test fixtures) that clang-format with the tree's .clang-format
# would change, and fails when there is one.
#
# Usage: scripts/check-format.sh [-i] [tree]   (default: the tree of this script)
#   -i: format those files in place instead of listing them.
# CLANG_FORMAT names the program (default: clang-format).
# Exit code 0: every file is formatted; 1: at least one is not; 2: cannot run.
set -euo pipefail

in_place=0
if [[ ${1:-} == -i ]]; then
    in_place=1
    shift
fi
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=${1:-$here/..}
cd "$root" || exit 2
root=$PWD

program=${CLANG_FORMAT:-clang-format}
if ! command -v "$program" >/dev/null; then
    echo "check-format: $program not found (scripts/install-deps.sh installs it)" >&2
    exit 2
fi
if [[ ! -f .clang-format ]]; then
    echo "check-format: no .clang-format in $root" >&2
    exit 2
fi

source "$here/source-files.sh"
files=$(mktemp)
trap 'rm -f "$files"' EXIT
source_files >"$files"

style="--style=file:$root/.clang-format"
if ((in_place)); then
    xargs -r "$program" -i "$style" <"$files"
    exit 0
fi

# One complaint per file is enough to name it; a file clang-format cannot read is
# named as well.
set +e
output=$(xargs -r "$program" --dry-run --Werror --ferror-limit=1 "$style" <"$files" 2>&1)
status=$?
set -e
unformatted=$(sed -nE 's/^([^:]+):[0-9]+:[0-9]+: (error|warning): .*/\1/p' <<<"$output" | LC_ALL=C sort -u)
if [[ -n $unformatted ]]; then
    sed 's/^/unformatted: /' <<<"$unformatted"
    echo "check-format: $(wc -l <<<"$unformatted") of $(wc -l <"$files") files need formatting (scripts/check-format.sh -i formats them)"
    exit 1
fi
if ((status != 0)); then
    echo "$output" >&2
    exit 2
fi
exit 0
