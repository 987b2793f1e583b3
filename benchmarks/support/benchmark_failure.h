// How the benchmarks give up: a thrown error naming the call that failed and
// its result, which their main prints.
#pragma once

#include <windows.h>

#include <string>

[[noreturn]] void Fail(const std::string& what, HRESULT hr);

// Every benchmark's main: runs `run` and turns a thrown error into a line on
// standard error, under the program's name, and exit code 1.
int RunBenchmark(const char* program, int (*run)(int argc, char** argv), int argc, char** argv);
