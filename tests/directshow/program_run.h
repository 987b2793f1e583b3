// Runs one of our programs (or Wine's) to its end and collects what it said.
#pragma once

#include "system_code_page.h"

#include <windows.h>

#include <string>

struct ProgramResult {
    DWORD exitCode = 0;
    std::string standardOutput;
    std::string standardError;
};

// `commandLine` holds the program and its arguments, quoted as needed. The
// program gets no standard input. Fails the calling test when the program
// cannot be started or does not end within `timeoutMilliseconds`.
ProgramResult RunProgram(const std::wstring& commandLine, DWORD timeoutMilliseconds = 60000);

// The argument in double quotes (our paths hold no quotes).
std::wstring Quoted(const std::wstring& argument);

// A file of the build tree as Windows programs see it: Wine shows the root of
// the file system as drive Z:.
std::wstring WindowsPathOfBuildFile(const char* unixPath);

// The system's conversion, for the many tests that name files with it.
using fixtures::WideFromAnsi;
