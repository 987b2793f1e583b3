/*
 * Reads the head of a file once and compares it with the signatures at their fixed offsets, in the
 * order IT, XM, S3M and MOD; the first match decides. A file that cannot be opened or read gives
 * the same empty answer as one without a signature.
 */
#include "module_content.h"

#include "kernel_handle.h"
#include "module_signatures.h"

#include <windows.h>

#include <cstring>

namespace {

namespace sig = module_signatures;

constexpr DWORD kBytesExamined = sig::kModTagOffsetBytes + sig::kModTagBytes;

bool HasAt(const char* bytes, DWORD sizeBytes, DWORD offsetBytes, const char* signature)
{
    const std::size_t length = std::strlen(signature);
    // The end is checked against the bytes really read, so a short file cannot match on the zeros
    // that fill the rest of the buffer.
    return offsetBytes + length <= sizeBytes && std::memcmp(bytes + offsetBytes, signature, length) == 0;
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
    if (HasAt(bytes, sizeBytes, 0, sig::kIt)) {
        return L".it";
    }
    if (HasAt(bytes, sizeBytes, 0, sig::kXm)) {
        return L".xm";
    }
    if (HasAt(bytes, sizeBytes, sig::kS3mOffsetBytes, sig::kS3m)) {
        return L".s3m";
    }
    // The MOD tag is the last thing in the bytes examined, so only a full read can hold it.
    return sizeBytes == kBytesExamined && sig::IsModTag(bytes + sig::kModTagOffsetBytes) ? L".mod"
                                                                                         : std::wstring();
}
