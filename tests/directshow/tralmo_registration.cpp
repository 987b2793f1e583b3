#include "tralmo_registration.h"

#include "guid_string.h"
#include "module_extensions.h"
#include "module_source_filter_clsid.h"
#include "module_stream_subtypes.h"
#include "program_run.h"
#include "registry_entries.h"
#include "registry_probe.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// DirectShow's default filter category, under which the filter mapper files filters.
const char kLegacyFilterCategoryKey[] = "CLSID\\{083863F1-70DE-11D0-BD40-00A0C911CE86}\\Instance\\";

std::string ClsidText()
{
    return FormatGuid(CLSID_ModuleSourceFilter).data();
}

std::wstring Regsvr32Path()
{
    wchar_t systemFolder[MAX_PATH] = {};
    GetSystemDirectoryW(systemFolder, MAX_PATH);
    return std::wstring(systemFolder) + L"\\regsvr32.exe";
}

} // namespace

std::wstring TralmoDllPath()
{
    return WindowsPathOfBuildFile(TRALMO_DLL_UNIX_PATH);
}

DWORD RunRegsvr32(bool unregister)
{
    return RunRegsvr32On(TralmoDllPath(), unregister);
}

DWORD RunRegsvr32On(const std::wstring& dllPath, bool unregister)
{
    std::wstring commandLine = Quoted(Regsvr32Path()) + L" /s ";
    if (unregister) {
        commandLine += L"/u ";
    }
    commandLine += Quoted(dllPath);
    return RunProgram(commandLine).exitCode;
}

std::string MediaTypeExtensionKey(const char* extension)
{
    return std::string(registry_entries::kMediaTypeExtensionsKey) + "\\" + extension;
}

std::string PlayerExtensionKey(const char* extension)
{
    return std::string(registry_entries::kPlayerExtensionsKey) + "\\" + extension;
}

std::string StreamSubtypeKey(REFGUID subtype)
{
    return std::string(kStreamMediaTypeKey) + "\\" + FormatGuid(subtype).data();
}

std::string ComClassKey()
{
    return "CLSID\\" + ClsidText();
}

std::string FilterMapperInstanceKey()
{
    return kLegacyFilterCategoryKey + ClsidText();
}

void ForgetTralmoRegistration()
{
    DeleteRegistryTree(HKEY_CLASSES_ROOT, ComClassKey());
    DeleteRegistryTree(HKEY_CLASSES_ROOT, FilterMapperInstanceKey());
    for (const char* extension : kModuleExtensions) {
        DeleteRegistryTree(HKEY_CLASSES_ROOT, MediaTypeExtensionKey(extension));
        DeleteRegistryTree(HKEY_LOCAL_MACHINE, PlayerExtensionKey(extension));
        DeleteRegistryTree(HKEY_CLASSES_ROOT, extension);
    }
    for (const GUID* subtype : kModuleStreamSubtypes) {
        DeleteRegistryTree(HKEY_CLASSES_ROOT, StreamSubtypeKey(*subtype));
    }
    DeleteRegistryTree(HKEY_CLASSES_ROOT, registry_entries::kMimeEntryKey);
    DeleteRegistryTree(HKEY_LOCAL_MACHINE, registry_entries::kPlayerDescriptionsKey);
    DeleteRegistryTree(HKEY_LOCAL_MACHINE, registry_entries::kPlayerTypesKey);
    CreateRegistryKey(HKEY_LOCAL_MACHINE, registry_entries::kPlayerExtensionsKey);
}
