#!/bin/sh
# Synchronises the database file and its pictures through git: commit them, pull with a merge,
# push.
#
# Kestrelbook runs this file with /bin/sh from the folder of the database file, with one
# argument, "[COMPUTER]:id;id;...", naming the computer and the items changed since the last
# run. Its output goes to kbk.log; its exit code tells how it went:
#   0  done;
#   1  a merge conflict is left in the database file (the changed ids are kept for the next
#      run): mend the file, reload it in Kestrelbook and synchronise again;
#   2  the folder or the database file is not as expected, or a commit failed;
#   3  the pull failed for another reason (network, no upstream, other files in the way);
#   4  the push failed;
#   5  kestrelbook-merge was not found: nothing was done.
#
# git merges the database note by note with kestrelbook-merge (KBK_MERGE, else the PATH, else
# the folder of the program that runs this script) rather than line by line: what both
# computers did is kept, a note changed differently on both gets a copy titled
# "... (conflict <date>)", and the merge tells in the output what it did, one line
# "kestrelbook-merge: conflict copy: <title>" for each copy. Without it the script does
# nothing, since a line merge can leave its conflict markers inside a note's text, where they
# look like text; set KBK_MERGE empty (KBK_MERGE=) to have git merge line by line all the same.
#
# The image folder (the tree document's "img_dir") travels with the database when it lies in
# the clone: pictures added, changed and removed are committed with it. A picture changed on
# both computers keeps both: this computer's in its place, the other's beside it as
# "<name>-from-other-computer.png".

# The database file's name, as in the tree document's "database", without its folder.
database=${KBK_DATABASE:-notes.xml}
# The image folder, as the tree document's "img_dir", relative to this folder and inside the
# clone; pictures elsewhere stay on each computer.
images=${KBK_IMAGES:-img}

# Nothing may wait for an answer: Kestrelbook waits for this script with its window frozen.
GIT_TERMINAL_PROMPT=0
export GIT_TERMINAL_PROMPT
GIT_SSH_COMMAND=${GIT_SSH_COMMAND:-ssh -o BatchMode=yes}
export GIT_SSH_COMMAND

argument=$1

# The note-by-note merge program: KBK_MERGE when set, else kestrelbook-merge on the PATH, else
# the one beside the program that started this script.
find_merge() {
    if [ -n "${KBK_MERGE:-}" ]; then
        [ -x "$KBK_MERGE" ] && printf '%s\n' "$KBK_MERGE"
        return
    fi
    if command -v kestrelbook-merge >/dev/null 2>&1; then
        echo kestrelbook-merge
        return
    fi
    program=$(readlink "/proc/$PPID/exe" 2>/dev/null || ps -o comm= -p "$PPID" 2>/dev/null)
    beside=$(dirname -- "$program")/kestrelbook-merge
    [ -n "$program" ] && [ -x "$beside" ] && printf '%s\n' "$beside"
}

# Registers the merge driver in this clone and names it for the database in .gitattributes,
# which is committed with the database so that the other clones use it too.
register_merge() {
    case $1 in
    */*) command="'$(printf '%s' "$1" | sed "s/'/'\\\\''/g")'" ;;
    *) command=$1 ;;
    esac
    git config merge.kestrelbook.name "Kestrelbook: merge the notes one by one" &&
        git config merge.kestrelbook.driver "$command %O %A %B %P" || return 1
    # Any other character of the name matches itself as one character.
    line="/$(printf '%s' "$database" | sed 's/[^A-Za-z0-9._-]/?/g') merge=kestrelbook"
    if ! grep -qxF -- "$line" .gitattributes 2>/dev/null; then
        if [ -s .gitattributes ] && [ -n "$(tail -c 1 .gitattributes)" ]; then
            echo >>.gitattributes
        fi
        printf '%s\n' "$line" >>.gitattributes || return 1
    fi
}

# Where the note-by-note merge could not read a version, git leaves the file as it was here;
# the line merge then puts the conflict markers in, to be mended by hand as before.
line_merge() {
    work=$(mktemp -d) || return 1
    git show ":1:./$database" >"$work/base" 2>/dev/null || : >"$work/base"
    if git show ":2:./$database" >"$work/ours" && git show ":3:./$database" >"$work/theirs"; then
        git merge-file -L HEAD -L base -L theirs "$work/ours" "$work/base" "$work/theirs"
        cp -- "$work/ours" "$database"
    fi
    rm -rf -- "$work"
}

conflicted() {
    [ -n "$(git ls-files -u -- "$@")" ]
}

# The name beside a picture for the other computer's version of it: img3.png gives
# img3-from-other-computer.png, then img3-from-other-computer-2.png while that is taken.
other_name() {
    folder=$(dirname -- "$1")
    file=$(basename -- "$1")
    case $file in
    ?*.*) stem=${file%.*} extension=.${file##*.} ;;
    *) stem=$file extension= ;;
    esac
    name="$folder/$stem-from-other-computer$extension"
    n=2
    while [ -e "$name" ] || [ -n "$(git ls-files -- "$name")" ]; do
        name="$folder/$stem-from-other-computer-$n$extension"
        n=$((n + 1))
    done
    printf '%s\n' "$name"
}

# A picture that the pull left in conflict keeps both versions: this computer's in its place and
# the other's beside it; one removed on one computer and changed on the other stays, changed.
keep_both_pictures() {
    # Titles never hold a line break, so neither do the pictures' paths.
    git ls-files -u -z -- "$images" | tr '\0' '\n' | cut -f 2- | sort -u |
        while IFS= read -r path; do
            if git cat-file -e ":2:./$path" 2>/dev/null &&
                git cat-file -e ":3:./$path" 2>/dev/null; then
                other=$(other_name "$path") &&
                    git show ":3:./$path" >"$other" &&
                    git show ":2:./$path" >"$path" &&
                    git add -- "$path" "$other" || exit 1
            elif git cat-file -e ":2:./$path" 2>/dev/null; then
                git show ":2:./$path" >"$path" && git add -- "$path" || exit 1
            else
                git show ":3:./$path" >"$path" && git add -- "$path" || exit 1
            fi
        done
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

# Without the note-by-note merge nothing is done, unless KBK_MERGE is set empty on purpose.
if [ -n "${KBK_MERGE+set}" ] && [ -z "$KBK_MERGE" ]; then
    merge_program=""
    echo "KBK_MERGE is set empty: git merges $database line by line"
else
    merge_program=$(find_merge)
    if [ -z "$merge_program" ]; then
        if [ -n "${KBK_MERGE:-}" ]; then
            echo "KBK_MERGE names $KBK_MERGE, which is not a program that can run."
        else
            echo "kestrelbook-merge was not found (KBK_MERGE, the PATH, the folder of the program)."
        fi
        echo "Nothing was synchronised: git would merge $database line by line, which can leave"
        echo "conflict markers inside a note. Build or install kestrelbook-merge beside kestrelbook"
        echo "(./scripts/run.sh and cmake --install do), or set KBK_MERGE= (empty) to have git"
        echo "merge line by line all the same."
        exit 5
    fi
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

# The note history beside the database is this computer's own: git never sees it.
exclude=$(git rev-parse --git-path info/exclude) || exit 2
mkdir -p "$(dirname "$exclude")" || exit 2
if ! grep -qxF "$database-history*" "$exclude" 2>/dev/null; then
    echo "$database-history*" >>"$exclude" || exit 2
fi

set -- "$database"
if [ -n "$merge_program" ]; then
    if ! register_merge "$merge_program"; then
        echo "cannot register the merge driver $merge_program"
        exit 2
    fi
    set -- "$@" .gitattributes
else
    git config --remove-section merge.kestrelbook 2>/dev/null
fi
# The pictures, once there are any; not what Kestrelbook keeps aside while a removal can be
# undone, nor a replacement's temporary file.
if [ -d "$images" ] || [ -n "$(git ls-files -- "$images")" ]; then
    set -- "$@" "$images"
fi

git add -A -- "$@" ":(exclude)$images/.removed-images" ":(exclude,glob)$images/**/*.kbk-tmp-*" ||
    exit 2
if ! git diff --cached --quiet -- "$@"; then
    if ! git commit -q -m "Sync $argument" -- "$@"; then
        echo "cannot commit $database"
        exit 2
    fi
fi

# A note retitled on one computer moves its image folder: pictures that the other added to the
# old folder go along into the new one, where the merged note looks for them.
if ! git -c merge.directoryRenames=true pull -q --no-rebase --no-edit; then
    if conflicted "$images" && ! keep_both_pictures; then
        echo "cannot keep both versions of the pictures changed on both computers"
        exit 3
    fi
    if conflicted "$database"; then
        has_markers || line_merge
        echo "merge conflict in $database: mend it, reload and synchronise again"
        exit 1
    fi
    if ! git rev-parse -q --verify MERGE_HEAD >/dev/null || conflicted :/ ||
        ! git commit -q --no-edit; then
        echo "pull failed"
        exit 3
    fi
fi

if ! git push -q; then
    echo "push failed"
    exit 4
fi
echo "synchronised $argument"
exit 0
