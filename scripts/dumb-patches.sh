#!/usr/bin/env bash
# Our DUMB is a small fork kept as a patch series, patches/dumb/NN-NAME.patch,
# applied in order to Debian's DUMB 0.9.3 tarball. This script turns the
# series into a git tree with one commit per patch, where patches are edited,
# split, reordered and rebased as commits, and the tree back into the series
# (docs/dumb-patches.md tells the workflow).
#
#   scripts/dumb-patches.sh tree DIR
#       makes DIR (which must not exist) a git repository: the tarball as it
#       comes in the commit tagged `pristine`, then one commit per patch, its
#       message the patch's head with a last line "Patch-name: NAME"
#   scripts/dumb-patches.sh export DIR [FOLDER]
#       writes the series from DIR's commits after `pristine` (committed work
#       only) into FOLDER (default patches/dumb/), replacing every patch
#       there: NN-NAME.patch numbered in commit order, NAME from the commit's
#       Patch-name line (else from its subject), the message as the head,
#       then the commit's diff; then checks FOLDER against DIR as below
#   scripts/dumb-patches.sh check DIR [FOLDER]
#       applies FOLDER's series to the pristine tarball and compares the
#       result with DIR's HEAD; exits nonzero on any difference
. "$(dirname "$0")/common.sh"

usage() {
    echo "usage: $0 tree DIR | export DIR [FOLDER] | check DIR [FOLDER]" >&2
    exit 2
}
[ $# -ge 2 ] || usage
mode=$1 dir=$2 folder=${3:-$tralmo_root/patches/dumb}
case $mode in tree) [ $# -eq 2 ] || usage ;; export | check) [ $# -le 3 ] || usage ;; *) usage ;; esac

# The same commits from the same series, whoever makes them and whatever
# their git configuration says.
export GIT_AUTHOR_NAME=Tralmo GIT_AUTHOR_EMAIL=tralmo@invalid GIT_AUTHOR_DATE="2000-01-01T00:00:00Z"
export GIT_COMMITTER_NAME=Tralmo GIT_COMMITTER_EMAIL=tralmo@invalid GIT_COMMITTER_DATE="2000-01-01T00:00:00Z"
export GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null
tree_git() { git -C "$dir" -c core.autocrlf=false -c commit.gpgsign=false "$@"; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# extract_pristine DEST: the checked tarball's dumb-0.9.3/ as DEST.
extract_pristine() {
    local tarball=$TRALMO_DUMB_TARBALL_PATH
    [ -f "$tarball" ] || { echo "dumb-patches: no $tarball; run scripts/setup.sh" >&2; exit 1; }
    if [ "$(sha256sum <"$tarball" | cut -d' ' -f1)" != "$DUMB_SHA256" ]; then
        echo "dumb-patches: $tarball is not the DUMB_SHA256 of cmake/dumb_tarball.txt" >&2
        exit 1
    fi
    local unpack
    unpack=$(mktemp -d -p "$scratch")
    tar --no-same-owner -xzf "$tarball" -C "$unpack"
    mv "$unpack/dumb-0.9.3" "$1"
}

series() { find "$1" -maxdepth 1 -name '*.patch' | LC_ALL=C sort; }

# apply_patch PATCH TREE, as the build applies it.
apply_patch() {
    patch -d "$2" -p1 --batch --silent --no-backup-if-mismatch -i "$1" >"$scratch/patch.log" 2>&1 || {
        cat "$scratch/patch.log" >&2
        echo "dumb-patches: $(tralmo_shown_path "$1") does not apply" >&2
        exit 1
    }
}

# apply_series FOLDER TREE: each patch in order.
apply_series() {
    local patch
    while read -r patch; do
        apply_patch "$patch" "$2"
    done < <(series "$1")
}

# The head of a patch: everything before its first file's diff.
patch_head() { awk '/^--- (a\/|\/dev\/null)/ { exit } { print }' "$1"; }

make_tree() {
    [ ! -e "$dir" ] || { echo "dumb-patches: $dir exists already" >&2; exit 1; }
    extract_pristine "$dir"
    tree_git init -q
    tree_git add -A -f
    tree_git commit -q -m "DUMB 0.9.3 as Debian's libdumb source package ships it"
    tree_git tag pristine
    local patch name
    while read -r patch; do
        apply_patch "$patch" "$dir"
        name=$(basename "$patch" .patch)
        {
            patch_head "$patch" | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}'
            printf '\nPatch-name: %s\n' "${name#[0-9][0-9]-}"
        } >"$scratch/message"
        tree_git add -A -f
        tree_git commit -q --allow-empty --cleanup=verbatim -F "$scratch/message"
    done < <(series "$folder")
    echo "dumb-patches: $dir holds the series as $(tree_git rev-list --count pristine..HEAD) commits after 'pristine'" >&2
}

# A name for a commit that has no Patch-name line: its subject's words.
name_from_subject() {
    tr 'A-Z' 'a-z' | sed -e 's/[^a-z0-9]\{1,\}/-/g' -e 's/^-//' -e 's/-$//' | cut -d- -f1-6
}

# write_patch COMMIT FILE: the commit's message (less its Patch-name line)
# and its diff, file by file in git's order, as GNU diff writes them.
write_patch() {
    local commit=$1 out=$2 status path old new
    tree_git cat-file commit "$commit" | sed '1,/^$/d' | grep -v '^Patch-name: ' |
        sed -e :a -e '/^\n*$/{$d;N;ba' -e '}' >"$out"
    echo >>"$out"
    while IFS=$'\t' read -r status path; do
        old=/dev/null new=/dev/null
        if [ "$status" != A ]; then
            old="$scratch/old"
            tree_git show "$commit^:$path" >"$old"
        fi
        if [ "$status" != D ]; then
            new="$scratch/new"
            tree_git show "$commit:$path" >"$new"
        fi
        local old_label=/dev/null new_label=/dev/null
        [ "$status" = A ] || old_label="a/$path"
        [ "$status" = D ] || new_label="b/$path"
        diff -u --label "$old_label" --label "$new_label" "$old" "$new" >>"$out" || [ $? -eq 1 ]
    done < <(tree_git diff --no-renames --name-status "$commit^" "$commit")
}

export_series() {
    [ -z "$(tree_git status --porcelain)" ] ||
        echo "dumb-patches: $dir has changes not committed; they are left out" >&2
    local commits=() commit number=0 name
    mapfile -t commits < <(tree_git rev-list --reverse pristine..HEAD)
    if [ "$(tree_git rev-list --merges --count pristine..HEAD)" -ne 0 ]; then
        echo "dumb-patches: $dir has merges after 'pristine'; a series is a line of commits" >&2
        exit 1
    fi
    mkdir -p "$scratch/series"
    for commit in "${commits[@]}"; do
        number=$((number + 1))
        name=$(tree_git cat-file commit "$commit" | sed -n 's/^Patch-name: *//p' | tail -n 1)
        [ -n "$name" ] || name=$(tree_git log -1 --format=%s "$commit" | name_from_subject)
        write_patch "$commit" "$scratch/series/$(printf '%02d' "$number")-$name.patch"
    done
    mkdir -p "$folder"
    find "$folder" -maxdepth 1 -name '*.patch' -delete
    cp "$scratch/series/"*.patch "$folder/" 2>/dev/null || true
    echo "dumb-patches: $(tralmo_shown_path "$folder") holds $number patches from $dir" >&2
}

check_series() {
    tree_git rev-parse -q --verify HEAD >/dev/null || { echo "dumb-patches: $dir is no git tree" >&2; exit 1; }
    extract_pristine "$scratch/patched"
    apply_series "$folder" "$scratch/patched"
    mkdir "$scratch/head"
    tree_git archive HEAD | tar -x -C "$scratch/head"
    # git keeps no empty folders; the comparison is of files.
    find "$scratch/patched" "$scratch/head" -depth -type d -empty -delete
    if ! diff -r "$scratch/patched" "$scratch/head" >"$scratch/difference"; then
        sed "s|$scratch/patched|series|g; s|$scratch/head|HEAD|g" "$scratch/difference" | head -n 40 >&2
        echo "dumb-patches: the series in $(tralmo_shown_path "$folder") does not give $dir's HEAD" >&2
        exit 1
    fi
}

case $mode in
    tree) make_tree ;;
    export) export_series && check_series ;;
    check) check_series ;;
esac
