# What the include checks of scripts/ share. Input: the lines of `grep -Hn` over
# the source files, "file:line:text"; -v fileList: the source files, one a line.

# The path without "." and ".." steps; one that climbs out of the tree keeps a
# leading "../".
function normalize(path,    n, parts, out, i, count, result) {
    n = split(path, parts, "/")
    count = 0
    for (i = 1; i <= n; i++) {
        if (parts[i] == "" || parts[i] == ".")
            continue
        if (parts[i] == "..") {
            if (count > 0)
                count--
            else
                return "../" path
            continue
        }
        out[++count] = parts[i]
    }
    result = ""
    for (i = 1; i <= count; i++)
        result = result (i > 1 ? "/" : "") out[i]
    return result
}

function dirname(path) {
    if (path !~ /\//)
        return ""
    sub(/\/[^\/]*$/, "", path)
    return path
}

# Splits the current line into includeFile, includeLine and includeText.
function splitInclude(    rest) {
    includeFile = $0
    sub(/:.*/, "", includeFile)
    rest = substr($0, length(includeFile) + 2)
    includeLine = rest
    sub(/:.*/, "", includeLine)
    includeText = substr(rest, length(includeLine) + 2)
}

# The tree path that a quoted include of `file` names (`name`): root-relative names
# start with a top folder; others are relative to the including file, as the
# compiler looks there first.
function includeTarget(file, name,    local) {
    local = normalize((dirname(file) == "" ? "" : dirname(file) "/") name)
    if (name ~ /^(platform|data|drivers|workplace|sync|resources|tests|bench)\//)
        return normalize(name)
    if (local in present || !(normalize(name) in present))
        return local
    return normalize(name)
}

BEGIN {
    while ((getline name < fileList) > 0)
        present[name] = 1
}
