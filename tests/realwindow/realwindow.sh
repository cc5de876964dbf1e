#!/usr/bin/env bash
# Starts the program as a user does, through kestrelbook-start on a new welcome workspace, in
# a virtual X server; takes a screenshot of its window and checks that it is drawn and has
# the size the program gives it; checks that a second copy started on the same workspace is
# turned away with a box; closes the window with SIGTERM, as a session end does, and checks
# that the database file is byte for byte as it was, since nothing was edited, and that the
# window's state was kept. Then kills a copy with SIGKILL after an auto-save left changes in
# the backup, and checks that the next start offers them. Last, lets the program's periodic
# sync run the sample synchronisation script between two clones, and checks that the merge
# driver beside the program merged the database note by note.
#
# Usage: realwindow.sh <kestrelbook-start> <welcome folder> <screenshot to write>
# Exit code 77 (skipped) only when no X server can be started.
set -u
launcher=$1
welcome=$2
screenshot=$3
sample=$(cd "$(dirname "$0")/../../examples/sync" && pwd)/sync.bat

skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; [ -s "$tmp/program.log" ] && sed 's/^/    program: /' "$tmp/program.log"; exit 1; }

command -v Xvfb >/dev/null || skip "no Xvfb here to start an X server (Debian package xvfb)"
for tool in xwininfo import identify git; do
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
# -noreset: the server would otherwise reset when its last client goes (the killed program),
# and a start in that moment finds no display.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
    [ -s "$tmp/display" ] && break
    kill -0 "$xvfb" 2>/dev/null || skip "Xvfb could not start: $(tail -n 3 "$tmp/xvfb.log")"
    sleep 0.1
done
[ -s "$tmp/display" ] || skip "Xvfb did not come up within 10 s"
export DISPLAY=":$(head -n 1 "$tmp/display")"

workspace="$tmp/workspace"
# The window keeps its state in the user's configuration folder: here, one of its own.
export XDG_CONFIG_HOME="$tmp/config"
# Under the sanitizers: leaks of the system libraries behind the X plugin are not ours.
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
QT_QPA_PLATFORM=xcb "$launcher" "$workspace" >"$tmp/program.log" 2>&1 &
program=$!

# Waits for a viewable window with this title and prints its id; the process must live.
waitForWindow() {
    local title=$1 process=$2 found=""
    for _ in $(seq 300); do
        found=$(xwininfo -root -tree 2>/dev/null | awk -v t="\"$title\"" 'index($0, t) { print $1; exit }')
        [ -n "$found" ] && xwininfo -id "$found" 2>/dev/null | grep -q 'IsViewable' && break
        found=""
        kill -0 "$process" 2>/dev/null || return 1
        sleep 0.1
    done
    [ -n "$found" ] && echo "$found"
}

# The window is there once it is mapped under its title with the database's name.
window=$(waitForWindow "Kestrelbook - notes.xml" "$program") ||
    fail "no window titled \"Kestrelbook - notes.xml\" within 30 s"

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

# A second copy on the same workspace says who holds it, and touches nothing.
QT_QPA_PLATFORM=xcb "$launcher" "$workspace" >"$tmp/second.log" 2>&1 &
second=$!
waitForWindow "Kestrelbook is already running" "$second" >/dev/null ||
    fail "a second copy on the same workspace showed no \"already running\" box"
kill -KILL "$second"
wait "$second" 2>/dev/null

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
grep -qx "path=$workspace" "$XDG_CONFIG_HOME/kestrelbook/window.ini" 2>/dev/null ||
    fail "closing did not keep the window's state in $XDG_CONFIG_HOME/kestrelbook/window.ini"
# A copy killed after an auto-save: the backup holds a note that the database lacks.
QT_QPA_PLATFORM=xcb "$launcher" "$workspace" >"$tmp/program.log" 2>&1 &
program=$!
waitForWindow "Kestrelbook - notes.xml" "$program" >/dev/null || fail "the second start showed no window"
kill -KILL "$program"
wait "$program" 2>/dev/null
sed 's|^</task>$|    <task name="Unsaved" id="Unsaved" flags="5"/>\n</task>|' "$welcome/notes.xml" \
    >"$workspace/temp.xml"
QT_QPA_PLATFORM=xcb "$launcher" "$workspace" >"$tmp/program.log" 2>&1 &
program=$!
waitForWindow "Recover unsaved changes" "$program" >/dev/null ||
    fail "the start after a kill did not offer the backup's changes"
kill -KILL "$program"
wait "$program" 2>/dev/null
program=""
cmp "$welcome/notes.xml" "$workspace/notes.xml" || fail "the kills changed notes.xml"

# The sample synchronisation script end to end, run by the program's periodic sync on a clone
# of a repository: both computers added a line to one note. The script finds kestrelbook-merge
# beside the program, as the run command builds it, and the merge keeps both lines, the other
# computer's in a conflict copy that its output names.
unset KBK_MERGE GIT_DIR GIT_WORK_TREE GIT_INDEX_FILE
export GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null GIT_TERMINAL_PROMPT=0
export GIT_AUTHOR_NAME=Test GIT_COMMITTER_NAME=Test
export GIT_AUTHOR_EMAIL=test@example.invalid GIT_COMMITTER_EMAIL=test@example.invalid
synced="$tmp/synced"
mkdir -p "$synced/img"
{
    git init -q --bare "$tmp/remote.git" &&
        git clone -q "$tmp/remote.git" "$synced/mine" 2>/dev/null &&
        cp "$welcome/notes.xml" "$sample" "$synced/mine/" &&
        git -C "$synced/mine" add notes.xml &&
        git -C "$synced/mine" commit -q -m start &&
        git -C "$synced/mine" push -q -u origin HEAD 2>/dev/null &&
        git clone -q "$tmp/remote.git" "$tmp/theirs" &&
        sed -i '2a Added on the other computer' "$tmp/theirs/notes.xml" &&
        git -C "$tmp/theirs" commit -q -am theirs &&
        git -C "$tmp/theirs" push -q 2>/dev/null &&
        sed -i '2a Added on this computer' "$synced/mine/notes.xml" &&
        git -C "$synced/mine" commit -q -am mine
} || fail "cannot set up the repository for the sync"
printf '%s' settings.json >"$synced/kbk.ini"
cat >"$synced/settings.json" <<'JSON'
{"current": {"database": "mine/notes.xml", "sync_script": "mine/sync.bat", "img_dir": "img",
             "auto_sync_period": 1, "start_id": "Welcome#0"}}
JSON
# Nor one installed on the PATH, which the script would take first.
path=""
IFS=:
for folder in $PATH; do
    [ -x "$folder/kestrelbook-merge" ] || path="${path:+$path:}$folder"
done
unset IFS
PATH="$path" QT_QPA_PLATFORM=xcb "$launcher" "$synced" >"$tmp/program.log" 2>&1 &
program=$!
waitForWindow "Kestrelbook - mine/notes.xml [synced]" "$program" >/dev/null ||
    fail "the program's sync did not succeed within 30 s: $(cat "$synced/kbk.log" 2>/dev/null)"
kill -KILL "$program"
wait "$program" 2>/dev/null
program=""
log=$(cat "$synced/kbk.log")
case $log in
*"kestrelbook-merge: merged notes.xml note by note"*"kestrelbook-merge: conflict copy: Welcome (conflict "*"synchronised"*) ;;
*) fail "kbk.log does not tell of a note-by-note merge with a conflict copy: $log" ;;
esac
beside="$(cd "$(dirname "$launcher")" && pwd -P)/kestrelbook-merge"
[ "$(git -C "$synced/mine" config merge.kestrelbook.driver)" = "'$beside' %O %A %B %P" ] ||
    fail "the script did not register $beside as the merge driver"
git -C "$tmp/theirs" pull -q --no-rebase 2>/dev/null || fail "the other computer cannot pull the merge"
for line in "Added on this computer" "Added on the other computer"; do
    grep -qx "$line" "$tmp/theirs/notes.xml" || fail "the merged notes.xml lacks \"$line\""
done
grep -q -e '^<<<<<<< ' -e '^>>>>>>> ' "$tmp/theirs/notes.xml" && fail "the merged notes.xml holds conflict markers"

echo "window shown, $size, $colours colours; a second copy turned away; closed; notes.xml" \
    "unchanged; window state kept; the backup offered after a kill; synchronised through" \
    "kestrelbook-merge; screenshot in $screenshot"
