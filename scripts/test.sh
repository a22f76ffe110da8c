#!/usr/bin/env bash
# Installs what is needed, builds, starts the loopback database server and runs every
# test; prints the time of each phase at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/phases.sh
export KV_PHASE_LOG
KV_PHASE_LOG=$(mktemp)
trap 'print_phases; rm -f "$KV_PHASE_LOG"' EXIT
phase install scripts/install-deps.sh
scripts/build.sh
run_tests() {
  local status=0
  scripts/check-test-symbols.sh build || status=1
  if [ -x scripts/start-fb-server.sh ]; then
    scripts/start-fb-server.sh || echo "Firebird server could not be started; server tests will be skipped"
  fi
  QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure --timeout 600 -j "$(nproc)" || status=1
  return "$status"
}
phase tests run_tests
