#include "module_source_filter.h"

#include "module_source_filter_clsid.h"

#include <memory>
#include <new>

CUnknown* ModuleSourceFilter::CreateInstance(LPUNKNOWN outer, HRESULT* result)
{
    try {
        // Owned here until handed out, so that a pin construction that throws
        // takes the filter with it.
        std::unique_ptr<ModuleSourceFilter> filter(new (std::nothrow) ModuleSourceFilter(outer));
        if (!filter) {
            if (result != nullptr) {
                *result = E_OUTOFMEMORY;
            }
            return nullptr;
        }
        // The pin reports here whether its base construction could add it to
        // the filter; that report is passed on, never replaced by S_OK.
        HRESULT pinResult = S_OK;
        filter->pin_.reset(new (std::nothrow) ModuleOutputPin(&pinResult, filter.get(), L"Out"));
        if (!filter->pin_) {
            pinResult = E_OUTOFMEMORY;
        }
        if (result != nullptr) {
            *result = pinResult;
        }
        return filter.release();
    } catch (const std::bad_alloc&) {
        if (result != nullptr) {
            *result = E_OUTOFMEMORY;
        }
        return nullptr;
    }
}

ModuleSourceFilter::ModuleSourceFilter(LPUNKNOWN outer)
    : ForwardingUnknown(nullptr, outer, CLSID_ModuleSourceFilter)
{
}

ModuleSourceFilter::~ModuleSourceFilter()
{
    // The pin goes first, while the filter is whole: it ends playback, writes
    // the settings back and takes itself out of the pin list.
    pin_.reset();
    fileName_.reset();
}

HRESULT STDMETHODCALLTYPE ModuleSourceFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (ppv == nullptr) {
        return E_POINTER;
    }
    if (IsEqualIID(riid, IID_IFileSourceFilter)) {
        return GetInterface(static_cast<IFileSourceFilter*>(this), ppv);
    }
    if (IsEqualIID(riid, IID_IAMFilterMiscFlags)) {
        return GetInterface(static_cast<IAMFilterMiscFlags*>(this), ppv);
    }
    if (IsEqualIID(riid, __uuidof(IAMMediaContent))) {
        return GetInterface(static_cast<IAMMediaContent*>(this), ppv);
    }
    return CSource::NonDelegatingQueryInterface(riid, ppv);
}

ULONG STDMETHODCALLTYPE ModuleSourceFilter::GetMiscFlags()
{
    return AM_FILTER_MISC_FLAGS_IS_SOURCE;
}
