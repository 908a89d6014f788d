#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the full build with the
# windows (on the offscreen platform), then the core once more under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
JOBS=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOLVAR_CORE_ONLY=OFF \
      -DZOLVAR_SANITIZE=OFF -DZOLVAR_TESTS=ON -DZOLVAR_BENCH=ON >/dev/null
cmake --build build -j "$JOBS"
export QT_QPA_PLATFORM=offscreen
# A real print queue writing PDF files when CUPS is here and we are root; none otherwise.
eval "$(scripts/start-print-queue.sh)"
export ZOLVAR_TEST_PRINTER ZOLVAR_TEST_PRINTER_OUT
# A throwaway PostgreSQL cluster for the server-mode tests, stopped however the run ends.
ZOLVAR_TEST_PG="" ZOLVAR_TEST_PG_DIR=""
eval "$(scripts/test-postgres.sh start)"
trap 'scripts/test-postgres.sh stop "$ZOLVAR_TEST_PG_DIR"' EXIT
export ZOLVAR_TEST_PG
(cd build && ctest --output-on-failure --no-tests=error -j "$JOBS")
# The Debian package of this build: lintian, and the unpacked programs in their installed layout.
scripts/check-package.sh build

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZOLVAR_CORE_ONLY=ON \
      -DZOLVAR_SANITIZE=ON -DZOLVAR_TESTS=ON -DZOLVAR_BENCH=OFF >/dev/null
cmake --build build-asan -j "$JOBS"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd build-asan && ctest --output-on-failure --no-tests=error -j "$JOBS")
