#!/usr/bin/env bash
# Retakes the pictures of docs/screenshots that the window tests draw (see
# tests/support_gui/snapshot.h): builds the window tests, runs them on the offscreen platform
# with ZOLVAR_SCREENSHOTS set, and copies what they saved. Pictures of other origin (the main
# window under a real X server, the preview's pages) are left as they are.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOLVAR_CORE_ONLY=OFF >/dev/null
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
programs=()
for d in tests/gui_*/; do
    programs+=("zolvar_tests_$(basename "$d")")
done
cmake --build build -j "$(nproc)" --target "${programs[@]}"
# Through ctest, so each test runs in a process of its own as in the test command.
(cd build && ZOLVAR_SCREENSHOTS=$out QT_QPA_PLATFORM=offscreen ctest -j "$(nproc)" -L windows >/dev/null) || true
cp "$out"/*.png docs/screenshots/
ls "$out"
