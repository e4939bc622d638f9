#!/usr/bin/env bash
# Builds Pleitora and starts it on the embedded database of the user's program folder
# (created on first start). Installs what is missing first. Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD="${PLEITORA_BUILD:-build}"
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target pleitora
exec "$BUILD/core/shell/pleitora" "$@"
