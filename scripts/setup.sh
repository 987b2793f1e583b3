#!/usr/bin/env bash
# Installs everything the build and the tests need, from Debian's archive only.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

. "$(dirname "$0")/paths.sh"
DUMB_TARBALL=libdumb_0.9.3.orig.tar.gz
DUMB_SHA256=8d44fbc9e57f3bac9f761c3b12ce102d47d717f0dd846657fb988e0bb5d1ea33
CACHE_DIR="$TRALMO_CACHE_DIR"

PACKAGES=(cmake ninja-build make
          g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686
          wine wine32 googletest dpkg-dev g++ clang libclang-rt-dev g++-multilib)

if [ "$(id -u)" -eq 0 ]; then SUDO=(); else SUDO=(sudo); fi

missing_packages() {
    local p
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
    done
}

apt_updated=0
apt_update_once() {
    if [ "$apt_updated" -eq 0 ]; then
        "${SUDO[@]}" apt-get update -qq
        apt_updated=1
    fi
}

# wine32 needs the i386 architecture.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${SUDO[@]}" dpkg --add-architecture i386
fi

mapfile -t missing < <(missing_packages)
if [ "${#missing[@]}" -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    apt_update_once
    "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Source packages: derive deb-src entries from the machine's own Debian sources.
enable_source_packages() {
    local src=/etc/apt/sources.list.d/tralmo-deb-src.sources
    [ -f "$src" ] && return 0
    if grep -rqsE '^\s*(Types:.*deb-src|deb-src\s)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
        return 0
    fi
    local tmp
    tmp=$(mktemp)
    local f
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        # deb822 stanzas: keep the Debian ones, with Types switched to deb-src.
        awk 'BEGIN { RS=""; ORS="\n\n" }
             /Types:[^\n]*deb/ && /debian/ { sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f" >> "$tmp"
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        awk '/^[ \t]*deb[ \t]/ && /debian/ {
                 sub(/^[ \t]*deb[ \t]+/, "");
                 printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents:", $1, $2;
                 for (i = 3; i <= NF; i++) printf " %s", $i;
                 printf "\n\n" }' "$f" >> "$tmp"
    done
    if [ ! -s "$tmp" ]; then
        rm -f "$tmp"
        echo "setup: no Debian apt source found to derive deb-src from" >&2
        exit 1
    fi
    "${SUDO[@]}" install -m 644 "$tmp" "$src"
    rm -f "$tmp"
    apt_updated=0
}

verify_tarball() {
    echo "$DUMB_SHA256  $1" | sha256sum --check --status
}

mkdir -p "$CACHE_DIR"
if [ ! -f "$CACHE_DIR/$DUMB_TARBALL" ] || ! verify_tarball "$CACHE_DIR/$DUMB_TARBALL"; then
    enable_source_packages
    apt_update_once
    work=$(mktemp -d)
    chmod 755 "$work"  # apt downloads as its own user
    (cd "$work" && apt-get source --download-only --tar-only -qq libdumb)
    if [ ! -f "$work/$DUMB_TARBALL" ]; then
        echo "setup: apt-get source did not deliver $DUMB_TARBALL" >&2
        exit 1
    fi
    if ! verify_tarball "$work/$DUMB_TARBALL"; then
        echo "setup: $DUMB_TARBALL fails its SHA-256 check; refusing to build" >&2
        exit 1
    fi
    mv "$work/$DUMB_TARBALL" "$CACHE_DIR/$DUMB_TARBALL"
    rm -rf "$work"
fi
echo "setup: ready (DUMB tarball in $CACHE_DIR)"
