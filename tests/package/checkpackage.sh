#!/usr/bin/env bash
# Checks a Debian package of the program as a fresh machine would get it: its name and fields,
# its files unpacked into a temporary root with dpkg -x, the programs started from there (no
# run path into the build may be left in them), the manual pages read by man, the desktop entry and
# the AppStream metainfo against each other and the package, and lintian's verdict: no errors.
#
# Usage: checkpackage.sh <version> <package.deb | build folder>
# Given a build folder, it first makes the package there with cpack, into a temporary folder.
# Exit code 77 (skipped) only where dpkg is missing: the package is Debian's.
set -u
version=$1
given=$2

skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }

command -v dpkg-deb >/dev/null || skip "no dpkg here: not a Debian system"
for tool in dpkg-shlibdeps lintian appstreamcli man file readelf; do
    command -v "$tool" >/dev/null ||
        fail "$tool is missing (scripts/install-deps.sh installs it)"
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

arch=$(dpkg --print-architecture)
name=kestrelbook_${version}_${arch}.deb
if [ -d "$given" ]; then
    cpack -G DEB --config "$given/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1 ||
        { cat "$tmp/cpack.log"; fail "cpack could not make the package"; }
    deb=$tmp/out/$name
else
    deb=$given
fi
[ -f "$deb" ] || fail "no $name: $(ls "$(dirname "$deb")")"
[ "$(basename "$deb")" = "$name" ] || fail "the package is named $(basename "$deb"), not $name"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = kestrelbook ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
depends=$(field Depends)
# The libraries come from what the binaries link, not from a list kept by hand.
for library in libc6 libqt6core6 libqt6widgets6 libtinyxml2 libsodium libsqlite3; do
    [[ "$depends" == *"$library"* ]] || fail "Depends lacks $library: $depends"
done

root=$tmp/root
dpkg -x "$deb" "$root" || fail "dpkg -x failed"
expected=(usr/share/applications/kestrelbook.desktop usr/share/metainfo/kestrelbook.metainfo.xml
    usr/share/doc/kestrelbook/copyright usr/share/doc/kestrelbook/changelog.gz)
programs=(kestrelbook kestrelbook-start kestrelbook-merge kestrelbook-convert)
for program in "${programs[@]}"; do
    expected+=(usr/bin/$program usr/share/man/man1/$program.1.gz)
done
for size in 16 22 24 32 48 64 128 256; do
    expected+=(usr/share/icons/hicolor/${size}x${size}/apps/kestrelbook.png)
done
for file in "${expected[@]}"; do
    [ -f "$root/$file" ] || fail "not in the package: /$file"
done
# Nothing outside /usr, and nothing there beyond what is expected.
unexpected=$(cd "$root" && find . -type f | sed 's|^\./||' | sort |
    comm -23 - <(printf '%s\n' "${expected[@]}" | sort))
[ -z "$unexpected" ] || fail "files the package should not hold: $unexpected"

for program in "${programs[@]}"; do
    binary=$root/usr/bin/$program
    [ -x "$binary" ] || fail "/usr/bin/$program is not executable"
    file -b "$binary" | grep -q ', stripped' || fail "/usr/bin/$program is not stripped"
    # A run path would point into the build, which a fresh machine does not have.
    ! readelf -d "$binary" | grep -qE 'R(UN)?PATH' || fail "/usr/bin/$program keeps a run path"
    page=$root/usr/share/man/man1/$program.1.gz
    gzip -t "$page" || fail "$program.1.gz is not whole"
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man warns on $program.1: $warnings"
    LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q "^NAME" ||
        fail "$program.1 shows no NAME section"
done
# The programs run from where the package put them, with the libraries its fields name.
usage=$(QT_QPA_PLATFORM=offscreen LC_ALL=C "$root/usr/bin/kestrelbook-convert" --help 2>&1) ||
    fail "kestrelbook-convert --help failed: $usage"
[[ "$usage" == *"usage: kestrelbook-convert"* ]] || fail "kestrelbook-convert --help: $usage"
LC_ALL=C "$root/usr/bin/kestrelbook-merge" >/dev/null 2>&1
[ $? -eq 2 ] || fail "kestrelbook-merge without arguments did not exit 2"

entry=$root/usr/share/applications/kestrelbook.desktop
exec_line=$(sed -n 's/^Exec=//p' "$entry")
[ -x "$root/usr/bin/${exec_line%% *}" ] || fail "the desktop entry starts $exec_line, not in /usr/bin"
icon=$(sed -n 's/^Icon=//p' "$entry")
[ -f "$root/usr/share/icons/hicolor/48x48/apps/$icon.png" ] || fail "no icon named $icon"
metainfo=$root/usr/share/metainfo/kestrelbook.metainfo.xml
grep -q '<launchable type="desktop-id">kestrelbook.desktop</launchable>' "$metainfo" ||
    fail "the metainfo does not launch kestrelbook.desktop"
# The newest release named by the metainfo and the changelog is the package's.
released=$(grep -o '<release version="[^"]*"' "$metainfo" | head -1 | cut -d'"' -f2)
[ "$released" = "$version" ] || fail "the metainfo's newest release is $released, not $version"
logged=$(zcat "$root/usr/share/doc/kestrelbook/changelog.gz" | head -1 | sed 's/.*(\(.*\)).*/\1/')
[ "$logged" = "$version" ] || fail "the changelog's newest entry is $logged, not $version"
# Warnings are allowed: the component id is the program's name, not a reversed domain.
validation=$(appstreamcli validate --no-net "$metainfo" 2>&1)
! grep -q '^E:' <<<"$validation" || fail "appstreamcli: $validation"

# Informational tags are many and change between lintian's versions; errors fail.
lintian --fail-on error --tag-display-limit 0 "$deb" >"$tmp/lintian.log" 2>&1 ||
    { cat "$tmp/lintian.log"; fail "lintian found errors"; }
cat "$tmp/lintian.log"
echo "PASSED: $name"
