/*
 * Enters one filter's setup data in DirectShow's filter mapper or takes it out, with one overload
 * for each mapper interface. Both overloads first ask the mapper to remove the filter's CLSID,
 * also when registering. IFilterMapper2 then takes the filter, its pins and their media types in a
 * single call, from the list MapperPins builds; IFilterMapper gets the filter first and
 * RegisterPins adds each pin and media type by separate calls.
 */
#include "filter_mapper_setup.h"

#include <new>
#include <vector>

namespace {
const HRESULT EntryNotFound = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);

// Turns only the "file not found" code into S_OK; every other result, success or failure, passes
// through unchanged.
HRESULT NotFoundIsSuccess(HRESULT result)
{
    return result == EntryNotFound ? S_OK : result;
}

// RegisterPin takes this CLSID by reference and not by pointer, so an absent one has to become
// CLSID_NULL. MapperPins can hand the null pointer on as it is.
const CLSID& ConnectsToFilter(const AMOVIESETUP_PIN& pin)
{
    return pin.clsConnectsToFilter != nullptr ? *pin.clsConnectsToFilter : CLSID_NULL;
}

// The mapper only reads the pins; REGFILTERPINS just lacks the const.
std::vector<REGFILTERPINS> MapperPins(const AMOVIESETUP_FILTER& filter)
{
    // The entries borrow the names, CLSIDs and media type arrays of the setup data, so that data
    // must outlive the returned list.
    std::vector<REGFILTERPINS> pins;
    pins.reserve(filter.nPins);
    for (UINT index = 0; index < filter.nPins; ++index) {
        const AMOVIESETUP_PIN& pin = filter.lpPin[index];
        pins.push_back(REGFILTERPINS{const_cast<LPWSTR>(pin.strName), pin.bRendered, pin.bOutput, pin.bZero,
                                     pin.bMany, pin.clsConnectsToFilter, pin.strConnectsToPin,
                                     pin.nMediaTypes, pin.lpMediaType});
    }
    return pins;
}

HRESULT RegisterPins(IFilterMapper& mapper, const AMOVIESETUP_FILTER& filter)
{
    for (UINT pinIndex = 0; pinIndex < filter.nPins; ++pinIndex) {
        const AMOVIESETUP_PIN& pin = filter.lpPin[pinIndex];
        // The pin goes in before its media types, because RegisterPinType identifies the pin by
        // filter CLSID and pin name.
        HRESULT result = mapper.RegisterPin(*filter.clsID, pin.strName, pin.bRendered, pin.bOutput, pin.bZero,
                                            pin.bMany, ConnectsToFilter(pin), pin.strConnectsToPin);
        if (FAILED(result)) {
            return result;
        }
        for (UINT typeIndex = 0; typeIndex < pin.nMediaTypes; ++typeIndex) {
            const AMOVIESETUP_MEDIATYPE& type = pin.lpMediaType[typeIndex];
            result =
                mapper.RegisterPinType(*filter.clsID, pin.strName, *type.clsMajorType, *type.clsMinorType);
            if (FAILED(result)) {
                return result;
            }
        }
    }
    return S_OK;
}
} // namespace

HRESULT SetUpFilter(IFilterMapper2& mapper, const AMOVIESETUP_FILTER& filter, BOOL registering)
{
    // When registering, the result of removing an earlier entry is ignored on
    // purpose: the new entry replaces it, and its own result is the one that counts.
    const HRESULT unregistered = NotFoundIsSuccess(mapper.UnregisterFilter(nullptr, nullptr, *filter.clsID));
    if (!registering) {
        return unregistered;
    }

    try {
        const std::vector<REGFILTERPINS> pins = MapperPins(filter);
        REGFILTER2 registration{};
        registration.dwVersion = 1;
        registration.dwMerit = filter.dwMerit;
        registration.cPins = static_cast<ULONG>(pins.size());
        // The record points into `pins`, so the list has to live until RegisterFilter returns.
        registration.rgPins = pins.data();
        return NotFoundIsSuccess(
            mapper.RegisterFilter(*filter.clsID, filter.strName, nullptr, nullptr, nullptr, &registration));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT SetUpFilter(IFilterMapper& mapper, const AMOVIESETUP_FILTER& filter, BOOL registering)
{
    // As above: when registering, the earlier entry's removal does not decide the result.
    const HRESULT unregistered = NotFoundIsSuccess(mapper.UnregisterFilter(*filter.clsID));
    if (!registering) {
        return unregistered;
    }

    // The filter itself is entered before RegisterPins adds pins under its CLSID; if this fails,
    // no pin is attempted.
    const HRESULT result =
        NotFoundIsSuccess(mapper.RegisterFilter(*filter.clsID, filter.strName, filter.dwMerit));
    if (FAILED(result)) {
        return result;
    }
    return NotFoundIsSuccess(RegisterPins(mapper, filter));
}
