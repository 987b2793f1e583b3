#!/usr/bin/env bash
# scripts/dumb-patches.sh: the series made into a tree and exported again is
# the committed series byte for byte, and the check finds a tree that the
# series does not give.
#
#   dumb_patch_series_test.sh SOURCE_DIR DUMB_TARBALL
set -euo pipefail
shopt -s inherit_errexit
source_dir=$1 dumb_tarball=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TRALMO_CACHE
TRALMO_CACHE=$(dirname "$dumb_tarball")
script="$source_dir/scripts/dumb-patches.sh"

"$script" tree "$work/tree"
"$script" export "$work/tree" "$work/series"
if ! diff -r "$source_dir/patches/dumb" "$work/series"; then
    echo "FAIL: the series exported from its own tree differs from patches/dumb/" >&2
    exit 1
fi

# A commit the series lacks.
echo "/* changed */" >>"$work/tree/src/it/itrender.c"
git -C "$work/tree" -c user.name=t -c user.email=t@invalid commit -q -a -m "A change"
if "$script" check "$work/tree" 2>"$work/check.err"; then
    echo "FAIL: check passed a tree with a commit the series lacks" >&2
    exit 1
fi
grep -q 'does not give' "$work/check.err" || { cat "$work/check.err" >&2; exit 1; }
echo "PASS"
