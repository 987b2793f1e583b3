// The first pin of a filter in one direction: what a graph builder or a
// program that wires filters by hand looks for.
#pragma once

#include "com_ptr.h"

#include <strmif.h>

// The first pin of `filter` in `direction`, or empty.
inline ComPtr<IPin> FindPinByDirection(IBaseFilter* filter, PIN_DIRECTION direction)
{
    ComPtr<IEnumPins> pins;
    if (FAILED(filter->EnumPins(pins.Receive()))) {
        return {};
    }
    ComPtr<IPin> pin;
    while (pins->Next(1, pin.Receive(), nullptr) == S_OK) {
        PIN_DIRECTION found;
        if (SUCCEEDED(pin->QueryDirection(&found)) && found == direction) {
            return pin;
        }
    }
    return {};
}
