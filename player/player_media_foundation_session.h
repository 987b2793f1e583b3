// Playing a media source through a media session to the streaming audio
// renderer, for the player's --mf mode.
#pragma once

#include "player_graph.h"

#include <windows.h>
#include <mfidl.h>

#include <atomic>
#include <functional>

// Called about five times a second with the presentation position.
using SessionProgress = std::function<void(REFERENCE_TIME positionReference)>;

// Plays `source` until it ends, `stopRequested` is set or playback fails;
// the session is closed and shut down on every path (the source is the
// caller's to shut down). Done with an empty message, Interrupted, or
// Failed with the reason.
PlayerFailure PlayInSession(IMFMediaSource* source, const std::atomic<bool>* stopRequested,
                            const SessionProgress* progress);
