#!/usr/bin/env bash
# Installs what is needed, builds, starts the loopback database server and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
if [ -x scripts/start-fb-server.sh ]; then
  scripts/start-fb-server.sh || echo "Firebird server could not be started; server tests will be skipped"
fi
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure --timeout 600 -j "$(nproc)"
