// The module's one COM class, the property handler. It is no DirectShow
// filter, so it has no filter mapper entry.
#include "factory_template.h"
#include "module_property_store.h"
#include "property_handler_clsid.h"

CFactoryTemplate g_Templates[] = {
    {L"Tralmo Module Property Handler", &CLSID_ModulePropertyHandler, ModulePropertyStore::CreateInstance,
     nullptr, nullptr},
};
int g_cTemplates = sizeof(g_Templates) / sizeof(g_Templates[0]);
