// How a Media Foundation host chooses which of a module's songs our media
// source plays, and learns how many there are (docs/host-authors.md): a
// property key for the IPropertyStore given to the source resolver (and so to
// BeginCreateObject), and an attribute of the presentation descriptor.
#pragma once

#include <windows.h>
#include <wtypes.h>

// The song to play, VT_UI4 or VT_I4: its index from 0 (the first song, as the
// module plays by itself), or kTralmoAllSongs for every song in a row. An
// index the module lacks, or another type, fails the creation with
// E_INVALIDARG; without the key the source plays the first song.
// {22F710A7-D023-4895-80DA-E46A4435AB9F}, 2
inline constexpr PROPERTYKEY PKEY_Tralmo_Song = {
    {0x22f710a7, 0xd023, 0x4895, {0x80, 0xda, 0xe4, 0x6a, 0x44, 0x35, 0xab, 0x9f}}, 2};
inline constexpr ULONG kTralmoAllSongs = 0xFFFFFFFF;

// On the presentation descriptor, UINT32: how many songs the module holds
// (1 or more).
// {BAD32274-45A2-4565-8155-01353DEA0E92}
inline constexpr GUID MF_PD_TRALMO_SONG_COUNT = {
    0xbad32274, 0x45a2, 0x4565, {0x81, 0x55, 0x01, 0x35, 0x3d, 0xea, 0x0e, 0x92}};

// On the presentation descriptor, UINT32: the song it plays, as
// PKEY_Tralmo_Song gives it (kTralmoAllSongs for all in a row).
// {DDFFC098-FEB5-4779-9E6A-B390A4233E12}
inline constexpr GUID MF_PD_TRALMO_SONG = {
    0xddffc098, 0xfeb5, 0x4779, {0x9e, 0x6a, 0xb3, 0x90, 0xa4, 0x23, 0x3e, 0x12}};
