#!/usr/bin/env bash
# Builds the Debian package kestrelbook_<version>_<arch>.deb in build/package: installs what is
# missing, builds the programs optimised with Debian's hardening flags, makes the package with
# cpack (its dependencies computed from the binaries by dpkg-shlibdeps) and checks it, lintian
# included. Install it with: sudo apt-get install ./build/package/kestrelbook_*.deb
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
"$top/scripts/install-deps.sh"
# Debian's own flags: fortified functions, stack protector, read-only relocations.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake --preset package \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
cmake --build --preset package
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/package/CMakeCache.txt)
(cd build/package && cpack -G DEB)
deb=build/package/kestrelbook_${version}_$(dpkg --print-architecture).deb
"$top/tests/package/checkpackage.sh" "$version" "$deb"
echo "Made $deb"
