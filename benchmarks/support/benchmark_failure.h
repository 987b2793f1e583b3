// How the benchmarks give up: a thrown error naming the call that failed and
// its result, which main prints.
#pragma once

#include <windows.h>

#include <string>

[[noreturn]] void Fail(const std::string& what, HRESULT hr);
