/*
 * Implements a source filter whose one stream fills each buffer with the buffer's own index until
 * a set count is reached. Create builds the filter, then the stream, which reads the filter's
 * settings to choose buffer sizes, results and the point of failure. The overrides record their
 * calls in public members for tests to read. nextBuffer_ is never set back, so a later run goes on
 * from the index the last one reached.
 */
#include "counter_source.h"

#include <mmreg.h>
#include <uuids.h>

#include <algorithm>
#include <new>

// {5C0F37A2-9D44-4B7E-8E21-3A6B9F0C1D58}
const CLSID CLSID_CounterSource = {
    0x5c0f37a2, 0x9d44, 0x4b7e, {0x8e, 0x21, 0x3a, 0x6b, 0x9f, 0x0c, 0x1d, 0x58}};

std::atomic<int> CounterSource::destroyed{0};

CounterSource* CounterSource::Create(const CounterSettings& settings, LPUNKNOWN outer)
{
    auto* source = new (std::nothrow) CounterSource(settings, outer);
    if (source == nullptr) {
        return nullptr;
    }
    HRESULT hr = S_OK;
    // The constructor reports failure through hr, so a non-null pointer alone does not mean a
    // usable stream.
    source->stream_ = new (std::nothrow) CounterStream(&hr, source);
    if (source->stream_ == nullptr || FAILED(hr)) {
        // The destructor deletes stream_ too, whether it is null or was built with a failed hr,
        // and this path also adds to destroyed.
        delete source;
        return nullptr;
    }
    // The non-delegating count is the filter's own; with an outer object, a plain AddRef would go
    // to that object instead.
    source->NonDelegatingAddRef();
    return source;
}

CounterSource::CounterSource(const CounterSettings& settings, LPUNKNOWN outer)
    : CSource(nullptr, outer, CLSID_CounterSource), settings_(settings)
{
}

CounterSource::~CounterSource()
{
    // The filter owns its stream. Deleting it here means it goes while the CSource part of the
    // filter still exists.
    delete stream_;
    ++destroyed;
}

void MakeCounterMediaType(CMediaType* type)
{
    type->InitMediaType();
    type->SetType(&MEDIATYPE_Audio);
    type->SetSubtype(&MEDIASUBTYPE_PCM);
    type->SetFormatType(&FORMAT_WaveFormatEx);
    type->SetSampleSize(4);
    auto* format = reinterpret_cast<WAVEFORMATEX*>(type->AllocFormatBuffer(sizeof(WAVEFORMATEX)));
    format->wFormatTag = WAVE_FORMAT_PCM;
    format->nChannels = 2;
    format->nSamplesPerSec = 44100;
    // Two channels of 2 bytes make 4 bytes a frame, hence 44100 * 4 = 176400 bytes a second.
    format->nBlockAlign = 4;
    format->nAvgBytesPerSec = 44100 * 4;
    format->wBitsPerSample = 16;
    format->cbSize = 0;
}

CounterStream::CounterStream(HRESULT* result, CounterSource* filter)
    : CSourceStream(nullptr, result, filter, L"Counter"),
      threadCreateResult(filter->Settings().threadCreateResult), source_(filter)
{
}

HRESULT CounterStream::GetMediaType(CMediaType* type)
{
    MakeCounterMediaType(type);
    return type->FormatLength() == sizeof(WAVEFORMATEX) ? S_OK : E_OUTOFMEMORY;
}

HRESULT CounterStream::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request)
{
    // Copied before the failure check and before the values are raised, so tests see the request
    // as it came, even when this call fails.
    lastRequest = *request;
    const CounterSettings& settings = source_->Settings();
    if (FAILED(settings.decideBufferSizeResult)) {
        return settings.decideBufferSizeResult;
    }
    // Requests are only raised: with a setting of 2, a request for 1 buffer becomes 2 and one for
    // 8 stays 8.
    request->cBuffers = std::max(request->cBuffers, settings.bufferCount);
    request->cbBuffer = std::max(request->cbBuffer, settings.bufferSizeBytes);
    const HRESULT hr = allocator->SetProperties(request, &lastGranted);
    if (FAILED(hr)) {
        return hr;
    }
    // An allocator may succeed and still grant less than asked, so the size is compared again; the
    // buffer count is not.
    return lastGranted.cbBuffer >= settings.bufferSizeBytes ? S_OK : E_FAIL;
}

HRESULT CounterStream::FillBuffer(IMediaSample* sample)
{
    const CounterSettings& settings = source_->Settings();
    // Tested before the end of the stream, so an index equal to buffersToDeliver fails instead of
    // ending. The index does not advance, so another call fails again.
    if (nextBuffer_ == settings.failAtBuffer) {
        return settings.failureCode;
    }
    // With 4 buffers to deliver, indexes 0 to 3 are filled and the fifth call ends the stream.
    if (nextBuffer_ >= settings.buffersToDeliver) {
        return S_FALSE;
    }
    BYTE* data = nullptr;
    const HRESULT hr = sample->GetPointer(&data);
    if (FAILED(hr)) {
        return hr;
    }
    const long words = sample->GetSize() / 2;
    auto* pattern = reinterpret_cast<WORD*>(data);
    // The cast keeps the low 16 bits, so the pattern starts again from 0 at buffer 65536.
    std::fill(pattern, pattern + words, static_cast<WORD>(nextBuffer_));
    sample->SetActualDataLength(words * 2);
    // Times come from the index, not from the amount of data: buffer 3 runs from 3000 to 4000.
    REFERENCE_TIME start = nextBuffer_ * kCounterBufferDurationReference;
    REFERENCE_TIME stop = start + kCounterBufferDurationReference;
    sample->SetTime(&start, &stop);
    sample->SetSyncPoint(TRUE);
    ++nextBuffer_;
    ++buffersFilled;
    return S_OK;
}

HRESULT CounterStream::OnThreadCreate()
{
    APTTYPE type;
    APTTYPEQUALIFIER qualifier;
    // If the query fails, workerApartment keeps its earlier value, -1 at first.
    if (SUCCEEDED(CoGetApartmentType(&type, &qualifier))) {
        workerApartment = type;
    }
    // Counted before the result is returned, so refused starts are included.
    ++threadCreates;
    return threadCreateResult;
}

HRESULT CounterStream::OnThreadDestroy()
{
    ++threadDestroys;
    return S_OK;
}

HRESULT CounterStream::OnThreadStartPlay()
{
    ++startPlays;
    return S_OK;
}

bool CounterStream::ShouldContinueAfterDeliveryFailure(HRESULT deliveryResult)
{
    ++deliveryFailures;
    lastDeliveryFailure = deliveryResult;
    return source_->Settings().continueAfterDeliveryFailure;
}
