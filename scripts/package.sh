#!/usr/bin/env bash
# Builds the Debian package of Zolvar from a Release build in build-package/ and prints the
# path of build-package/zolvar_VERSION_amd64.deb. Install it with
#   sudo apt-get install ./build-package/zolvar_*_amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DZOLVAR_CORE_ONLY=OFF \
      -DZOLVAR_SANITIZE=OFF -DZOLVAR_TESTS=OFF -DZOLVAR_BENCH=OFF >/dev/null
cmake --build build-package -j "$(nproc)"
rm -f build-package/zolvar_*.deb
(cd build-package && cpack -G DEB >/dev/null)
ls "$PWD"/build-package/zolvar_*_amd64.deb
