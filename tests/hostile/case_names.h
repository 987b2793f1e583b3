// GoogleTest names for the hostile cases of the module writer's table.
#pragma once

#include "hostile_modules.h"

#include <algorithm>
#include <string>

inline std::string TestNameOf(const module_writer::HostileModule& module)
{
    std::string name = module.name;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

inline const char* OutcomeOf(const module_writer::HostileModule& module)
{
    return module.outcome == module_writer::HostileOutcome::Plays ? "plays" : "refused";
}
