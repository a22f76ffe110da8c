# shellcheck shell=bash
# Sourced by start-fb-server.sh and stop-fb-server.sh.
FB_SERVER=/usr/sbin/firebird

# Process $1 runs (one that has ended and waits to be reaped does not).
fb_alive() { grep -qs '^State:[[:space:]]*[^Z[:space:]]' "/proc/$1/status"; }

# The pid of the server started for folder $1 (FIREBIRD names it); fails when none runs.
# A pid reused by another process is none.
fb_server_pid() {
  local pid
  pid=$(cat "$1/firebird.pid" 2>/dev/null) || return 1
  [[ "$pid" =~ ^[0-9]+$ ]] && [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$FB_SERVER" ] \
    && fb_alive "$pid" \
    && tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qxF "FIREBIRD=$1" && echo "$pid"
}
