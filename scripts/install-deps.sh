#!/usr/bin/env bash
# Installs the Debian/Ubuntu packages needed to build, run and test the program (Qt Linguist's
# lupdate and lrelease with their CMake functions, and Qt's own translations, for the
# program's languages; git for the sample synchronisation script and its test; Xvfb, xwininfo,
# ImageMagick and a font for the test that starts the program in a real X window; poppler's
# pdftotext to read the PDF export back; Hunspell with the English and Russian dictionaries for
# the spelling; libgit2 for the merge driver's merge of a note's text by lines; dpkg-dev's
# dpkg-shlibdeps, lintian, file, man-db and appstream to make the Debian package and check it).
# With
# --fuzz, also clang and its libFuzzer runtime for the fuzz targets.
set -euo pipefail
packages=(cmake ninja-build g++ pkg-config qt6-base-dev libtinyxml2-dev libsodium-dev libsqlite3-dev
    libgl-dev libhunspell-dev hunspell-en-us hunspell-ru libgit2-dev
    qt6-l10n-tools qt6-tools-dev qt6-translations-l10n git
    xvfb x11-utils imagemagick fonts-dejavu-core poppler-utils
    dpkg-dev lintian file man-db appstream)
if [ "${1:-}" = "--fuzz" ]; then
    packages+=(clang libclang-rt-dev)
fi
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends "${missing[@]}"
