#!/usr/bin/env bash
# Installs what is missing, builds Zolvar, creates the working directory on first use and
# starts the program in it. Usage: scripts/start.sh [WORKING_DIRECTORY] (default ~/zolvar).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target zolvar zolvar-admin

WORKDIR="${1:-$HOME/zolvar}"
if [ ! -e "$WORKDIR/FIRMA" ]; then
    build/zolvar-admin init "$WORKDIR"
fi
cd "$WORKDIR"
exec "$OLDPWD/build/zolvar"
