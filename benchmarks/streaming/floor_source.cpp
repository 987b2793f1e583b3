/*
 * Feeds a DirectShow graph a set number of equally long PCM samples without writing any audio into
 * them. Create builds the filter and its single pin. When the graph connects, the pin offers one
 * fixed format and has the allocator's buffers sized to hold a whole sample. The pin's own
 * processing loop then stamps and delivers the samples, and ends the stream after the last one.
 */
#include "floor_source.h"

#include "com_ptr.h"

#include <mmreg.h>
#include <uuids.h>

#include <memory>
#include <new>

namespace {

// {8D3B2F61-4C7A-4E19-9B0D-52E6A1C4F7A3}: the benchmark's own.
const CLSID kFloorSourceClassId = {
    0x8d3b2f61, 0x4c7a, 0x4e19, {0x9b, 0x0d, 0x52, 0xe6, 0xa1, 0xc4, 0xf7, 0xa3}};

// Two channels of 16 bits: 2 * 2 bytes. It must agree with nChannels and wBitsPerSample in
// GetMediaType.
constexpr long kFrameBytes = 4;
constexpr DWORD kSampleRate = 44100;
constexpr long kDefaultBufferCount = 2;

class FloorStream : public CSourceStream {
public:
    FloorStream(HRESULT* result, CSource* filter, long samples, long sampleFrames)
        : CSourceStream(nullptr, result, filter, L"Floor"), samples_(samples), sampleFrames_(sampleFrames)
    {
    }

protected:
    HRESULT GetMediaType(CMediaType* type) override
    {
        type->InitMediaType();
        type->SetType(&MEDIATYPE_Audio);
        type->SetSubtype(&MEDIASUBTYPE_PCM);
        type->SetFormatType(&FORMAT_WaveFormatEx);
        type->SetSampleSize(kFrameBytes);
        auto* format = reinterpret_cast<WAVEFORMATEX*>(type->AllocFormatBuffer(sizeof(WAVEFORMATEX)));
        if (format == nullptr) {
            return E_OUTOFMEMORY;
        }
        *format = WAVEFORMATEX{};
        format->wFormatTag = WAVE_FORMAT_PCM;
        format->nChannels = 2;
        format->nSamplesPerSec = kSampleRate;
        format->nBlockAlign = kFrameBytes;
        format->nAvgBytesPerSec = kSampleRate * kFrameBytes;
        format->wBitsPerSample = 16;
        return S_OK;
    }

    // As the module pin asks: two buffers unless asked otherwise.
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override
    {
        if (request->cBuffers == 0) {
            request->cBuffers = kDefaultBufferCount;
        }
        // Only ever raised, so a larger request from downstream stands. With 4096 frames the
        // minimum is 16384 bytes.
        if (request->cbBuffer < SampleBytes()) {
            request->cbBuffer = SampleBytes();
        }
        ALLOCATOR_PROPERTIES granted = {};
        const HRESULT hr = allocator->SetProperties(request, &granted);
        if (FAILED(hr)) {
            return hr;
        }
        // The allocator may grant less than was asked, and the loop sets every sample's length to
        // SampleBytes() without checking its capacity.
        return granted.cbBuffer < SampleBytes() ? E_FAIL : S_OK;
    }

    // Not reached from the loop below, which replaces the one that would call it.
    HRESULT FillBuffer(IMediaSample* /*sample*/) override { return S_FALSE; }

    // No command checks, no rendering: samples out, then the end.
    HRESULT DoBufferProcessingLoop() override
    {
        for (long index = 0; index < samples_; ++index) {
            ComPtr<IMediaSample> sample;
            if (FAILED(GetDeliveryBuffer(sample.Receive(), nullptr, nullptr, 0))) {
                return S_FALSE; // decommitted: the graph stops
            }
            sample->SetActualDataLength(SampleBytes());
            // Each start equals the previous stop, so the samples abut without gaps.
            REFERENCE_TIME start = index * ReferencePerSample();
            REFERENCE_TIME stop = start + ReferencePerSample();
            sample->SetTime(&start, &stop);
            sample->SetMediaTime(&start, &stop);
            sample->SetSyncPoint(TRUE);
            // S_FALSE from downstream also means to send no more, so a test with FAILED would not
            // be enough. No end of stream follows in that case.
            if (Deliver(sample.Get()) != S_OK) {
                return S_FALSE;
            }
        }
        DeliverEndOfStream();
        return S_OK;
    }

private:
    long SampleBytes() const { return sampleFrames_ * kFrameBytes; }
    // The LL factor keeps the product in 64 bits, as 4096 * 10000000 already overflows a 32-bit
    // long. The division rounds down: 4096 frames give 928798 units of 100 ns.
    REFERENCE_TIME ReferencePerSample() const { return sampleFrames_ * 10000000LL / kSampleRate; }

    long samples_;
    long sampleFrames_;
};

} // namespace

FloorSource::FloorSource() : CSource(nullptr, nullptr, kFloorSourceClassId) {}

CSource* FloorSource::Create(long samples, long sampleFrames)
{
    std::unique_ptr<FloorSource> source(new (std::nothrow) FloorSource());
    if (!source) {
        return nullptr;
    }
    HRESULT hr = S_OK;
    // The pin adds itself to the filter, which deletes it when it goes.
    auto* stream = new (std::nothrow) FloorStream(&hr, source.get(), samples, sampleFrames);
    // On a failed hr the unique_ptr destroys the filter, and the pin with it, so the pin is not
    // deleted here.
    if (stream == nullptr || FAILED(hr)) {
        return nullptr;
    }
    // The caller's reference, which takes over ownership from the unique_ptr.
    source->NonDelegatingAddRef();
    return source.release();
}
