// How the player's back-ends fail: the failure filled in, and the messages
// for a file it cannot play, worded once for both back-ends (only the
// framework, the part that reads modules and its DLL differ between them).
#pragma once

#include "player_backend.h"

#include <windows.h>

#include <string>

// Fills `failure` in and returns false, for a back-end's Open and Start.
bool Fail(PlayerFailure* failure, PlayerExit exit, const std::wstring& message);
// The same with PlayerExit::Failed and "what (0x80004005)".
bool FailWith(PlayerFailure* failure, const std::wstring& what, HRESULT hr);

struct FrameworkWords {
    const wchar_t* framework; // "DirectShow"
    const wchar_t* reader;    // "source filter": what reads a module for the framework
    const wchar_t* dll;       // "tralmo.dll": what registers the reader
};

extern const FrameworkWords kDirectShowWords;
extern const FrameworkWords kMediaFoundationWords;

// "X is not a module that the source filter can read".
std::wstring NotAModuleMessage(const FrameworkWords& words, const std::wstring& shownName);

// "no source filter is registered for .it files: register tralmo.dll with regsvr32".
std::wstring NotRegisteredMessage(const FrameworkWords& words, const std::wstring& extension);

// For a file whose extension is not a module's and that the framework could
// not play either: `what` the framework made of it (the words after the
// file's name), and what the file's extension and content say. A file
// whose content is a module's is told to be renamed. `loadPath` is read,
// `shownName` is named.
std::wstring NotPlayableMessage(const FrameworkWords& words, const std::wstring& loadPath,
                                const std::wstring& shownName, const std::wstring& what);
