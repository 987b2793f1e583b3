#include "bounded_length.h"

#include <dumb.h>

namespace {

constexpr long kStoppedModule = -1;

int BeforeDeadline(void* data)
{
    const auto* deadline = static_cast<const std::chrono::steady_clock::time_point*>(data);
    return std::chrono::steady_clock::now() < *deadline ? 1 : 0;
}

} // namespace

std::optional<std::int32_t> MeasureLengthBefore(DUH* duh, std::chrono::steady_clock::time_point deadline)
{
    DUMB_IT_SIGDATA* itData = duh_get_it_sigdata(duh);
    if (itData == nullptr) {
        return std::nullopt;
    }
    // The same length as the full readers give, from the song's flow; the
    // deadline is looked at after each half minute of the song measured.
    const long lengthModule = dumb_it_measure_length(itData, &BeforeDeadline, &deadline);
    if (lengthModule == kStoppedModule) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(lengthModule);
}
