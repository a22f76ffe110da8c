#!/usr/bin/env bash
# Installs what is needed, builds and starts KvironDesk on the embedded default database.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
exec build/workplace/KvironDesk "$@"
