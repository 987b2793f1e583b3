#!/usr/bin/env bash
# scripts/setup.sh installs exactly the packages that dpkg does not have
# installed, whatever dpkg-query exits with, and stops when dpkg-query cannot
# answer at all. Stand-ins for dpkg-query, dpkg, apt-get and sudo come first
# on PATH, so that nothing on the machine is asked or changed; the one
# dpkg-query stands in for answers from a table of installed packages, as the
# real one does: what it knows on standard output, "no packages found
# matching" on standard error and exit status 1 for each name it does not.
#
#   package_check_test.sh SOURCE_DIR DUMB_TARBALL
set -euo pipefail
shopt -s inherit_errexit
source_dir=$1 dumb_tarball=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin"

# The package table: one "NAME ARCHITECTURE STATUS" line each, in $PACKAGE_TABLE.
cat >"$work/bin/dpkg-query" <<'EOF'
#!/usr/bin/env bash
set -euo pipefail
format="" names=()
for argument; do
    case $argument in
        -W | --show) ;;
        -f=* | --showformat=*) format=${argument#*=} ;;
        -*) echo "dpkg-query stand-in: $argument is not known here" >&2; exit 2 ;;
        *) names+=("$argument") ;;
    esac
done
if [ -n "${DPKG_QUERY_FATAL:-}" ]; then
    echo "dpkg-query: error: $DPKG_QUERY_FATAL" >&2
    exit 2
fi
status=0
for asked in "${names[@]}"; do
    wanted=${asked%%:*} wanted_arch=""
    [[ $asked != *:* ]] || wanted_arch=${asked#*:}
    found=0
    while read -r name arch state; do
        [ "$name" = "$wanted" ] && [[ -z $wanted_arch || $arch == "$wanted_arch" ]] || continue
        found=1
        binary=$name
        [[ $arch == amd64 || $arch == all ]] || binary=$name:$arch
        line=${format//'${binary:Package}'/$binary}
        line=${line//'${Package}'/$name}
        line=${line//'${Architecture}'/$arch}
        line=${line//'${db:Status-Status}'/$state}
        line=${line//'${Status}'/install ok $state}
        printf '%b' "$line"
    done <"$PACKAGE_TABLE"
    if [ "$found" -eq 0 ]; then
        echo "dpkg-query: no packages found matching $asked" >&2
        status=1
    fi
done
exit "$status"
EOF
# Every name asked for, in order, and which of them reached "apt-get install".
cat >"$work/bin/apt-get" <<'EOF'
#!/usr/bin/env bash
case $1 in
    update) ;;
    install) shift; for name; do [[ $name == -* ]] || echo "$name"; done >>"$INSTALLED" ;;
    *) echo "apt-get stand-in: $1 is not expected here" >&2; exit 100 ;;
esac
EOF
cat >"$work/bin/dpkg" <<'EOF'
#!/usr/bin/env bash
case $1 in
    --print-foreign-architectures) echo i386 ;;
    *) echo "dpkg stand-in: $1 is not expected here" >&2; exit 2 ;;
esac
EOF
cat >"$work/bin/sudo" <<'EOF'
#!/usr/bin/env bash
[ "$1" = -v ] || exec "$@"
EOF
chmod +x "$work/bin"/*

# DUMB's source is in the cache already: set-up fetches nothing.
mkdir -p "$work/cache"
ln -s "$dumb_tarball" "$work/cache/$(basename "$dumb_tarball")"

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# Runs setup.sh PURPOSE over the table ROWS ("NAME ARCH STATUS;..."), with
# what it printed in $work/output and the names it installed in $work/installed.
run_setup() { # PURPOSE ROWS [ENVIRONMENT...]
    local purpose=$1 rows=$2
    shift 2
    tr ';' '\n' <<<"$rows" | sed '/^$/d' >"$work/table"
    rm -rf "$work/build" "$work/cache/installed-packages.txt"
    : >"$work/installed"
    env PATH="$work/bin:$PATH" PACKAGE_TABLE="$work/table" INSTALLED="$work/installed" \
        TRALMO_CACHE="$work/cache" TRALMO_BUILD_DIR="$work/build" "$@" \
        "$source_dir/scripts/setup.sh" "$purpose" >"$work/output" 2>&1
}

# The names setup.sh asks dpkg-query about, in order: the "nothing installed"
# run installs every one of them.
names_of() { # PURPOSE
    run_setup "$1" "" || { cat "$work/output" >&2; fail "$1: set-up failed with nothing installed"; }
    cat "$work/installed"
}
play_names=$(names_of play)
test_names=$(names_of test)
if [ -z "$play_names" ] || [ -z "$test_names" ]; then
    echo "FAIL: with nothing installed, nothing reached apt-get install" >&2
    exit 1
fi
grep -qxF wine32 <<<"$play_names" || fail "play: wine32 is not among the packages installed"
grep -qxF gstreamer1.0-plugins-base:i386 <<<"$play_names" || fail "play: gstreamer1.0-plugins-base:i386 is not installed"
grep -qxF gstreamer1.0-plugins-base:amd64 <<<"$test_names" || fail "test: gstreamer1.0-plugins-base:amd64 is not installed"

# Each case: purpose | the table of installed packages | the names, as set-up
# asks for them, that must then not reach apt-get install.
cases=(
    "play|cmake amd64 installed;ninja-build amd64 installed|cmake ninja-build"
    "play|wine32 i386 installed|wine32"
    "play|gstreamer1.0-plugins-base i386 installed|gstreamer1.0-plugins-base:i386"
    "test|gstreamer1.0-plugins-base i386 installed|gstreamer1.0-plugins-base:i386"
    "test|gstreamer1.0-plugins-base amd64 installed;gstreamer1.0-plugins-base i386 installed|gstreamer1.0-plugins-base:i386 gstreamer1.0-plugins-base:amd64"
    "play|cmake amd64 config-files;make amd64 half-installed;wine32 i386 not-installed|"
    "test|nsis amd64 installed;wine64 amd64 installed;clang amd64 installed|nsis wine64 clang"
)
for case in "${cases[@]}"; do
    IFS='|' read -r purpose rows present <<<"$case"
    asked=$play_names
    [ "$purpose" = play ] || asked=$test_names
    expected=$(for name in $asked; do [[ " $present " == *" $name "* ]] || echo "$name"; done)
    if ! run_setup "$purpose" "$rows"; then
        cat "$work/output" >&2
        fail "$purpose, dpkg knowing $rows: set-up failed"
    elif [ "$(cat "$work/installed")" != "$expected" ]; then
        fail "$purpose, dpkg knowing $rows: apt-get install got $(paste -sd' ' "$work/installed"), not $(paste -sd' ' <<<"$expected")"
    elif [ "$(cat "$work/cache/installed-packages.txt" 2>/dev/null)" != "$expected" ]; then
        fail "$purpose, dpkg knowing $rows: installed-packages.txt does not list what was installed"
    else
        echo "ok: $purpose, dpkg knowing $rows: apt-get install got all but ${present:-none}"
    fi
done

# Everything installed: nothing to install, and nothing said.
for purpose in play test; do
    [ "$purpose" = play ] && asked=$play_names || asked=$test_names
    rows=$(sed -e 's/^\([^:]*\):\(.*\)$/\1 \2 installed/' -e '/ installed$/!s/$/ amd64 installed/' <<<"$asked" | paste -sd';')
    if ! run_setup "$purpose" "$rows"; then
        cat "$work/output" >&2
        fail "$purpose with everything installed: set-up failed"
    elif [ -s "$work/installed" ] || [ -s "$work/output" ]; then
        fail "$purpose with everything installed: installed $(paste -sd' ' "$work/installed") and said: $(cat "$work/output")"
    else
        echo "ok: $purpose with everything installed: nothing installed, nothing said"
    fi
done

# dpkg-query that cannot read dpkg's database: set-up stops, says why and
# installs nothing.
if run_setup play "" DPKG_QUERY_FATAL="parsing file '/var/lib/dpkg/status' near line 1: unexpected end of file"; then
    fail "set-up went on when dpkg-query could not read dpkg's database"
elif [ -s "$work/installed" ]; then
    fail "set-up installed $(paste -sd' ' "$work/installed") when dpkg-query could not read dpkg's database"
elif ! grep -q "/var/lib/dpkg/status" "$work/output"; then
    fail "set-up stopped without showing what dpkg-query said: $(cat "$work/output")"
else
    echo "ok: a dpkg-query that cannot read the database stops set-up, with its message shown"
fi

[ "$failures" -eq 0 ]
