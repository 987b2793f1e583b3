#!/usr/bin/env bash
# The filter that scripts/play.sh puts on the player's standard error drops
# exactly Wine's own chatter and no line of the player's: not one that holds
# bytes of no character set, nor a blank line of its own, nor one that only
# begins like Wine's.
#
#   wine_chatter_test.sh SOURCE_DIR
set -euo pipefail
. "$1/scripts/wine-env.sh"

# A name in Latin-1 (not UTF-8) and one in UTF-8, as a player's lines may hold them.
latin1=$'M\xfcll.it'
utf8=$'M\xc3\xbcll \xe9\x9f\xb3.it'
input=$(
    printf 'ALSA lib seq_hw.c:466:(snd_seq_hw_open) open /dev/snd/seq failed: No such file or directory\n'
    printf 'tralmo_player: %s is not a module that the source filter can read\n' "$latin1"
    printf '\n(wine:4242): GStreamer-CRITICAL **: 13:26:52.918: gst_object_unref: assertion '"'"'object != NULL'"'"' failed\n'
    printf 'tralmo_player: %s: no such file\n' "$utf8"
    printf '\n'
    printf 'ALSA lib seq_hw.c:466:(snd_seq_hw_open) open /dev/snd/seq failed: No such file or directory: %s\n' "$utf8"
    printf '(wine:4242): GStreamer-CRITICAL **: not an assertion\n'
    printf '\n\n(wine:4242): GStreamer-CRITICAL **: 13:26:52.918: gst_element_set_state: assertion '"'"'GST_IS_ELEMENT (element)'"'"' failed\n'
    printf 'the last line, without a line break'
)
expected=$(
    printf 'tralmo_player: %s is not a module that the source filter can read\n' "$latin1"
    printf 'tralmo_player: %s: no such file\n' "$utf8"
    printf '\n'
    printf 'ALSA lib seq_hw.c:466:(snd_seq_hw_open) open /dev/snd/seq failed: No such file or directory: %s\n' "$utf8"
    printf '(wine:4242): GStreamer-CRITICAL **: not an assertion\n'
    printf '\n'
    printf 'the last line, without a line break\n'
)

for locale in C C.UTF-8; do
    actual=$(printf '%s' "$input" | LC_ALL=$locale tralmo_drop_wine_chatter | od -A n -t x1)
    if [ "$actual" != "$(printf '%s\n' "$expected" | od -A n -t x1)" ]; then
        echo "FAIL under LC_ALL=$locale: the filter gave" >&2
        printf '%s' "$input" | LC_ALL=$locale tralmo_drop_wine_chatter | od -c >&2
        exit 1
    fi
    echo "LC_ALL=$locale: exactly Wine's chatter dropped"
done
