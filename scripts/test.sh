#!/usr/bin/env bash
# Installs what is needed, builds, starts the tests' own database server (in
# build/fb-server, stopped at the end) and runs every test; prints the time of each
# phase at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/phases.sh
export KV_PHASE_LOG
KV_PHASE_LOG=$(mktemp)
FB_FOLDER=build/fb-server
trap 'scripts/stop-fb-server.sh "$FB_FOLDER"; print_phases; rm -f "$KV_PHASE_LOG"' EXIT
phase install scripts/install-deps.sh
scripts/build.sh
run_tests() {
  local status=0
  scripts/check-test-symbols.sh build || status=1
  if scripts/start-fb-server.sh "$FB_FOLDER"; then
    KVIRON_TEST_FB_PORT=$(cat "$FB_FOLDER/port")
    KVIRON_FB_SYSDBA_PASSWORD=$(cat "$FB_FOLDER/SYSDBA.password")
    export KVIRON_TEST_FB_PORT KVIRON_FB_SYSDBA_PASSWORD
  else
    echo "The tests' Firebird server could not be started; server tests will be skipped"
    status=1
  fi
  QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure --timeout 600 -j "$(nproc)" || status=1
  return "$status"
}
phase tests run_tests
