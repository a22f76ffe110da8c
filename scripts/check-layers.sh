#!/usr/bin/env bash
# Lists the include edges between the source folders and fails on one that
# crosses the layers:
#   platform/   uses nothing of ours but platform/
#   data/       uses platform/ and data/ (not data/ui/)
#   data/ui/    uses platform/ and data/
#   drivers/    uses platform/ and data/text/ only
#   workplace/  uses all
#   sync/       uses all but workplace/
# and on a Qt widget header in a folder without widgets (data/ but data/ui/,
# platform/db, platform/sys, platform/automation, and the files of platform/ui,
# grid and report that their widget-files.txt does not name), or on such a file
# including one that a widget-files.txt names.
#
# Usage: scripts/check-layers.sh [tree]   (default: the tree of this script)
#   -q: only the wrong edges, not the list of all edges.
# Exit code 0: no wrong edge; 1: at least one; 2: cannot run.
set -euo pipefail

quiet=0
if [[ ${1:-} == -q ]]; then
    quiet=1
    shift
fi
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=${1:-$(dirname "$here")}
cd "$root" || exit 2

folders=()
for folder in platform data drivers workplace sync; do
    [[ -d $folder ]] && folders+=("$folder")
done
if ((${#folders[@]} == 0)); then
    echo "check-layers: no source folders in $root" >&2
    exit 2
fi

# Names of the headers of Qt's widget modules (QWidget, QtWidgets/QWidget, ...).
qt_headers=${KV_QT_HEADERS:-}
if [[ -z $qt_headers ]]; then
    qt_headers=$(qtpaths6 --query QT_INSTALL_HEADERS 2>/dev/null || qmake6 -query QT_INSTALL_HEADERS 2>/dev/null || true)
fi
widget_headers=$(mktemp)
trap 'rm -f "$widget_headers"' EXIT
for module in QtWidgets QtPrintSupport; do
    if [[ -n $qt_headers && -d $qt_headers/$module ]]; then
        echo "$module" >>"$widget_headers"
        (cd "$qt_headers/$module" && ls) >>"$widget_headers"
    fi
done
if [[ ! -s $widget_headers ]]; then
    echo "check-layers: Qt's widget headers not found (set KV_QT_HEADERS); widget includes not checked" >&2
fi

find "${folders[@]}" -type f \( -name '*.h' -o -name '*.cpp' \) | LC_ALL=C sort >"$widget_headers.files"
# The widget parts of the split platform folders, as root-relative paths.
for list in platform/*/widget-files.txt; do
    [[ -f $list ]] || continue
    dir=${list%/widget-files.txt}
    grep -v '^#' "$list" | sed -e 's/[[:space:]]//g' -e '/^$/d' -e "s|^|$dir/|"
done >"$widget_headers.parts"
trap 'rm -f "$widget_headers" "$widget_headers.files" "$widget_headers.parts"' EXIT

# One line per include: file, line number, the included name.
{ LC_ALL=C grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' $(cat "$widget_headers.files") /dev/null || true; } |
    awk -v quiet="$quiet" -v widgetList="$widget_headers" -v fileList="$widget_headers.files" -v partList="$widget_headers.parts" \
        -f "$here/lib/includes.awk" -f <(cat <<'AWK'
    # The folder an edge is listed under: two levels (data/grid, platform/db).
    function folderOf(path,    n, parts) {
        n = split(dirname(path), parts, "/")
        if (n == 0)
            return "."
        return n == 1 ? parts[1] : parts[1] "/" parts[2]
    }
    function layerOf(path) {
        if (path ~ /^data\/ui\//) return "data/ui"
        if (path ~ /^data\/text\//) return "data/text"
        if (path ~ /^data\//) return "data"
        if (path ~ /^platform\//) return "platform"
        if (path ~ /^drivers\//) return "drivers"
        if (path ~ /^workplace\//) return "workplace"
        if (path ~ /^sync\//) return "sync"
        if (path ~ /^tests\//) return "tests"
        if (path ~ /^bench\//) return "bench"
        if (path ~ /^resources\//) return "resources"
        return "outside"
    }
    function allowed(from, to) {
        if (from == to) return 1
        if (from == "platform") return 0
        if (from == "data" || from == "data/text") return to == "platform" || to == "data" || to == "data/text"
        if (from == "data/ui") return to == "platform" || to == "data" || to == "data/text"
        if (from == "drivers") return to == "platform" || to == "data/text"
        if (from == "workplace") return to != "tests" && to != "bench" && to != "outside"
        if (from == "sync") return to != "workplace" && to != "tests" && to != "bench" && to != "outside"
        return 0
    }
    function withoutWidgets(path) {
        if (path ~ /^data\// && path !~ /^data\/ui\//) return 1
        if (path ~ /^platform\/(db|sys|automation)\//) return 1
        return (dirname(path) in splitDir) && !(path in widgetPart)
    }
    BEGIN {
        while ((getline name < widgetList) > 0)
            widget[name] = 1
        while ((getline name < partList) > 0) {
            widgetPart[name] = 1
            splitDir[dirname(name)] = 1
        }
        wrong = 0
    }
    {
        splitInclude()
        file = includeFile
        line = includeLine
        text = includeText
        if (match(text, /<[^>]+>/)) {
            name = substr(text, RSTART + 1, RLENGTH - 2)
            if (withoutWidgets(file)) {
                base = name
                sub(/^(QtWidgets|QtPrintSupport)\//, "", base)
                if (base in widget || name ~ /^(QtWidgets|QtPrintSupport)\//) {
                    print "wrong: " file ":" line ": widget header <" name "> in a folder without widgets"
                    wrong++
                }
            }
            next
        }
        if (!match(text, /"[^"]+"/))
            next
        name = substr(text, RSTART + 1, RLENGTH - 2)
        target = includeTarget(file, name)
        from = layerOf(file)
        to = layerOf(target)
        if (to == "outside")
            next
        edge = folderOf(file) " -> " folderOf(target)
        if (folderOf(file) != folderOf(target))
            edges[edge]++
        if (withoutWidgets(file) && target in widgetPart) {
            print "wrong: " file ":" line ": widget part " target " in a file without widgets"
            wrong++
        }
        if (!allowed(from, to)) {
            print "wrong: " file ":" line ": " from " may not use " to " (" name ")"
            wrong++
        }
    }
    END {
        if (!quiet) {
            print "include edges between folders (count):"
            cmd = "LC_ALL=C sort"
            for (edge in edges)
                printf "  %-40s %d\n", edge, edges[edge] | cmd
            close(cmd)
        }
        if (wrong) {
            print wrong " wrong include(s)"
            exit 1
        }
        print "layers: no wrong include"
    }
AWK
)
