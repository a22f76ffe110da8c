#!/usr/bin/env bash
# Checks the names docs/NAMING.md sets, in the .cpp and .h files of platform, data,
# drivers, workplace, sync, tests and bench (but the test fixtures):
#   - a namespace is lower case, one word, no underscores ("fb", "receipt");
#   - a namespace of SQL texts has the one spelling <area>sql ("receiptsql");
#   - no two global classes of the programs' sources (platform, data, drivers,
#     workplace, sync) have one name;
#   - a free function is camelCase, unless docs/system-function-names.txt lists its
#     name (the system's own names).
# Free functions and global classes are those the formatting puts at the start of a
# line (namespaces are not indented).
#
# Usage: scripts/check-names.sh [tree]   (default: the tree of this script)
# Exit code 0: every name as written; 1: at least one is not; 2: cannot run.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=${1:-$here/..}
cd "$root" || exit 2

allowed=docs/system-function-names.txt
if [[ ! -f $allowed ]]; then
    echo "check-names: $allowed not found in $root" >&2
    exit 2
fi
source "$here/source-files.sh"
files=$(mktemp)
trap 'rm -f "$files"' EXIT
source_files >"$files"
if [[ ! -s $files ]]; then
    echo "check-names: no sources in $root" >&2
    exit 2
fi

# The allowed names first, then the sources, in one run (a class name is compared
# across all files).
names=$(mktemp)
trap 'rm -f "$files" "$names"' EXIT
grep -v '^#' "$allowed" | sed -e 's/[[:space:]]//g' -e '/^$/d' >"$names"
mapfile -t sources <"$files"
awk -v names="$names" '
    FILENAME == names { system_name[$0] = 1; next }
    FNR == 1 { depth = 0; namespaces = 0; in_comment = 0; raw_end = "" }
    {
        line = $0
        # Raw strings (SQL texts), block comments and string literals do not count.
        if (raw_end != "") {
            if (index(line, raw_end) == 0) next
            line = substr(line, index(line, raw_end) + length(raw_end))
            raw_end = ""
        }
        if (match(line, /R"[A-Za-z_]*\(/)) {
            delimiter = substr(line, RSTART + 2, RLENGTH - 3)
            rest = substr(line, RSTART + RLENGTH)
            if (index(rest, ")" delimiter "\"") == 0) {
                raw_end = ")" delimiter "\""
                line = substr(line, 1, RSTART - 1)
            }
        }
        if (in_comment) {
            if (index(line, "*/") == 0) next
            line = substr(line, index(line, "*/") + 2)
            in_comment = 0
        }
        gsub(/"([^"\\]|\\.)*"/, "\"\"", line)
        gsub(/\/\*.*\*\//, "", line)
        if (match(line, /\/\*/)) { line = substr(line, 1, RSTART - 1); in_comment = 1 }
        sub(/\/\/.*/, "", line)
    }
    # Namespaces of ours, at any depth.
    line !~ /using[ \t]+namespace/ && match(line, /(^|[^A-Za-z0-9_])namespace[ \t]+[A-Za-z_][A-Za-z0-9_:]*/) {
        text = substr(line, RSTART, RLENGTH)
        sub(/.*namespace[ \t]+/, "", text)
        n = split(text, parts, "::")
        for (i = 1; i <= n; i++) {
            part = parts[i]
            if (part ~ /[sS][qQ][lL]/ && part !~ /^[a-z]+sql$/)
                wrong(sprintf("namespace %s of SQL texts is not spelled <area>sql", part))
            else if (part !~ /^[a-z][a-z0-9]*$/)
                wrong(sprintf("namespace %s is not lower case, one word", part))
        }
    }
    # Nesting at the start of a line: a namespace, or a body (class, function, ...).
    /^[^ \t#]/ {
        opened = gsub(/\{/, "{", line) - gsub(/\}/, "}", line)
        if (line ~ /^\}/ && depth > 0) {
            if (kind[depth] == "namespace") namespaces--
            depth--
            opened++
        }
        if (opened > 0) {
            depth++
            kind[depth] = line ~ /(^|[^A-Za-z0-9_])namespace([^A-Za-z0-9_]|$)/ ? "namespace" : "body"
            if (kind[depth] == "namespace") namespaces++
        }
    }
    # A class defined outside every namespace, in a program source.
    namespaces == 0 && FILENAME !~ /^(tests|bench)\// &&
    match(line, /^(class|struct)[ \t]+([A-Z_a-z][A-Za-z0-9_]*[ \t]+)*[A-Z_a-z][A-Za-z0-9_]*[ \t]*(final)?[ \t]*(:|\{|$)/) &&
    line !~ /^(class|struct)[ \t]+[A-Za-z0-9_]+[ \t]*;/ && line !~ /^(class|struct)[ \t]+[A-Za-z0-9_ \t]*::/ {
        name = line
        sub(/^(class|struct)[ \t]+/, "", name)
        sub(/[ \t]*(final)?[ \t]*(:.*|\{.*)?$/, "", name)
        sub(/.*[ \t]/, "", name) # after an export macro
        if (name in class_file && class_file[name] != FILENAME)
            wrong(sprintf("global class %s is also defined in %s", name, class_file[name]))
        else
            class_file[name] = FILENAME
    }
    # A free function: a declaration or definition at the start of a line.
    /^[A-Za-z_]/ && line !~ /^(return|else|case|using|typedef|class|struct|enum|union|namespace|delete|new|throw|goto|friend|public|private|protected|template|extern "C")([^A-Za-z0-9_]|$)/ {
        p = index(line, "(")
        if (p > 0) {
            head = substr(line, 1, p - 1)
            if (head !~ /[=;{}"]/ && head !~ /operator/ && match(head, /[ \t*&][A-Za-z_][A-Za-z0-9_]*$/)) {
                name = substr(head, RSTART + 1)
                if (substr(head, 1, RSTART) !~ /:$/ && name ~ /^[A-Z]/ && name !~ /^[A-Z0-9_]+$/ && !(name in system_name))
                    wrong(sprintf("free function %s is not camelCase (nor a system name in docs/system-function-names.txt)", name))
            }
        }
    }
    function wrong(message) {
        printf "wrong: %s:%d: %s\n", FILENAME, FNR, message
        failed = 1
    }
    END { exit failed ? 1 : 0 }' "$names" "${sources[@]}" && status=0 || status=$?
if ((status > 1)); then
    exit 2
fi
exit "$status"
