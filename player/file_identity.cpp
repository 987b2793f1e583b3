/*
 * Compares files by what the file system says they are, not by their path text. Each path is
 * opened just long enough to read its volume serial number and file index, and the two results are
 * compared.
 */
#include "file_identity.h"

#include "kernel_handle.h"

#include <windows.h>

namespace {

// Only the file's attributes are read; others may have it open in any way.
bool Identify(const std::wstring& path, BY_HANDLE_FILE_INFORMATION* information)
{
    // Backup semantics let CreateFileW open directories too. OPEN_EXISTING makes a missing path
    // fail rather than create a file.
    const KernelHandle file(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return file.IsValid() && GetFileInformationByHandle(file.Get(), information);
}

} // namespace

bool IsSameFile(const std::wstring& first, const std::wstring& second)
{
    BY_HANDLE_FILE_INFORMATION firstInformation = {};
    BY_HANDLE_FILE_INFORMATION secondInformation = {};
    // A path that cannot be opened counts as different, even when both strings are equal.
    if (!Identify(first, &firstInformation) || !Identify(second, &secondInformation)) {
        return false;
    }
    // The index is one 64-bit number in two halves and is unique only within its volume, so all
    // three values must match.
    return firstInformation.dwVolumeSerialNumber == secondInformation.dwVolumeSerialNumber &&
           firstInformation.nFileIndexHigh == secondInformation.nFileIndexHigh &&
           firstInformation.nFileIndexLow == secondInformation.nFileIndexLow;
}
