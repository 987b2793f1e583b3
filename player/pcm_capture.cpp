/*
 * Counts a block only once the writer has taken it; the first failure blocks every later write.
 */
#include "pcm_capture.h"

void PcmCapture::Append(const BYTE* data, std::uint32_t dataBytes)
{
    if (data == nullptr || dataBytes == 0 || FAILED(writeResult_.load())) {
        return;
    }
    const HRESULT hr = writer_.Append(data, dataBytes);
    if (FAILED(hr)) {
        writeResult_.store(hr);
        return;
    }
    capturedBytes_ += dataBytes;
}
