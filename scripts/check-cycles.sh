#!/usr/bin/env bash
# Lists the include cycles between the folders of workplace/: an edge a -> b is an
# include of "workplace/b/..." (or a relative one that lands there) in a file below
# workplace/a/; subfolders count as their top folder (inventory/counting is
# inventory) and the root of workplace/ (main.cpp) takes part in none. Every group of
# folders that reach each other is one cycle, printed with the includes making its
# edges.
#
# Usage: scripts/check-cycles.sh [tree]   (default: the tree of this script)
# Exit code 0: no cycle; 1: at least one; 2: cannot run.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=${1:-$(dirname "$here")}
cd "$root" || exit 2
if [[ ! -d workplace ]]; then
    echo "check-cycles: no workplace folder in $root" >&2
    exit 2
fi

files=$(mktemp)
trap 'rm -f "$files"' EXIT
find workplace -type f \( -name '*.h' -o -name '*.cpp' \) | LC_ALL=C sort >"$files"

# One line per include: file, line number, the included name.
{ LC_ALL=C grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' $(cat "$files") /dev/null || true; } |
    awk -v fileList="$files" -f "$here/lib/includes.awk" -f <(cat <<'AWK'
    # The workplace folder of a path, "" for the root of workplace/ and outside it.
    function folderOf(path,    parts) {
        if (split(path, parts, "/") < 3 || parts[1] != "workplace")
            return ""
        return parts[2]
    }
    BEGIN {
        count = 0
    }
    {
        splitInclude()
        if (!match(includeText, /"[^"]+"/))
            next
        from = folderOf(includeFile)
        to = folderOf(includeTarget(includeFile, substr(includeText, RSTART + 1, RLENGTH - 2)))
        if (from == "" || to == "" || from == to)
            next
        edge = from SUBSEP to
        if (!(edge in where)) {
            where[edge] = includeFile ":" includeLine
            if (!(from in node)) { node[from] = ++count; folder[count] = from }
            if (!(to in node)) { node[to] = ++count; folder[count] = to }
            reach[node[from], node[to]] = 1
        } else {
            more[edge]++
        }
    }
    END {
        # Which folder reaches which (Warshall); folders reaching each other share a cycle.
        for (k = 1; k <= count; k++)
            for (i = 1; i <= count; i++)
                if ((i, k) in reach)
                    for (j = 1; j <= count; j++)
                        if ((k, j) in reach)
                            reach[i, j] = 1
        # Names in order, so the report is stable.
        for (i = 1; i <= count; i++)
            order[i] = folder[i]
        n = count
        for (i = 2; i <= n; i++)
            for (j = i; j > 1 && order[j - 1] > order[j]; j--) {
                t = order[j]; order[j] = order[j - 1]; order[j - 1] = t
            }
        cycles = 0
        for (i = 1; i <= n; i++) {
            a = order[i]
            if (a in done || !((node[a], node[a]) in reach))
                continue
            members = a
            done[a] = 1
            for (j = i + 1; j <= n; j++) {
                b = order[j]
                if (!(b in done) && ((node[a], node[b]) in reach) && ((node[b], node[a]) in reach)) {
                    members = members " " b
                    done[b] = 1
                }
            }
            cycles++
            print "cycle: " members
            m = split(members, inCycle, " ")
            for (x = 1; x <= m; x++)
                for (y = 1; y <= m; y++) {
                    edge = inCycle[x] SUBSEP inCycle[y]
                    if (edge in where)
                        printf "  %s -> %s  %s%s\n", inCycle[x], inCycle[y], where[edge],
                               (edge in more) ? " (+" more[edge] " more)" : ""
                }
        }
        if (cycles) {
            print cycles " include cycle(s) between workplace folders"
            exit 1
        }
        print "workplace: no include cycle between folders"
    }
AWK
)
