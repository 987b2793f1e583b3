#include "benchmark_failure.h"

#include <cstdio>
#include <stdexcept>

void Fail(const std::string& what, HRESULT hr)
{
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lx", static_cast<unsigned long>(hr));
    throw std::runtime_error(what + " failed: " + code);
}
