// The module's one COM class, the source filter, and the setup data with which
// the filter is entered in DirectShow's filter mapper.
#include "factory_template.h"
#include "filter_setup.h"
#include "module_source_filter.h"
#include "module_source_filter_clsid.h"

#include <uuids.h>

namespace {

const WCHAR kFilterName[] = L"Tralmo Source Filter";

const AMOVIESETUP_MEDIATYPE kOutputPinMediaTypes[] = {
    {&MEDIATYPE_Audio, &MEDIASUBTYPE_PCM},
};

// Registered as "Output"; the pin's run-time name is "Out".
const AMOVIESETUP_PIN kPins[] = {
    {
        L"Output",
        FALSE, // rendered
        TRUE,  // output
        FALSE, // zero instances allowed
        FALSE, // many instances
        &CLSID_NULL,
        nullptr,
        sizeof(kOutputPinMediaTypes) / sizeof(kOutputPinMediaTypes[0]),
        kOutputPinMediaTypes,
    },
};

const AMOVIESETUP_FILTER kFilterSetup = {
    &CLSID_ModuleSourceFilter, kFilterName, MERIT_NORMAL, sizeof(kPins) / sizeof(kPins[0]), kPins,
};

} // namespace

CFactoryTemplate g_Templates[] = {
    {kFilterName, &CLSID_ModuleSourceFilter, ModuleSourceFilter::CreateInstance, nullptr, &kFilterSetup},
};
int g_cTemplates = sizeof(g_Templates) / sizeof(g_Templates[0]);
