/*
 * Splits paths by text alone, without touching the disk, and matches extensions against the table
 * of module formats.
 */
#include "file_names.h"

#include "module_extensions.h"

#include <windows.h>

std::wstring FileNameOf(const std::wstring& path)
{
    // The colon counts as a separator, so "C:song.it" gives "song.it". A path that ends in a
    // separator gives an empty name.
    const std::wstring::size_type slash = path.find_last_of(L"\\/:");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring FileExtensionOf(const std::wstring& path)
{
    const std::wstring name = FileNameOf(path);
    // Searching the name alone keeps a dot in a folder from counting: "a.b\song" has no extension.
    const std::wstring::size_type dot = name.rfind(L'.');
    return dot == std::wstring::npos ? std::wstring() : name.substr(dot);
}

bool IsModuleExtension(const std::wstring& extension)
{
    for (const char* module : kModuleExtensions) {
        const std::wstring wide(module, module + std::char_traits<char>::length(module));
        // TRUE ignores case, and the ordinal comparison does not depend on the user's locale.
        if (CompareStringOrdinal(extension.c_str(), -1, wide.c_str(), -1, TRUE) == CSTR_EQUAL) {
            return true;
        }
    }
    return false;
}
