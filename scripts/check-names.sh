#!/usr/bin/env bash
# Checks the names docs/NAMING.md sets, in the .cpp and .h files of platform, data,
# drivers, workplace, sync, tests and bench (but the test fixtures):
#   - a namespace is lower case, one word, no underscores ("fb", "receipt");
#   - a namespace of SQL texts has the one spelling <area>sql ("receiptsql");
#   - no two global classes of the programs' sources (platform, data, drivers,
#     workplace, sync) have one name;
#   - a free function is camelCase, unless docs/system-function-names.txt lists its
#     name (the system's own names);
#   - a method (declared in a class, or defined as Class::name) is camelCase, unless
#     docs/system-method-names.txt lists its name; constructors, destructors,
#     operators and overrides (their names are the base class's) are not checked;
#   - an include of one of our own files is root-relative
#     ("data/receipt/ReceiptTotals.h", not "ReceiptTotals.h" or "../x.h"), but in a file
#     docs/system-method-names.txt lists as "include:<file>" (its includes are mended later).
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
allowed_methods=docs/system-method-names.txt
for list in "$allowed" "$allowed_methods"; do
    if [[ ! -f $list ]]; then
        echo "check-names: $list not found in $root" >&2
        exit 2
    fi
done
source "$here/source-files.sh"
files=$(mktemp)
names=$(mktemp)
methods=$(mktemp)
trap 'rm -f "$files" "$names" "$methods"' EXIT
source_files >"$files"
if [[ ! -s $files ]]; then
    echo "check-names: no sources in $root" >&2
    exit 2
fi

# The allowed names first, then the sources, in one run (a class name is compared
# across all files, a method defined in a .cpp may be an override its header declares).
list_names() { sed -e '/^#/d' -e 's/[[:space:]]//g' -e '/^$/d' "$1"; }
list_names "$allowed" >"$names"
list_names "$allowed_methods" >"$methods"
mapfile -t sources <"$files"
awk -v names="$names" -v methods="$methods" -v fileList="$files" -f "$here/lib/includes.awk" -f <(cat <<'AWK'
    BEGIN {
        # Each tail of a path of ours ("ReceiptTotals.h", "receipt/ReceiptTotals.h")
        # names the file it ends; a tail two files share names neither (but is ours).
        for (path in present) {
            tail = path
            while (tail ~ /\//) {
                sub(/^[^\/]*\//, "", tail)
                if (tail in file_of_tail && file_of_tail[tail] != path)
                    file_of_tail[tail] = ""
                else
                    file_of_tail[tail] = path
            }
        }
    }
    FILENAME == names { system_name[$0] = 1; next }
    FILENAME == methods && /^include:/ { includes_later[substr($0, 9)] = 1; next }
    FILENAME == methods { system_method[$0] = 1; next }
    FNR == 1 {
        depth = 0; namespaces = 0; in_comment = 0; raw_end = ""; directive = 0
        levels = 0; skipping = 0; forget()
    }
    {
        # The code of the line: string and character literals emptied, comments and
        # raw strings (SQL texts) left out.
        text = $0
        line = ""
        if (raw_end != "") {
            if (index(text, raw_end) == 0) next
            text = substr(text, index(text, raw_end) + length(raw_end))
            raw_end = ""
        }
        if (in_comment) {
            if (index(text, "*/") == 0) next
            text = substr(text, index(text, "*/") + 2)
            in_comment = 0
        }
        while (match(text, /R"[A-Za-z_]*\(|"|'|\/\/|\/\*/)) {
            token = substr(text, RSTART, RLENGTH)
            line = line substr(text, 1, RSTART - 1)
            text = substr(text, RSTART + RLENGTH)
            if (token == "//") {
                text = ""
            } else if (token == "/*") {
                if (index(text, "*/") == 0) { in_comment = 1; text = "" }
                else text = substr(text, index(text, "*/") + 2)
            } else if (token ~ /^R/) {
                raw_end = ")" substr(token, 3, length(token) - 3) "\""
                if (index(text, raw_end) == 0) { text = "" }
                else { text = substr(text, index(text, raw_end) + length(raw_end)); raw_end = "" }
                line = line "\"\""
            } else if (token == "'" && line ~ /[0-9]$/ && text ~ /^[0-9A-Fa-f]/) {
                line = line "'" # a digit separator
            } else {
                # A literal up to its closing quote (an escaped one does not close it).
                while (text != "" && substr(text, 1, 1) != token)
                    text = substr(text, 1 + (substr(text, 1, 1) == "\\" ? 2 : 1))
                text = substr(text, 2)
                line = line token token
            }
        }
        line = line text
    }
    # Includes of our own files name them from the root of the tree.
    line ~ /^[ \t]*#[ \t]*include[ \t]*""/ && !(FILENAME in includes_later) && match($0, /"[^"]*"/) {
        name = substr($0, RSTART + 1, RLENGTH - 2)
        if (!(name in present) || name ~ /(^|\/)\.\.?\//) {
            target = includeTarget(FILENAME, name)
            ours = target in present || name in file_of_tail || name ~ /(^|\/)\.\.?\//
            if (!(target in present))
                target = name in file_of_tail ? file_of_tail[name] : ""
            if (target != "")
                wrong(sprintf("include \"%s\" is not root-relative: \"%s\"", name, target))
            else if (ours)
                wrong(sprintf("include \"%s\" is not root-relative", name))
        }
    }
    # Preprocessor lines (and their continuations) hold no declarations.
    directive || line ~ /^[ \t]*#/ {
        directive = line ~ /\\[ \t]*$/
        next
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
    # Methods: the declarations of a class body and the definitions Class::name, read
    # statement by statement; the bodies of functions (and other braces) are passed over.
    {
        if (!skipping && statement ~ /^[ \t]*$/) {
            if (level_kind[levels] == "class" && line ~ /^[ \t]*(public|protected|private|signals|Q_SIGNALS|public[ \t]+slots|protected[ \t]+slots|private[ \t]+slots|public[ \t]+Q_SLOTS|protected[ \t]+Q_SLOTS|private[ \t]+Q_SLOTS)[ \t]*:/)
                sub(/^[^:]*:/, "", line)
            if (line ~ /^[ \t]*[A-Z][A-Z0-9_]*[ \t]*(\(.*\))?[ \t]*$/)
                next # a macro (Q_OBJECT, Q_DECLARE_METATYPE(...))
        }
        rest = line
        while (match(rest, /[{}();]/)) {
            c = substr(rest, RSTART, 1)
            before = substr(rest, 1, RSTART - 1)
            rest = substr(rest, RSTART + 1)
            if (skipping) {
                if (c == "{") skipping++
                else if (c == "}" && --skipping == 0 && head_line && parens == 0) forget()
                continue
            }
            statement = statement " " before
            if (c == "(") {
                if (parens == 0 && !head_line && angles(statement) == 0) {
                    head = statement
                    head_line = FNR
                }
                parens++
                statement = statement "("
            } else if (c == ")") {
                if (parens > 0) parens--
                statement = statement ")"
            } else if (c == ";") {
                if (parens > 0) {
                    statement = statement ";"
                } else {
                    checkMethod()
                    forget()
                }
            } else if (c == "{") {
                if (parens > 0) {
                    skipping = 1
                } else if (statement ~ /(^|[^A-Za-z0-9_])namespace([^A-Za-z0-9_]|$)/ && statement !~ /\(/) {
                    level_kind[++levels] = "namespace"
                    forget()
                } else if (statement !~ /(^|[^A-Za-z0-9_])enum[ \t]/ &&
                           match(statement, /(^|[^A-Za-z0-9_])(class|struct|union)[ \t]+[A-Za-z_][A-Za-z0-9_ \t]*(:[^()]*)?[ \t]*$/)) {
                    name = substr(statement, RSTART, RLENGTH)
                    sub(/^[^A-Za-z0-9_]?(class|struct|union)[ \t]+/, "", name)
                    sub(/[ \t]*(:.*)?$/, "", name)
                    sub(/[ \t]+final$/, "", name)
                    sub(/.*[ \t]/, "", name) # after an export macro
                    level_kind[++levels] = "class"
                    level_class[levels] = name
                    forget()
                } else {
                    checkMethod() # a function's body, or an initialiser
                    skipping = 1
                }
            } else if (c == "}") {
                if (levels > 0) levels--
                forget()
            }
        }
        if (!skipping)
            statement = statement " " rest
    }
    function forget() {
        statement = ""
        head = ""
        head_line = 0
        parens = 0
    }
    # How many "<" of a declaration's head are open (template arguments).
    function angles(s,    opened, closed) {
        gsub(/->/, "", s)
        opened = gsub(/</, "<", s)
        closed = gsub(/>/, ">", s)
        return opened - closed
    }
    # The statement read is complete: a method's name is checked when it is one.
    function checkMethod(    h, name, qualifier, key, override) {
        if (!head_line)
            return
        h = head
        if (h ~ /[=;{}"]/ || h ~ /operator/ || !match(h, /(^|[ \t*&:~])[A-Za-z_][A-Za-z0-9_]*$/))
            return
        if (h ~ /^[ \t]*(return|else|case|using|typedef|friend|delete|new|throw|goto|static_assert|decltype|sizeof|alignas)([^A-Za-z0-9_]|$)/)
            return
        name = substr(h, RSTART, RLENGTH)
        sub(/^[^A-Za-z_]/, "", name)
        if (substr(h, RSTART, 1) == "~")
            return # a destructor
        override = substr(statement, length(head) + 1) ~ /(^|[^A-Za-z0-9_])(override|final)([^A-Za-z0-9_]|$)/
        if (substr(h, RSTART, 1) == ":") {
            # A definition Class::name, outside its class.
            if (level_kind[levels] == "class")
                return
            qualifier = substr(h, 1, RSTART - 1)
            sub(/:$/, "", qualifier)
            while (qualifier ~ />[ \t]*$/) # the arguments of a template
                qualifier = dropTemplateArguments(qualifier)
            if (!match(qualifier, /[A-Za-z_][A-Za-z0-9_]*$/))
                return
            qualifier = substr(qualifier, RSTART)
            if (name == qualifier || !misnamedMethod(name))
                return
            key = qualifier "::" name
            defined[++definitions] = key
            defined_at[definitions] = sprintf("%s:%d", FILENAME, head_line)
        } else if (level_kind[levels] == "class") {
            if (name == level_class[levels])
                return # a constructor
            if (override)
                overrides[level_class[levels] "::" name] = 1
            else if (misnamedMethod(name))
                wrongAt(head_line, sprintf("method %s is not camelCase (nor a system name in docs/system-method-names.txt)", name))
        }
    }
    function misnamedMethod(name) {
        return name ~ /^[A-Z]/ && name !~ /^[A-Z0-9_]+$/ && !(name in system_method)
    }
    function dropTemplateArguments(s,    i, depth, c) {
        sub(/[ \t]+$/, "", s)
        depth = 0
        for (i = length(s); i > 0; i--) {
            c = substr(s, i, 1)
            if (c == ">") depth++
            else if (c == "<" && --depth == 0) return substr(s, 1, i - 1)
        }
        return ""
    }
    function wrong(message) {
        wrongAt(FNR, message)
    }
    function wrongAt(lineNumber, message) {
        printf "wrong: %s:%d: %s\n", FILENAME, lineNumber, message
        failed = 1
    }
    END {
        # Definitions outside their class: an override's name is its base class's.
        for (i = 1; i <= definitions; i++) {
            if (defined[i] in overrides)
                continue
            name = defined[i]
            sub(/.*::/, "", name)
            printf "wrong: %s: method %s is not camelCase (nor a system name in docs/system-method-names.txt)\n", defined_at[i], name
            failed = 1
        }
        exit failed ? 1 : 0
    }
AWK
) "$names" "$methods" "${sources[@]}" && status=0 || status=$?
if ((status > 1)); then
    exit 2
fi
exit "$status"
