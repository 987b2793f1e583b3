/*
 * Turns failed calls into exceptions, and exceptions into a message and an exit code.
 */
#include "benchmark_failure.h"

#include <cstdio>
#include <stdexcept>

void Fail(const std::string& what, HRESULT hr)
{
    // The text takes ten characters and a terminator: E_FAIL gives 0x80004005.
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lx", static_cast<unsigned long>(hr));
    throw std::runtime_error(what + " failed: " + code);
}

int RunBenchmark(const char* program, int (*run)(int argc, char** argv), int argc, char** argv)
{
    try {
        return run(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", program, error.what());
        return 1;
    }
}
