/*
 * Makes source filters from a DLL loaded by path, through its class factory.
 */
#include "tralmo_dll.h"

#include "module_source_filter_clsid.h"

TralmoDll::TralmoDll(const std::wstring& path) : dll_(path, CLSID_ModuleSourceFilter) {}

ComPtr<IBaseFilter> TralmoDll::NewFilter()
{
    return dll_.New<IBaseFilter>(IID_IBaseFilter, "the filter's creation");
}
