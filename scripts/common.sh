# The prologue of every script of ours, which sources it first: the shell's
# options, where the checkout, the build tree and the logs are, quiet
# one-line steps, and what every command that runs the project begins with
# (set up, build, make the Wine prefix).
#
# Each step says in one line what it does, on standard error; the tools' own
# output goes to a log under the build tree and is shown only when the step
# fails. A command with nothing to do prints nothing.

set -euo pipefail
# A failure inside a command substitution ends it there, as anywhere else,
# instead of letting it go on to print a partial or empty answer.
shopt -s inherit_errexit

tralmo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
tralmo_build_dir="${TRALMO_BUILD_DIR:-$tralmo_root/build}"
tralmo_log_dir="$tralmo_build_dir/logs"
. "$tralmo_root/scripts/paths.sh"
. "$tralmo_root/scripts/wine-env.sh"

# The path as the user would type it from here.
tralmo_shown_path() {
    case $1 in
        "$PWD"/*) printf '%s\n' "${1#"$PWD"/}" ;;
        *) printf '%s\n' "$1" ;;
    esac
}

# Shows a failed step's log and ends the command.
tralmo_step_failed() {
    local log=$1
    echo "---- the last lines of $(tralmo_shown_path "$log"):" >&2
    tail -n 60 "$log" >&2
    echo "---- that step failed; its whole output is in $(tralmo_shown_path "$log")" >&2
    exit 1
}

# tralmo_step LOG_NAME "what it does" COMMAND...: says what it does, runs the
# command with its output in logs/LOG_NAME.log, and shows that log if it fails.
tralmo_step() {
    local name=$1 what=$2
    shift 2
    local log="$tralmo_log_dir/$name.log"
    mkdir -p "$tralmo_log_dir"
    echo "$what" >&2
    # A subshell of its own, so that errexit holds inside shell functions too.
    local status=0
    set +e
    (
        set -e
        "$@"
    ) >"$log" 2>&1 </dev/null
    status=$?
    set -e
    [ "$status" -eq 0 ] || tralmo_step_failed "$log"
}

# tralmo_build_arch ARCH [TARGET...]: configures ARCH's build tree once, then
# builds the targets (all when none are named). The build's line is printed
# only when the build is still going after a second: one with nothing to do
# (ninja still re-checks the globbed folders and asks the demo tune writer's
# own build) ends in a small fraction of that. The x86 build's output goes to
# logs/build.log, the x64 build's to logs/build-x64.log.
tralmo_build_arch() {
    local arch=$1
    shift
    local targets=()
    [ $# -eq 0 ] || targets=(--target "$@")
    local tree suffix=""
    tree=$(tralmo_arch_tree "$tralmo_build_dir" "$arch")
    [ "$arch" = x86 ] || suffix="-$arch"
    # Configured again when the tree does not know the x86 tree yet (made
    # before the x64 tree built the installer, from both trees' DLLs).
    local x86_tree
    x86_tree=$(realpath -m "$tralmo_build_dir")
    if ! grep -qxF "TRALMO_X86_BUILD_DIR:PATH=$x86_tree" "$tree/CMakeCache.txt" 2>/dev/null; then
        tralmo_step "configure$suffix" "build: configuring $(tralmo_shown_path "$tree")/" \
            cmake -S "$tralmo_root" -B "$tree" -G Ninja \
            -DCMAKE_TOOLCHAIN_FILE="$tralmo_root/cmake/toolchain-$(tralmo_arch_toolchain "$arch").cmake" \
            -DTRALMO_DUMB_TARBALL="$TRALMO_DUMB_TARBALL_PATH" -DTRALMO_X86_BUILD_DIR="$x86_tree"
    fi
    local log="$tralmo_log_dir/build$suffix.log"
    mkdir -p "$tralmo_log_dir"
    # A tree that ninja has built in before is not built for the first time.
    local note=" (the first time takes a few minutes)"
    [ ! -f "$tree/.ninja_log" ] || note=""
    # The build stays in the foreground, where Ctrl+C reaches it; the line
    # waits beside it, and is said only while this command still runs.
    {
        # Holding no pipe of ours, should it outlive this command.
        sleep 1 </dev/null >/dev/null 2>&1
        kill -0 $$ 2>/dev/null &&
            echo "build: building into $(tralmo_shown_path "$tree")/$note" >&2
    } &
    local announcer=$! status=0
    cmake --build "$tree" --parallel "${targets[@]}" >"$log" 2>&1 </dev/null || status=$?
    kill "$announcer" 2>/dev/null || true
    wait "$announcer" 2>/dev/null || true
    [ "$status" -eq 0 ] || tralmo_step_failed "$log"
}

# tralmo_build [TARGET...]: every architecture's tree, x86 first.
tralmo_build() {
    local arch
    for arch in "${TRALMO_ARCHES[@]}"; do
        tralmo_build_arch "$arch" "$@"
    done
}

# tralmo_use_arch ARCH: the Wine environment of ARCH's build tree.
tralmo_use_arch() {
    tralmo_arch_dir=$(tralmo_arch_tree "$tralmo_build_dir" "$1")
    tralmo_wine_env "$tralmo_arch_dir" "$(tralmo_arch_winearch "$1")"
}

# Creates the build tree's Wine prefix once; later runs reuse it.
tralmo_ensure_prefix() {
    [ ! -f "$WINEPREFIX/system.reg" ] || return 0
    tralmo_step wineprefix \
        "wine: creating the Wine prefix $(tralmo_shown_path "$WINEPREFIX") (about a minute, once per build tree)" \
        sh -c 'wineboot -i && wineserver -w'
}

# tralmo_prepare play|test [TARGET...]: installs what the command needs and
# builds the targets; play builds the x86 tree alone and readies its Wine
# prefix, test builds both architectures (each test run readies its own).
tralmo_prepare() {
    local purpose=$1
    shift
    "$tralmo_root/scripts/setup.sh" "$purpose"
    if [ "$purpose" = play ]; then
        tralmo_build_arch x86 "$@"
        tralmo_use_arch x86
        tralmo_ensure_prefix
    else
        tralmo_build "$@"
    fi
}
