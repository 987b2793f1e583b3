#include "wav_file_writer.h"

#include "last_error_result.h"

#include <cstring>

namespace {

// RIFF header, "fmt " chunk of 16 bytes for PCM, "data" chunk header.
constexpr std::uint32_t kHeaderBytes = 44;
constexpr std::uint32_t kRiffSizeOffsetBytes = 4;
constexpr std::uint32_t kDataSizeOffsetBytes = 40;
// The RIFF size counts everything after its own field.
constexpr std::uint64_t kLargestDataBytes = 0xFFFFFFFFull - (kHeaderBytes - 8) - 1; // room for a pad byte

void PutUint16(unsigned char* at, std::uint16_t value)
{
    at[0] = static_cast<unsigned char>(value & 0xFF);
    at[1] = static_cast<unsigned char>(value >> 8);
}

void PutUint32(unsigned char* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<unsigned char>((value >> (8 * i)) & 0xFF);
    }
}

HRESULT WriteAll(HANDLE file, const void* data, DWORD bytes)
{
    DWORD written = 0;
    if (!WriteFile(file, data, bytes, &written, nullptr)) {
        return LastErrorResult();
    }
    return written == bytes ? S_OK : HRESULT_FROM_WIN32(ERROR_WRITE_FAULT);
}

HRESULT WriteUint32At(HANDLE file, std::uint32_t offsetBytes, std::uint32_t value)
{
    LARGE_INTEGER position{};
    position.QuadPart = offsetBytes;
    if (!SetFilePointerEx(file, position, nullptr, FILE_BEGIN)) {
        return LastErrorResult();
    }
    unsigned char bytes[4];
    PutUint32(bytes, value);
    return WriteAll(file, bytes, sizeof(bytes));
}

} // namespace

HRESULT WavFileWriter::Create(const std::wstring& path, const WAVEFORMATEX& format)
{
    if (file_.IsValid() || format.wFormatTag != WAVE_FORMAT_PCM) {
        return E_UNEXPECTED;
    }
    file_.Reset(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file_.IsValid()) {
        return LastErrorResult();
    }
    dataBytes_ = 0;

    unsigned char header[kHeaderBytes] = {};
    std::memcpy(header, "RIFF", 4);
    PutUint32(header + kRiffSizeOffsetBytes, kHeaderBytes - 8);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    PutUint32(header + 16, 16);
    PutUint16(header + 20, WAVE_FORMAT_PCM);
    PutUint16(header + 22, format.nChannels);
    PutUint32(header + 24, format.nSamplesPerSec);
    PutUint32(header + 28, format.nAvgBytesPerSec);
    PutUint16(header + 32, format.nBlockAlign);
    PutUint16(header + 34, format.wBitsPerSample);
    std::memcpy(header + 36, "data", 4);
    PutUint32(header + kDataSizeOffsetBytes, 0);
    return WriteAll(file_.Get(), header, sizeof(header));
}

HRESULT WavFileWriter::Append(const void* data, std::uint32_t dataBytes)
{
    if (!file_.IsValid()) {
        return E_UNEXPECTED;
    }
    if (dataBytes_ + dataBytes > kLargestDataBytes) {
        return HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE);
    }
    const HRESULT hr = WriteAll(file_.Get(), data, dataBytes);
    if (SUCCEEDED(hr)) {
        dataBytes_ += dataBytes;
    }
    return hr;
}

HRESULT WavFileWriter::Finish()
{
    if (!file_.IsValid()) {
        return E_UNEXPECTED;
    }
    const auto data32 = static_cast<std::uint32_t>(dataBytes_);
    // RIFF chunks are word aligned: an odd data chunk is followed by a pad byte
    // that its own size leaves out and the RIFF size counts.
    const std::uint32_t padBytes = data32 % 2;
    HRESULT hr = S_OK;
    if (padBytes != 0) {
        const unsigned char pad = 0;
        hr = WriteAll(file_.Get(), &pad, 1);
    }
    if (SUCCEEDED(hr)) {
        hr = WriteUint32At(file_.Get(), kDataSizeOffsetBytes, data32);
    }
    if (SUCCEEDED(hr)) {
        hr = WriteUint32At(file_.Get(), kRiffSizeOffsetBytes, data32 + padBytes + (kHeaderBytes - 8));
    }
    if (!file_.Close() && SUCCEEDED(hr)) {
        hr = LastErrorResult();
    }
    return hr;
}
