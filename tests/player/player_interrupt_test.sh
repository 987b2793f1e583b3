#!/usr/bin/env bash
# Ctrl+C stops tralmo_player with exit code 130, as shells report an
# interrupted command, and the run still ends cleanly: a WAV file is finished
# (its sizes agree with its length) and the user's own settings are as they
# were. A player killed outright (SIGKILL) in the middle of a run with
# settings of its own leaves the user's settings as they were too, and while
# it plays, another process reads the user's values, not the run's.
# Wine turns the SIGINT that a terminal's Ctrl+C sends into the console's
# Ctrl+C event, so the test sends SIGINT to the player's process group.
# Looped playback never ends on its own, so each run goes on until
# interrupted.
#
#   player_interrupt_test.sh BUILD_DIR SOURCE_DIR win32|win64
set -euo pipefail
build_dir=$1
. "$2/scripts/wine-env.sh"
tralmo_wine_env "$build_dir" "$3"
tralmo_null_audio "$build_dir"

work=$(mktemp -d)
key='HKCU\Software\Corvane\Tralmo'
cleanup() {
    wine reg delete "$key" /f >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
windows_path() { printf 'Z:%s\n' "${1//\//\\}"; }

wine regsvr32 /s "$(windows_path "$build_dir/directshow/tralmo.dll")" || fail "regsvr32 could not register tralmo.dll"
# The user's own settings: a volume of their own, and no LoopedPlayback value.
wine reg delete "$key" /f >/dev/null 2>&1 || true
wine reg add "$key" /v Volume /t REG_DWORD /d 55 /f >/dev/null 2>&1
before=$(wine reg query "$key" 2>/dev/null | tr -d '\r' | sort)

module="$build_dir/demo/tralmo-demo.it"
wav="$work/interrupted.wav"
run_and_interrupt() {
    local what=$1
    shift
    # In a process group of its own, which gets the SIGINT as a terminal's
    # foreground group would: in a 64-bit prefix the player runs as a child
    # of Wine's start.exe.
    setsid wine "$build_dir/player/tralmo_player.exe" --loop --volume 80 "$@" >"$work/output.txt" 2>&1 &
    local pid=$!
    local waited=0
    until grep -q -e 'playing to' -e 'writing' "$work/output.txt"; do
        sleep 0.1
        waited=$((waited + 1))
        [ "$waited" -lt 300 ] || fail "$what: the player did not start: $(cat "$work/output.txt")"
    done
    sleep 1
    kill -INT -- "-$pid"
    local status=0
    wait "$pid" || status=$?
    [ "$status" -eq 130 ] || fail "$what: exit code $status, not 130: $(cat "$work/output.txt")"
    echo "$what: exit code 130"
}

run_and_interrupt "playing" --no-progress "$module"
run_and_interrupt "writing a WAV file" --rate 8000 --mono --8bit --wav "$wav" "$module"

grep -q "^wrote [0-9]* frames" "$work/output.txt" || fail "no 'wrote' line: $(cat "$work/output.txt")"
size=$(stat -c %s "$wav")
uint32_at() { od -A n -t u4 -j "$1" -N 4 "$wav" | tr -d ' '; }
riff=$(uint32_at 4)
data=$(uint32_at 40)
[ "$data" -gt 0 ] || fail "the WAV file holds no data"
[ "$riff" -eq $((size - 8)) ] || fail "RIFF size $riff for a file of $size bytes"
[ $((44 + data + data % 2)) -eq "$size" ] || fail "data size $data for a file of $size bytes"
echo "the WAV file is whole: $data bytes of data"

after=$(wine reg query "$key" 2>/dev/null | tr -d '\r' | sort)
[ "$before" = "$after" ] || fail "the settings changed: before: $before after: $after"
echo "the user's settings are as they were"
# A run that ends removes its private copy, and the links in it went without
# taking the user's keys they led to.
! wine reg query 'HKCU\Software\Tralmo Player Runs' >/dev/null 2>&1 || fail "a run's copy of the settings stayed"
wine reg query 'HKCU\Software\Wine\Drivers' >/dev/null 2>&1 || fail "the user's HKCU\Software\Wine\Drivers is gone"

# The key as `reg query` shows it, or "no key".
key_state() { wine reg query "$key" 2>/dev/null | tr -d '\r' | sort || echo "no key"; }
killed_mid_play() {
    local what=$1 rate=$2
    local before
    before=$(key_state)
    setsid wine "$build_dir/player/tralmo_player.exe" --loop --rate 8000 --volume 80 --no-progress "$module" \
        >"$work/output.txt" 2>&1 &
    local pid=$!
    local waited=0
    until grep -q 'playing to' "$work/output.txt"; do
        sleep 0.1
        waited=$((waited + 1))
        [ "$waited" -lt 300 ] || fail "$what: the player did not start: $(cat "$work/output.txt")"
    done
    [ "$(key_state)" = "$before" ] || fail "$what: the key changed while the player plays: $(key_state)"
    # Another player reads the user's settings, as any other program would.
    wine "$build_dir/player/tralmo_player.exe" --info "$module" >"$work/info.txt" 2>&1 ||
        fail "$what: --info failed: $(cat "$work/info.txt")"
    grep -q "^Format:   $rate Hz" "$work/info.txt" ||
        fail "$what: another process does not play at the user's $rate Hz: $(cat "$work/info.txt")"
    kill -KILL -- "-$pid"
    wait "$pid" 2>/dev/null || true
    [ "$(key_state)" = "$before" ] || fail "$what: killed, the player left the key changed: $(key_state)"
    echo "$what: killed in the middle, the key is as it was"
}
wine reg delete "$key" /f >/dev/null 2>&1 || true
killed_mid_play "no key" 44100
wine reg add "$key" /f >/dev/null 2>&1
killed_mid_play "an empty key" 44100
wine reg add "$key" /v SampleRate /t REG_DWORD /d 22050 /f >/dev/null 2>&1
wine reg add "$key" /v Volume /t REG_SZ /d 150 /f >/dev/null 2>&1
wine reg add "$key" /v ItMaxToMix /t REG_DWORD /d 999 /f >/dev/null 2>&1
wine reg add "$key" /v Other /t REG_BINARY /d 010203 /f >/dev/null 2>&1
killed_mid_play "values of the user's own" 22050
