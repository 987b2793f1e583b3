#!/usr/bin/env bash
# Installs what a command needs, from Debian's archive only, and fetches
# DUMB's source.
#
#   scripts/setup.sh [play|test|picture]
#
# play: the x86 cross compiler, Wine and the build tools; test (the default):
# also the x64 cross compiler, 64-bit Wine, NSIS and the native fuzz tool
# chain. Prints one line per step it takes (the tools' output goes to
# build/logs/) and nothing when everything is there.
. "$(dirname "$0")/common.sh"  # also DUMB_TARBALL and DUMB_SHA256, through paths.sh
. "$tralmo_root/scripts/debian-sources.sh"

# Building tralmo.dll, the player and the test programs, and running them under
# Wine. The tree's configuration needs what its tests run with, play's too:
# googletest, and Xvfb for the settings window's tests.
PLAY_PACKAGES=(cmake ninja-build make
               g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686
               wine wine32 googletest dpkg-dev g++
               gstreamer1.0-plugins-base:i386 xvfb xauth)
# The x64 build, its 64-bit Wine, the installer, and the native fuzz build of
# DUMB that the test suite runs, and debootstrap for the fresh-machine check.
TEST_PACKAGES=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
               wine64 nsis clang libclang-rt-dev g++-multilib gstreamer1.0-plugins-base:amd64
               debootstrap libopenmpt-dev)

purpose=${1:-test}
case $purpose in
    play) packages=("${PLAY_PACKAGES[@]}") ;;
    test) packages=("${PLAY_PACKAGES[@]}" "${TEST_PACKAGES[@]}") ;;
    picture) packages=("${PLAY_PACKAGES[@]}" imagemagick fonts-wine) ;; # scripts/settings-picture.sh
    *) echo "usage: $0 [play|test|picture]" >&2; exit 2 ;;
esac

if [ "$(id -u)" -eq 0 ]; then
    as_root=()
    # apt's download user cannot write into our folders; as root, apt would
    # warn that it downloads unsandboxed.
    apt_download_options=(-o APT::Sandbox::User=root)
else
    as_root=(sudo)
    apt_download_options=()
fi

# Asks for the password, if sudo wants one, before any step hides the prompt.
root_access_once() {
    [ "${#as_root[@]}" -eq 0 ] || sudo -v
    root_access_once() { :; }
}

apt_updated=0
apt_update_once() {
    if [ "$apt_updated" -eq 0 ]; then
        "${as_root[@]}" apt-get update -qq
        apt_updated=1
    fi
}

# A package counts as installed under its plain name or its name with the
# architecture (wine32 is wine32:i386, and gstreamer1.0-plugins-base:i386 is
# asked for by that name); one that dpkg only remembers (removed, its
# configuration kept) does not.
missing_packages() {
    local installed query=0
    local status='${db:Status-Status}'
    local log="$tralmo_log_dir/package-check.log"
    mkdir -p "$tralmo_log_dir"
    # dpkg-query exits 1 when a named package is unknown to it, and what it
    # printed for the others is still the answer; above 1 it could not read
    # dpkg's database, and set-up stops rather than guess.
    installed=$(dpkg-query -W -f="\${Package} $status\n\${binary:Package} $status\n\${Package}:\${Architecture} $status\n" \
        "${packages[@]}" 2>"$log") || query=$?
    if [ "$query" -gt 1 ]; then
        echo "setup: dpkg-query could not tell which packages are installed (exit status $query)" >&2
        tralmo_step_failed "$log"
    fi
    installed=$(sed -n 's/ installed$//p' <<<"$installed")
    local p
    for p in "${packages[@]}"; do
        grep -qxF "$p" <<<"$installed" || echo "$p"
    done
}

install_packages() {
    # wine32 needs the i386 architecture.
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        "${as_root[@]}" dpkg --add-architecture i386
    fi
    apt_update_once
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -q --no-install-recommends "$@"
}

# A command substitution, not a process substitution: a failure here ends
# set-up instead of reading as "nothing missing".
missing_list=$(missing_packages)
missing=()
[ -z "$missing_list" ] || mapfile -t missing <<<"$missing_list"
if [ "${#missing[@]}" -gt 0 ]; then
    root_access_once
    count="${#missing[@]} packages"
    [ "${#missing[@]}" -ne 1 ] || count="1 package"
    tralmo_step install "setup: installing $count and what they need from Debian's archive (${missing[*]})" \
        install_packages "${missing[@]}"
    # What set-up added, for undoing it (see the README).
    mkdir -p "$TRALMO_CACHE_DIR"
    printf '%s\n' "${missing[@]}" >>"$TRALMO_CACHE_DIR/installed-packages.txt"
fi

# Source packages: deb-src entries derived from the machine's own Debian sources.
source_list=/etc/apt/sources.list.d/tralmo-deb-src.sources
enable_source_packages() {
    [ -f "$source_list" ] && return 0
    # Only the files apt reads: a folder may also hold disabled copies.
    if grep -qsE '^\s*(Types:.*deb-src|deb-src\s)' /etc/apt/sources.list /etc/apt/sources.list.d/*.list \
        /etc/apt/sources.list.d/*.sources; then
        return 0
    fi
    local tmp
    tmp=$(mktemp)
    tralmo_debian_sources deb-src >"$tmp"
    if [ ! -s "$tmp" ]; then
        rm -f "$tmp"
        echo "setup: no Debian apt source found to derive deb-src from" >&2
        return 1
    fi
    "${as_root[@]}" install -m 644 "$tmp" "$source_list"
    rm -f "$tmp"
    apt_updated=0
}

verify_tarball() {
    echo "$DUMB_SHA256  $1" | sha256sum --check --status
}

fetch_dumb_source() {
    enable_source_packages
    apt_update_once
    local work
    work=$(mktemp -d)
    chmod 755 "$work"
    (cd "$work" && apt-get source "${apt_download_options[@]}" --download-only --tar-only -q libdumb)
    if [ ! -f "$work/$DUMB_TARBALL" ]; then
        echo "setup: apt-get source did not deliver $DUMB_TARBALL"
        return 1
    fi
    if ! verify_tarball "$work/$DUMB_TARBALL"; then
        echo "setup: $DUMB_TARBALL fails its SHA-256 check; refusing to build"
        return 1
    fi
    mkdir -p "$TRALMO_CACHE_DIR"
    mv "$work/$DUMB_TARBALL" "$TRALMO_DUMB_TARBALL_PATH"
    rm -rf "$work"
}

if [ ! -f "$TRALMO_DUMB_TARBALL_PATH" ] || ! verify_tarball "$TRALMO_DUMB_TARBALL_PATH"; then
    [ -f "$source_list" ] || root_access_once
    tralmo_step dumb-source \
        "setup: fetching DUMB 0.9.3's source from Debian (apt-get source libdumb) into $TRALMO_CACHE_DIR" \
        fetch_dumb_source
fi
