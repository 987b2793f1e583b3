// Text output of our programs: wide strings converted to the console's code
// page (the ANSI code page when there is no console), written through stdio.
#pragma once

#include <cstdio>
#include <string>

void WriteText(std::FILE* stream, const std::wstring& text);

// True when `stream` is a character device (a console or terminal), where a
// line redrawn in place with a carriage return makes sense.
bool IsInteractive(std::FILE* stream);
