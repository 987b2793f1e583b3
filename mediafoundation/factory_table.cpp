// The module's one COM class, the byte-stream handler. It is no DirectShow
// filter, so it has no filter mapper entry.
#include "byte_stream_handler_clsid.h"
#include "factory_template.h"
#include "module_byte_stream_handler.h"

CFactoryTemplate g_Templates[] = {
    {L"Tralmo Module Byte Stream Handler", &CLSID_ModuleByteStreamHandler,
     ModuleByteStreamHandler::CreateInstance, nullptr, nullptr},
};
int g_cTemplates = sizeof(g_Templates) / sizeof(g_Templates[0]);
