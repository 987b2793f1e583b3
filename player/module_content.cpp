#include "module_content.h"

#include "kernel_handle.h"

#include <windows.h>

#include <cstring>

namespace {

// The signatures: IT and XM at the start, S3M after its 28-byte title and
// 16 bytes more, and ProTracker-style modules after their 31 sample headers.
constexpr DWORD kS3mSignatureOffsetBytes = 44;
constexpr DWORD kModSignatureOffsetBytes = 1080;
constexpr DWORD kBytesExamined = kModSignatureOffsetBytes + 4;

bool HasAt(const char* bytes, DWORD sizeBytes, DWORD offsetBytes, const char* signature)
{
    const std::size_t length = std::strlen(signature);
    return offsetBytes + length <= sizeBytes && std::memcmp(bytes + offsetBytes, signature, length) == 0;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// "M.K.", "M!K!", "FLT4", "FLT8", "4CHN" .. "9CHN", "10CH" .. "32CH".
bool HasModSignature(const char* bytes, DWORD sizeBytes)
{
    if (sizeBytes < kBytesExamined) {
        return false;
    }
    const char* tag = bytes + kModSignatureOffsetBytes;
    for (const char* known : {"M.K.", "M!K!", "FLT4", "FLT8"}) {
        if (std::memcmp(tag, known, 4) == 0) {
            return true;
        }
    }
    return (IsDigit(tag[0]) && std::memcmp(tag + 1, "CHN", 3) == 0) ||
           (IsDigit(tag[0]) && IsDigit(tag[1]) && tag[2] == 'C' && tag[3] == 'H');
}

} // namespace

std::wstring ModuleExtensionByContent(const std::wstring& path)
{
    const KernelHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file.IsValid()) {
        return std::wstring();
    }
    char bytes[kBytesExamined] = {};
    DWORD sizeBytes = 0;
    if (!ReadFile(file.Get(), bytes, kBytesExamined, &sizeBytes, nullptr)) {
        return std::wstring();
    }
    if (HasAt(bytes, sizeBytes, 0, "IMPM")) {
        return L".it";
    }
    if (HasAt(bytes, sizeBytes, 0, "Extended Module: ")) {
        return L".xm";
    }
    if (HasAt(bytes, sizeBytes, kS3mSignatureOffsetBytes, "SCRM")) {
        return L".s3m";
    }
    return HasModSignature(bytes, sizeBytes) ? L".mod" : std::wstring();
}
