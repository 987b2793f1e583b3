#include "wav_target.h"

#include "player_text.h"

namespace {

// The folder part of a path as given ("." when it names none).
std::wstring FolderOf(const std::wstring& path)
{
    const std::wstring::size_type slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) {
        return L".";
    }
    return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

bool IsFolder(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

} // namespace

std::wstring WavTargetProblem(const std::wstring& wavPath)
{
    if (IsFolder(wavPath)) {
        return L"cannot write " + wavPath + L": it is a folder";
    }
    const std::wstring folder = FolderOf(wavPath);
    if (!IsFolder(folder)) {
        return L"cannot write " + wavPath + L": there is no folder " + folder;
    }
    return std::wstring();
}

std::wstring WavCreateFailure(const std::wstring& wavPath, HRESULT hr)
{
    std::wstring reason;
    if (hr == HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED)) {
        reason = L"permission denied";
    } else if (hr == HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION)) {
        reason = L"another program has it open";
    } else if (hr == HRESULT_FROM_WIN32(ERROR_DISK_FULL)) {
        reason = L"the disk is full";
    } else {
        reason = L"the file cannot be created";
    }
    return L"cannot write " + wavPath + L": " + reason + L" (" + HresultText(hr) + L")";
}

std::wstring WavWriteFailure(const std::wstring& wavPath, HRESULT hr)
{
    const std::wstring code = L" (" + HresultText(hr) + L")";
    if (hr == HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE)) {
        return wavPath + L" has reached 4 GiB, the most a WAV file can hold: it is finished with what fits" +
               code;
    }
    if (hr == HRESULT_FROM_WIN32(ERROR_DISK_FULL) || hr == HRESULT_FROM_WIN32(ERROR_HANDLE_DISK_FULL)) {
        return L"cannot write " + wavPath + L": the disk is full" + code;
    }
    return L"cannot write " + wavPath + code;
}
