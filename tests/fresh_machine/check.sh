#!/usr/bin/env bash
# The README's two commands on a fresh Debian 12 machine, the only place a
# missing install step shows: a minimal root made with debootstrap from this
# machine's own apt sources, where root runs `scripts/play.sh --wav` (there is
# no sound card) and `scripts/test.sh` in a clone of the committed HEAD, and
# then an ordinary user with password-less sudo runs `scripts/play.sh --info`
# in a fresh clone in their home.
#
#   tests/fresh_machine/check.sh
#
# Needs root (debootstrap, chroot, mounts); asks sudo otherwise. The root's
# tarball and every downloaded .deb are kept in the project's cache folder
# (fresh-machine/), so that a second run downloads none of them. The root
# lives under ${TMPDIR:-/var/tmp} while the check runs, with its mounts in a
# mount and PID namespace of their own: they go, with every process started
# in the root, when the check ends, however it ends. The root is deleted
# afterwards (TRALMO_KEEP_TEST_FILES=1 keeps it), never while anything is
# mounted in it. One line per step; the tools' output goes to
# build/logs/fresh-machine/ and is shown when a step fails.
. "$(dirname "$0")/../../scripts/common.sh"
if [ "$(id -u)" -ne 0 ]; then
    exec sudo --preserve-env=TRALMO_KEEP_TEST_FILES,TRALMO_BUILD_DIR,TRALMO_CACHE -- "$0" "$@"
fi
. "$tralmo_root/scripts/debian-sources.sh"
tralmo_log_dir="$tralmo_build_dir/logs/fresh-machine"

suite=bookworm
cache="$TRALMO_CACHE_DIR/fresh-machine"
# A new user's machine, where only the clone was made: a minimal system with
# git, sudo and the certificates for https sources.
base_packages=git,sudo,ca-certificates
base_tarball="$cache/$suite-$(dpkg --print-architecture)-minbase.tar"
user=newcomer

# Inside the namespaces (the check runs itself there, as their first
# process): mounts what programs in the root need, runs the three commands,
# and unmounts again on every exit.
inside() {
    root=$1
    mounted=()
    trap unmount_all EXIT
    trap 'exit 143' TERM
    mount_at /proc -t proc -o nosuid,nodev,noexec proc
    mount_at /sys -t sysfs -o ro,nosuid,nodev,noexec sysfs
    # A /dev of its own: the root sees the few devices programs open, not the
    # machine's disks.
    mount_at /dev -t tmpfs -o mode=755,nosuid dev
    local node name major minor
    for node in null:1:3 zero:1:5 full:1:7 random:1:8 urandom:1:9 tty:5:0; do
        IFS=: read -r name major minor <<<"$node"
        mknod -m 666 "$root/dev/$name" c "$major" "$minor"
    done
    ln -s /proc/self/fd "$root/dev/fd"
    ln -s /proc/self/fd/0 "$root/dev/stdin"
    ln -s /proc/self/fd/1 "$root/dev/stdout"
    ln -s /proc/self/fd/2 "$root/dev/stderr"
    ln -s pts/ptmx "$root/dev/ptmx"
    mount_at /dev/pts -t devpts -o newinstance,ptmxmode=0666,mode=620,nosuid,noexec devpts
    mount_at /dev/shm -t tmpfs -o mode=1777,nosuid,nodev shm
    mount_at /run -t tmpfs -o mode=755,nosuid,nodev run
    # Downloads outlive the root.
    mount_at /var/cache/apt/archives --bind "$cache/debs"
    mount_at /var/lib/apt/lists --bind "$cache/lists"
    # The commands run in a job of their own, so that a TERM from the check
    # (its Ctrl+C) is acted on at once, not after the step in progress.
    commands &
    wait $!
}

unmount_all() {
    # Only ever as PID 1 of the check's own namespace, where -1 reaches every
    # other process in it (a wineserver left running, a build cut short) and
    # nothing outside.
    { kill -KILL -1 && wait; } 2>/dev/null || true
    local i
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount "${mounted[$i]}" 2>/dev/null || umount -l "${mounted[$i]}"
    done
    mounted=()
}

mount_at() { # PATH-IN-ROOT MOUNT-ARGUMENTS...
    local target="$root$1"
    shift
    mkdir -p "$target"
    mount "$@" "$target"
    mounted+=("$target")
}

path=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
proxies=()
for variable in http_proxy https_proxy no_proxy; do
    [ -z "${!variable:-}" ] || proxies+=("$variable=${!variable}")
done
as_root() { # COMMAND: as root logs in, in /root
    chroot "$root" /usr/bin/env -i HOME=/root USER=root LOGNAME=root SHELL=/bin/bash PATH="$path" \
        ${proxies[@]+"${proxies[@]}"} /bin/bash -c "cd && $1"
}
as_user() { # COMMAND: as the ordinary user, in their home
    chroot "$root" /usr/sbin/runuser -u "$user" -- /usr/bin/env -i HOME="/home/$user" USER="$user" \
        LOGNAME="$user" SHELL=/bin/bash PATH="${path#/usr/local/sbin:}" ${proxies[@]+"${proxies[@]}"} \
        /bin/bash -c "cd && $1"
}

# The disk that installed packages and the build trees take, in one line.
show_sizes() { # WHEN
    local sizes
    sizes=$(as_root 'du -shx /usr
                     for tree in tralmo/build tralmo/build/x64 tralmo/build/x64/tests/installer; do
                         [ ! -d "$tree" ] || du -sh "$tree"
                     done' 2>&1 | paste -sd' ' | tr '\t' ' ') || true
    echo "fresh machine: disk used $1: $sizes" >&2
}

commands() {
    show_sizes "before set-up"
    # play.sh must have written a whole WAV file, not only exited 0.
    tralmo_step play-as-root "fresh machine: as root, scripts/play.sh --wav demo.wav (sets up, builds, plays)" \
        as_root 'git -c advice.detachedHead=false clone -q /tmp/tralmo.bundle tralmo && cd tralmo && scripts/play.sh --wav demo.wav &&
                 test "$(stat -c %s demo.wav)" -gt 1000000'
    show_sizes "after play.sh"
    tralmo_step test-as-root "fresh machine: as root, scripts/test.sh (sets up the rest, builds both trees, runs the suite)" \
        as_root 'cd tralmo && scripts/test.sh'
    show_sizes "after test.sh"
    tralmo_step user "fresh machine: making the user $user, with sudo and no password" \
        chroot "$root" /bin/sh -c "useradd -m -s /bin/bash $user &&
            echo '$user ALL=(ALL:ALL) NOPASSWD: ALL' >/etc/sudoers.d/$user && chmod 440 /etc/sudoers.d/$user"
    tralmo_step info-as-user "fresh machine: as $user, scripts/play.sh --info in a fresh clone in their home" \
        as_user 'git -c advice.detachedHead=false clone -q /tmp/tralmo.bundle tralmo && cd tralmo && scripts/play.sh --info'
}

if [ "${1:-}" = --inside ]; then
    # kill -1 above must never reach beyond the namespace.
    [ "$$" -eq 1 ] || { echo "fresh machine: --inside is for the check's own namespace" >&2; exit 2; }
    inside "$2"
    exit 0
fi

started=$(date +%s)
mkdir -p "$cache/debs/partial" "$cache/lists/partial"
# One check at a time: they share the cache.
exec 9>"$cache/lock"
if ! flock -n 9; then
    echo "fresh machine: waiting for another fresh-machine check to end" >&2
    flock 9
fi

# The archive, its suite and keyring, as this machine's sources give them.
sources=$(tralmo_debian_sources deb)
entry=$(awk -v suite="$suite" 'BEGIN { RS = "" }
    $0 ~ "(^|\n)Suites:([ \t]+[^ \t\n]+)*[ \t]+" suite "([ \t\n]|$)" {
        uri = ""; keys = ""
        n = split($0, lines, "\n")
        for (i = 1; i <= n; i++) {
            if (lines[i] ~ /^URIs:/) { split(lines[i], words, /[ \t]+/); uri = words[2] }
            if (lines[i] ~ /^Signed-By:/) { split(lines[i], words, /[ \t]+/); keys = words[2] }
        }
        if (uri != "") { print uri, keys; exit }
    }' <<<"$sources")
read -r mirror keyring <<<"$entry" || true
if [ -z "$mirror" ]; then
    echo "fresh machine: this machine's apt sources have no Debian entry for $suite" >&2
    exit 1
fi

make_base_tarball() { # WORK_FOLDER
    local options=(--variant=minbase --include="$base_packages")
    [ -z "$keyring" ] || options+=(--keyring="$keyring")
    # In a mount namespace of its own: what its second stage mounts in the
    # new root goes when it ends, however it ends.
    unshare --mount --propagation private debootstrap "${options[@]}" "$suite" "$1/root" "$mirror"
    tar -C "$1/root" --numeric-owner -cf "$1/root.tar" .
    mv "$1/root.tar" "$base_tarball"
}

# Anything mounted at or under PATH: nothing there is deleted then.
mounts_under() { # PATH
    awk -v path="$1" '$5 == path || index($5, path "/") == 1 { print $5 }' /proc/self/mountinfo
}
# Removes PATH unless something is mounted in it, and then says what.
remove_unless_mounted() { # PATH
    if [ -n "$(mounts_under "$1")" ]; then
        echo "fresh machine: $1 is left in place: something is still mounted in it:" >&2
        mounts_under "$1" >&2
        return 1
    fi
    rm -rf --one-file-system "$1"
}

if [ ! -f "$base_tarball" ]; then
    work=$(mktemp -d "${TMPDIR:-/var/tmp}/tralmo-debootstrap.XXXXXX")
    trap 'remove_unless_mounted "$work"' EXIT
    tralmo_step debootstrap \
        "fresh machine: making a minimal Debian 12 root with debootstrap (once; kept in $(tralmo_shown_path "$cache")/)" \
        make_base_tarball "$work"
    remove_unless_mounted "$work"
    trap - EXIT
fi

root=$(mktemp -d "${TMPDIR:-/var/tmp}/tralmo-fresh-machine.XXXXXX")
inner=""
remove_root() {
    local status=$?
    if [ -n "$inner" ] && kill -0 "$inner" 2>/dev/null; then
        local first
        read -r first <"/proc/$inner/task/$inner/children" || true
        [ -z "$first" ] || kill -TERM "$first" 2>/dev/null || true
        wait "$inner" 2>/dev/null || true
    fi
    if [ "${TRALMO_KEEP_TEST_FILES:-0}" = 1 ]; then
        echo "fresh machine: the root is kept in $root (TRALMO_KEEP_TEST_FILES=1)" >&2
    else
        remove_unless_mounted "$root" || true
    fi
    exit "$status"
}
trap remove_root EXIT
trap 'echo "fresh machine: stopped; ending what runs in the root" >&2; exit 130' INT
trap 'echo "fresh machine: stopped; ending what runs in the root" >&2; exit 143' TERM

tralmo_step unpack "fresh machine: unpacking the root into $root" \
    tar -C "$root" --numeric-owner -xf "$base_tarball"
# The machine's own Debian sources (binary packages only: set-up must add the
# source entries itself), its name service and its host names.
rm -f "$root/etc/apt/sources.list"
printf '%s\n' "$sources" >"$root/etc/apt/sources.list.d/debian.sources"
cp -L /etc/resolv.conf /etc/hosts "$root/etc/"
git -C "$tralmo_root" bundle create -q "$root/tmp/tralmo.bundle" HEAD
chmod 644 "$root/tmp/tralmo.bundle"

# --kill-child: should this script die without its traps, the namespaces'
# first process is killed, and with it everything in them, mounts included.
unshare --mount --pid --fork --kill-child --propagation private "$0" --inside "$root" &
inner=$!
wait "$inner"
inner=""
elapsed=$(($(date +%s) - started))
echo "fresh machine: both commands passed, as root and as $user, in $((elapsed / 60)) min $((elapsed % 60)) s" >&2
