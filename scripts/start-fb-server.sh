#!/usr/bin/env bash
# Starts a Firebird server of its own: scripts/start-fb-server.sh FOLDER [PORT]
# FOLDER holds everything of it: firebird.conf, its security database (security3.fdb,
# SYSDBA with a password made here, kept in FOLDER/SYSDBA.password), its lock folder
# and its log. It listens on 127.0.0.1 only, on PORT or a free port (written to
# FOLDER/port), and runs as the user who starts it. The system's Firebird is neither
# changed nor used. scripts/stop-fb-server.sh FOLDER stops it.
# Safe to run again: does nothing when the folder's server already answers.
set -euo pipefail
source "$(dirname "$0")/lib/fb-server.sh"
if [ $# -lt 1 ] || [ $# -gt 2 ] || [ -z "$1" ]; then
  echo "usage: $0 FOLDER [PORT]" >&2
  exit 2
fi
port=${2:-}
if [ -n "$port" ] && ! [[ "$port" =~ ^[0-9]+$ && "$port" -ge 1 && "$port" -le 65535 ]]; then
  echo "not a port: $port" >&2
  exit 2
fi
SYSTEM_ROOT=
for candidate in /usr/lib/x86_64-linux-gnu/firebird/3.0 /usr/lib/aarch64-linux-gnu/firebird/3.0 /usr/lib/firebird/3.0; do
  if [ -e "$candidate/plugins/libEngine12.so" ]; then SYSTEM_ROOT=$candidate; break; fi
done
if [ ! -x "$FB_SERVER" ] || [ -z "$SYSTEM_ROOT" ] || ! command -v isql-fb >/dev/null; then
  echo "Firebird server is not installed (firebird3.0-server, firebird3.0-utils)" >&2
  exit 1
fi

mkdir -p "$1"
root=$(cd "$1" && pwd -P)
chmod 0700 "$root"

port_open() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
announce() {
  echo "Firebird server of $root answers on localhost/$1 (SYSDBA, password in $root/SYSDBA.password)"
}

if running=$(fb_server_pid "$root"); then
  for _ in $(seq 1 60); do
    if port_open "$(cat "$root/port")"; then
      announce "$(cat "$root/port")"
      exit 0
    fi
    sleep 0.5
  done
  echo "The Firebird server of $root (process $running) does not answer" >&2
  exit 1
fi

# The engine's files come from the system's root; the configuration is ours.
mkdir -p "$root/intl" "$root/lock" "$root/tmp" "$root/log"
for entry in plugins firebird.msg plugins.conf fbtrace.conf UDF lib; do
  if [ -e "$SYSTEM_ROOT/$entry" ]; then ln -sfn "$SYSTEM_ROOT/$entry" "$root/$entry"; fi
done
for file in "$SYSTEM_ROOT"/intl/*; do cp -fL "$file" "$root/intl/"; done
printf 'security.db = %s/security3.fdb\n' "$root" >"$root/databases.conf"
write_config() {
  cat >"$root/firebird.conf" <<EOF
# Written by scripts/start-fb-server.sh.
ServerMode = Super
RemoteServicePort = $1
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $root/security3.fdb
TempDirectories = $root/tmp
UdfAccess = None
EOF
}

# Runs the command with the engine's environment. Run as root, the engine would log into
# the system's log folder: it gets a mount namespace where that folder is FOLDER/log.
# shellcheck disable=SC2016 # the inner shell expands them
own_log=(unshare --mount --propagation private sh -c 'mount --bind "$0" /var/log/firebird && exec "$@"' "$root/log")
launch() {
  export FIREBIRD="$root" FIREBIRD_LOCK="$root/lock"
  if [ "$(id -u)" -eq 0 ] && [ -d /var/log/firebird ] && command -v unshare >/dev/null \
    && "${own_log[@]}" true 2>/dev/null; then
    exec "${own_log[@]}" "$@"
  fi
  exec "$@"
}

if [ ! -s "$root/security3.fdb" ] || [ ! -s "$root/SYSDBA.password" ]; then
  write_config "${port:-3050}"
  rm -f "$root/security3.fdb"
  password=$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')
  quoted=${root//\'/\'\'}
  (launch isql-fb -q -user SYSDBA <<<"create database '$quoted/security3.fdb';") >/dev/null
  (launch isql-fb -q -user SYSDBA "$root/security3.fdb" <<<"create user SYSDBA password '$password';") >/dev/null
  (umask 077 && printf '%s\n' "$password" >"$root/SYSDBA.password")
fi

# Tries the given port, or free ports at random until one is ours.
for _ in $(seq 1 20); do
  try=${port:-$((20000 + RANDOM % 40000))}
  if port_open "$try"; then
    if [ -n "$port" ]; then
      echo "port $port is taken" >&2
      exit 1
    fi
    continue
  fi
  write_config "$try"
  (cd "$root" && launch "$FB_SERVER") </dev/null >"$root/server.out" 2>&1 &
  pid=$!
  echo "$pid" >"$root/firebird.pid"
  echo "$try" >"$root/port"
  for _ in $(seq 1 60); do
    if ! fb_alive "$pid"; then break; fi
    if port_open "$try"; then
      announce "$try"
      exit 0
    fi
    sleep 0.5
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  rm -f "$root/firebird.pid"
  if [ -n "$port" ]; then break; fi
done
echo "Firebird server of $root did not start; see $root/server.out and $root/log" >&2
exit 1
