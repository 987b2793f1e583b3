// What the command that started the player tells it through the environment:
// scripts/play.sh sets both variables. Without them the player speaks for
// itself and of the default audio device.
#pragma once

#include <string>

// The command as the user invoked it (TRALMO_PLAYER_COMMAND), for the usage
// text and the start of every message; "tralmo_player" when unset.
std::wstring CommandName();

// "playing to the default audio device", or, where no sound card was found and
// the default device is a null sink (TRALMO_NULL_AUDIO), says so.
std::wstring AudioDeviceDescription();
