#!/bin/sh
# Synchronises the database file through git: commit it, pull with a merge, push.
#
# Kestrelbook runs this file with /bin/sh from the folder of the database file, with one
# argument, "[COMPUTER]:id;id;...", naming the computer and the items changed since the last
# run. Its output goes to kbk.log; its exit code tells how it went:
#   0  done;
#   1  a merge conflict is left in the database file (the changed ids are kept for the next
#      run): mend the file, reload it in Kestrelbook and synchronise again;
#   2  the folder or the database file is not as expected, or a commit failed;
#   3  the pull failed for another reason (network, no upstream, other files in the way);
#   4  the push failed.

# The database file's name, as in the tree document's "database", without its folder.
database=${KBK_DATABASE:-notes.xml}

# Nothing may wait for an answer: Kestrelbook waits for this script with its window frozen.
GIT_TERMINAL_PROMPT=0
export GIT_TERMINAL_PROMPT
GIT_SSH_COMMAND=${GIT_SSH_COMMAND:-ssh -o BatchMode=yes}
export GIT_SSH_COMMAND

conflicted() {
    [ -n "$(git ls-files -u -- "$database")" ]
}

has_markers() {
    grep -q -e '^<<<<<<< ' -e '^>>>>>>> ' -- "$database"
}

if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "$(pwd) is not in a git work tree"
    exit 2
fi
if [ ! -f "$database" ]; then
    echo "no $database in $(pwd): set database= in sync.bat"
    exit 2
fi

# A merge left by an earlier run is finished once the conflict has been mended.
if git rev-parse -q --verify MERGE_HEAD >/dev/null; then
    if has_markers; then
        echo "the merge conflict is still in $database"
        exit 1
    fi
    if ! git add -- "$database" || ! git commit -q --no-edit; then
        echo "cannot finish the merge"
        exit 2
    fi
fi

git add -- "$database" || exit 2
if ! git diff --cached --quiet -- "$database"; then
    if ! git commit -q -m "Sync $1" -- "$database"; then
        echo "cannot commit $database"
        exit 2
    fi
fi

if ! git pull -q --no-rebase --no-edit; then
    if conflicted; then
        echo "merge conflict in $database: mend it, reload and synchronise again"
        exit 1
    fi
    echo "pull failed"
    exit 3
fi

if ! git push -q; then
    echo "push failed"
    exit 4
fi
echo "synchronised $1"
exit 0
