// GoogleTest names for the hostile cases of the fixtures' table.
#pragma once

#include <algorithm>
#include <string>

#include "hostile_modules.h"

inline std::string TestNameOf(const fixtures::HostileModule& module)
{
    std::string name = module.name;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

inline const char* OutcomeOf(const fixtures::HostileModule& module)
{
    return module.outcome == fixtures::HostileOutcome::Plays ? "plays" : "refused";
}
