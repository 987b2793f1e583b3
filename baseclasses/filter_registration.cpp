#include "filter_registration.h"

#include "com_initialization.h"
#include "com_ptr.h"
#include "factory_template.h"
#include "filter_mapper_setup.h"

#include <uuids.h>

namespace {

bool AnyFilterSetup()
{
    for (int index = 0; index < g_cTemplates; ++index) {
        if (g_Templates[index].m_pAMovieSetup_Filter != nullptr) {
            return true;
        }
    }
    return false;
}

template <typename Mapper> HRESULT SetUpFilters(Mapper& mapper, BOOL registering)
{
    for (int index = 0; index < g_cTemplates; ++index) {
        const AMOVIESETUP_FILTER* filter = g_Templates[index].m_pAMovieSetup_Filter;
        if (filter == nullptr) {
            continue;
        }
        const HRESULT result = SetUpFilter(mapper, *filter, registering);
        if (FAILED(result)) {
            return result;
        }
    }
    return S_OK;
}

// IFilterMapper2 where there is one, else the older IFilterMapper.
HRESULT SetUpFiltersWithMapper(BOOL registering)
{
    const ComInitialization com(COINIT_APARTMENTTHREADED);
    if (FAILED(com.Result())) {
        return com.Result();
    }

    ComPtr<IFilterMapper2> mapper2;
    HRESULT result = CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterMapper2,
                                      mapper2.ReceiveVoid());
    if (SUCCEEDED(result)) {
        return SetUpFilters(*mapper2.Get(), registering);
    }

    ComPtr<IFilterMapper> mapper;
    result = CoCreateInstance(CLSID_FilterMapper, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterMapper,
                              mapper.ReceiveVoid());
    if (FAILED(result)) {
        return result;
    }
    return SetUpFilters(*mapper.Get(), registering);
}

} // namespace

HRESULT RegisterFilters(BOOL registering)
{
    if (!AnyFilterSetup()) {
        return S_OK;
    }
    return SetUpFiltersWithMapper(registering);
}
