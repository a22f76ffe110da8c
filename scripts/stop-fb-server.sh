#!/usr/bin/env bash
# Stops the Firebird server that scripts/start-fb-server.sh FOLDER started; the folder
# stays (its databases, security database and password). Safe when none runs.
set -euo pipefail
source "$(dirname "$0")/lib/fb-server.sh"
if [ $# -ne 1 ] || [ -z "$1" ]; then
  echo "usage: $0 FOLDER" >&2
  exit 2
fi
[ -d "$1" ] || exit 0
root=$(cd "$1" && pwd -P)
if pid=$(fb_server_pid "$root"); then
  kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq 1 100); do
    fb_server_pid "$root" >/dev/null || break
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
fi
rm -f "$root/firebird.pid"
