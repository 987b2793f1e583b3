// Text output of our programs. To a console, wide text goes through
// WriteConsoleW, so that every character shows whatever the console's code
// page; to a pipe or a file it goes as UTF-8 with bare line feeds, as Unix
// tools and scripts expect, whatever the ANSI code page.
#pragma once

#include <cstdio>
#include <string>

void WriteText(std::FILE* stream, const std::wstring& text);

// True when `stream` is a character device (a console or terminal), where a
// line redrawn in place with a carriage return makes sense.
bool IsInteractive(std::FILE* stream);

// The width in columns of the console window that `stream` writes to; 0
// when it is no console or will not say.
int ConsoleColumns(std::FILE* stream);
