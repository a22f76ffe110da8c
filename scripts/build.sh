#!/usr/bin/env bash
# Configures and builds everything into build/. BUILD_TYPE chooses the build type
# (RelWithDebInfo unless set; CI builds Release, without debug information);
# KV_WERROR=ON makes a warning in our code fail the build (CI sets it).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/phases.sh
LAUNCHER=()
if command -v ccache >/dev/null; then
  # Paths relative to the source folder, so clones elsewhere share the cache.
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
  export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
  LAUNCHER=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
phase configure cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" -DKV_WERROR="${KV_WERROR:-OFF}" "${LAUNCHER[@]}" >/dev/null
phase build cmake --build build -j "$(nproc)"
