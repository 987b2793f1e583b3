// Why a WAV file cannot be written where the user asked, in words: the
// player says so before it builds a graph, and names the file as given.
#pragma once

#include <windows.h>

#include <string>

// "cannot write X: it is a folder" or "...: there is no folder Y"; empty
// when the file can be tried.
std::wstring WavTargetProblem(const std::wstring& wavPath);

// "cannot write X: permission denied (0x80070005)" and the like, for the
// failure to create it.
std::wstring WavCreateFailure(const std::wstring& wavPath, HRESULT hr);

// "X has reached 4 GiB, the most a WAV file can hold: it is finished with
// what fits (0x800700DF)", "cannot write X: the disk is full (...)", or
// "cannot write X (...)", for a failure while the PCM is written.
std::wstring WavWriteFailure(const std::wstring& wavPath, HRESULT hr);
