#!/usr/bin/env bash
# Packs an existing build as the Debian package and checks it: lintian (any error fails), the
# menu entry, and the unpacked programs working from the package's own layout, as installed.
# Usage: scripts/check-package.sh [BUILD_DIRECTORY] (default: build; everything built there).
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
deb=$(ls "$out"/zolvar_*_amd64.deb)
echo "package: $(basename "$deb")"

# Errors fail; warnings are shown (the ones we cannot avoid are listed in docs/package.md).
lintian --fail-on error "$deb"

root=$out/root
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/zolvar.desktop"
for helper in notepad rar start-zolvar; do
    [ -x "$root/usr/share/zolvar/$helper" ] || { echo "missing helper usr/share/zolvar/$helper" >&2; exit 1; }
done

# The unpacked tool makes a working directory and works in it.
admin=$root/usr/bin/zolvar-admin
work=$out/work
"$admin" init "$work" >/dev/null
for f in FIRMA zolvar.env TEMPLATE/factou01.txt TEMPLAT1/kassao01.txt; do
    [ -e "$work/$f" ] || { echo "init made no $f" >&2; exit 1; }
done
"$admin" --workdir "$work" layout | grep -q '^ASSORT ' || { echo "layout lists no ASSORT" >&2; exit 1; }
[ "$("$admin" --workdir "$work" words 2)" = "Два рубля" ] || { echo "words gave another text" >&2; exit 1; }
"$admin" --workdir "$work" report pricelist --text >/dev/null
"$admin" --workdir "$work" check >/dev/null

# The menu entry's launcher makes ~/zolvar with the packaged tool on first use; zolvar itself
# is replaced by a stand-in that only says where it was started.
fake=$out/fake
mkdir -p "$fake/bin" "$fake/share/zolvar" "$out/home"
cp "$root/usr/share/zolvar/start-zolvar" "$fake/share/zolvar/"
ln -s "$admin" "$fake/bin/zolvar-admin"
printf '#!/bin/sh\npwd\n' > "$fake/bin/zolvar"
chmod +x "$fake/bin/zolvar"
started_in=$(cd / && HOME=$out/home "$fake/share/zolvar/start-zolvar" | tail -n 1)
[ "$started_in" = "$out/home/zolvar" ] && [ -e "$out/home/zolvar/FIRMA" ] ||
    { echo "start-zolvar started zolvar in '$started_in'" >&2; exit 1; }
echo "package checked"
