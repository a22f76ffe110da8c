#!/usr/bin/env bash
# Starts the Firebird server on loopback (127.0.0.1:3050) for the server-mode tests.
# Safe to run again: does nothing when the server already answers.
set -euo pipefail
CONF=/etc/firebird/3.0/firebird.conf
GUARD=/usr/sbin/fbguard
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

port_open() { (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null; }

as_firebird() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u firebird -- "$@"; else sudo -u firebird "$@"; fi
}

if port_open; then
  echo "Firebird server answers on 127.0.0.1:3050"
  exit 0
fi
if [ ! -x "$GUARD" ] || [ ! -f "$CONF" ]; then
  echo "Firebird server is not installed (firebird3.0-server)" >&2
  exit 1
fi

if grep -qE '^[[:space:]]*RemoteBindAddress[[:space:]]*=' "$CONF"; then
  $SUDO sed -i -E 's/^[[:space:]]*RemoteBindAddress[[:space:]]*=.*/RemoteBindAddress = 127.0.0.1/' "$CONF"
else
  echo 'RemoteBindAddress = 127.0.0.1' | $SUDO tee -a "$CONF" >/dev/null
fi

# Folders the server writes: its pid file and its lock files.
for dir in /run/firebird3.0 /tmp/firebird; do
  $SUDO mkdir -p "$dir"
  $SUDO chown firebird:firebird "$dir"
  $SUDO chmod 0770 "$dir"
done

if ! pgrep -u firebird -x fbguard >/dev/null; then
  as_firebird "$GUARD" -daemon -forever
fi

for _ in $(seq 1 60); do
  if port_open; then
    echo "Firebird server started on 127.0.0.1:3050"
    exit 0
  fi
  sleep 0.5
done
echo "Firebird server did not answer on 127.0.0.1:3050 within 30 s" >&2
exit 1
