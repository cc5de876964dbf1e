#!/usr/bin/env bash
# Starts the program as a user does, through kestrelbook-start on a new welcome workspace, in
# a virtual X server; takes a screenshot of its window and checks that it is drawn and has
# the size the program gives it; closes it with SIGTERM, as a session end does, and checks
# that the database file is byte for byte as it was, since nothing was edited.
#
# Usage: realwindow.sh <kestrelbook-start> <welcome folder> <screenshot to write>
# Exit code 77 (skipped) only when no X server can be started.
set -u
launcher=$1
welcome=$2
screenshot=$3

skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; [ -s "$tmp/program.log" ] && sed 's/^/    program: /' "$tmp/program.log"; exit 1; }

command -v Xvfb >/dev/null || skip "no Xvfb here to start an X server (Debian package xvfb)"
for tool in xwininfo import identify; do
    command -v "$tool" >/dev/null || { echo "FAILED: $tool is missing (scripts/install-deps.sh installs it)"; exit 1; }
done

tmp=$(mktemp -d)
xvfb=""
program=""
cleanup() {
    [ -n "$program" ] && kill -KILL "$program" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT

# -displayfd picks a free display number and writes it once the server is ready.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
    [ -s "$tmp/display" ] && break
    kill -0 "$xvfb" 2>/dev/null || skip "Xvfb could not start: $(tail -n 3 "$tmp/xvfb.log")"
    sleep 0.1
done
[ -s "$tmp/display" ] || skip "Xvfb did not come up within 10 s"
export DISPLAY=":$(head -n 1 "$tmp/display")"

workspace="$tmp/workspace"
# Under the sanitizers: leaks of the system libraries behind the X plugin are not ours.
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
QT_QPA_PLATFORM=xcb "$launcher" "$workspace" >"$tmp/program.log" 2>&1 &
program=$!

# The window is there once it is mapped under its title with the database's name.
window=""
for _ in $(seq 300); do
    window=$(xwininfo -root -tree 2>/dev/null | awk '/"Kestrelbook - notes.xml"/ { print $1; exit }')
    [ -n "$window" ] && xwininfo -id "$window" 2>/dev/null | grep -q 'IsViewable' && break
    window=""
    kill -0 "$program" 2>/dev/null || fail "the program ended before its window was shown"
    sleep 0.1
done
[ -n "$window" ] || fail "no window titled \"Kestrelbook - notes.xml\" within 30 s"

# A window that is not painted yet is one flat colour; the tree, toolbar and text are many.
colours=0
for _ in $(seq 100); do
    if import -window "$window" "$tmp/shot.png" 2>/dev/null; then
        colours=$(identify -format '%k' "$tmp/shot.png" 2>/dev/null || echo 0)
        [ "$colours" -ge 200 ] && break
    fi
    sleep 0.2
done
[ "$colours" -ge 200 ] || fail "the window shows only $colours colours: it looks blank"
size=$(identify -format '%wx%h' "$tmp/shot.png")
[ "$size" = "1000x600" ] || fail "the window is $size, not 1000x600"
cp "$tmp/shot.png" "$screenshot" || fail "cannot write $screenshot"

kill -TERM "$program"
for _ in $(seq 200); do
    kill -0 "$program" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$program" 2>/dev/null && fail "the program did not close within 20 s of SIGTERM"
wait "$program"
code=$?
program=""
[ "$code" -eq 0 ] || fail "the program ended with exit code $code"
cmp "$welcome/notes.xml" "$workspace/notes.xml" || fail "closing changed notes.xml although nothing was edited"
[ -s "$workspace/temp.xml" ] || fail "closing did not run the exit save (no temp.xml)"
echo "window shown, $size, $colours colours; closed; notes.xml unchanged; screenshot in $screenshot"
