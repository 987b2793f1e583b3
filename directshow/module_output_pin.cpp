/*
 * Agrees on the PCM format and buffer size with the downstream pin, then fills each media sample
 * with audio rendered by playback_. Format and buffer size both depend on playback_, so
 * negotiation fails until a module is loaded. FillBuffer holds the playback lock around
 * FillLocked, which leaves seeksAtFill_ and lastFillEndedStream_ behind for the worker to judge
 * delivery by. Loading and the text queries pass straight through to playback_.
 */
#include "module_output_pin.h"

#include "block_frames.h"
#include "last_error_result.h"
#include "pcm_format.h"
#include "source.h"

#include <mmreg.h>
#include <uuids.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Size of the format block and of the copy into it. The fields add up to 2+2+4+4+2+2+2 = 18 bytes;
// the assertion stops a build whose packing pads the structure to 20.
constexpr ULONG kWaveFormatBytes = 18;
static_assert(sizeof(WAVEFORMATEX) == kWaveFormatBytes, "WAVEFORMATEX is 18 bytes");

constexpr long kDefaultBufferCount = 2;

} // namespace

ModuleOutputPin::ModuleOutputPin(HRESULT* result, CSource* filter, LPCWSTR name)
    : ForwardingUnknown(nullptr, result, filter, name)
{
    // The base constructor knows nothing of the event, so its failure goes into the same result,
    // replacing what stood there.
    if (!seekDone_.IsValid() && result != nullptr) {
        *result = LastErrorResult();
    }
}

ModuleOutputPin::~ModuleOutputPin() = default;

HRESULT STDMETHODCALLTYPE ModuleOutputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (ppv == nullptr) {
        return E_POINTER;
    }
    if (IsEqualIID(riid, IID_IMediaSeeking)) {
        return GetInterface(static_cast<IMediaSeeking*>(this), ppv);
    }
    return CSourceStream::NonDelegatingQueryInterface(riid, ppv);
}

BOOL ModuleOutputPin::LoadModule(const char* ansiPath)
{
    return playback_.LoadModule(ansiPath);
}

HRESULT ModuleOutputPin::LoadModuleByWideName(LPCWSTR path)
{
    return playback_.LoadModuleByWideName(path);
}

HRESULT ModuleOutputPin::GetTagText(const char* key, BSTR* text)
{
    return playback_.GetTagText(key, text);
}

HRESULT ModuleOutputPin::GetSongMessage(BSTR* text)
{
    return playback_.GetSongMessage(text);
}

HRESULT ModuleOutputPin::GetMediaType(CMediaType* type)
{
    if (type == nullptr) {
        return E_POINTER;
    }
    if (!playback_.IsLoaded()) {
        return E_FAIL;
    }
    // Reserved before any other field is set, so running out of memory leaves the caller's type
    // and subtype as they were.
    BYTE* format = type->AllocFormatBuffer(kWaveFormatBytes);
    if (format == nullptr) {
        return E_OUTOFMEMORY;
    }
    const WAVEFORMATEX wave = PcmWaveFormat(playback_);
    type->SetType(&MEDIATYPE_Audio);
    type->SetSubtype(&MEDIASUBTYPE_PCM);
    type->SetTemporalCompression(FALSE);
    // A nonzero sample size marks the type as having fixed-size samples, here one frame each.
    type->SetSampleSize(wave.nBlockAlign);
    type->SetFormatType(&FORMAT_WaveFormatEx);
    std::memcpy(format, &wave, kWaveFormatBytes);
    return S_OK;
}

HRESULT ModuleOutputPin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request)
{
    if (allocator == nullptr || request == nullptr) {
        return E_POINTER;
    }
    if (!playback_.IsLoaded()) {
        return E_FAIL;
    }
    if (request->cBuffers == 0) {
        request->cBuffers = kDefaultBufferCount;
    }
    // A downstream pin that asks for less than a frame still gets one.
    const std::int64_t blockAlignBytes = playback_.BlockAlign();
    // With 4-byte frames, a request of 4098 bytes counts as 1024 frames and one of 3 bytes as 1.
    // Zero or a negative size gives 0, meaning no wish.
    const std::int64_t askedFrames =
        request->cbBuffer <= 0 ? 0 : std::max<std::int64_t>(request->cbBuffer / blockAlignBytes, 1);
    const std::int64_t wantedBytes =
        blockAlignBytes * block_frames::FramesPerBlock(playback_.SettingsInForce().BufferSize, askedFrames);
    // cbBuffer is a 32-bit long: the product is formed in 64 bits and capped, so a huge block
    // cannot wrap to a negative size.
    const long minimumBytes = wantedBytes > LONG_MAX ? LONG_MAX : static_cast<long>(wantedBytes);
    if (request->cbBuffer < minimumBytes) {
        request->cbBuffer = minimumBytes;
    }
    ALLOCATOR_PROPERTIES granted = {};
    const HRESULT hr = allocator->SetProperties(request, &granted);
    if (FAILED(hr)) {
        return hr;
    }
    // An allocator may succeed and still grant smaller buffers, so success alone is not enough.
    return granted.cbBuffer < minimumBytes ? E_FAIL : S_OK;
}

HRESULT ModuleOutputPin::FillBuffer(IMediaSample* sample)
{
    if (sample == nullptr) {
        return E_POINTER;
    }
    HRESULT filled = S_OK;
    playback_.RunUnderLock([&] { filled = FillLocked(sample); });
    return filled;
}

HRESULT ModuleOutputPin::FillLocked(IMediaSample* sample)
{
    // Noted under the lock, which every seek holds: the worker tells from
    // these, once the sample or the end is on its way, whether a seek came after.
    seeksAtFill_ = seeksStarted_.load();
    // Cleared before the early returns, so that a failed fill is not taken for the end of the
    // module.
    lastFillEndedStream_ = false;
    if (!playback_.IsLoaded()) {
        return E_FAIL;
    }
    BYTE* buffer = nullptr;
    const HRESULT hr = sample->GetPointer(&buffer);
    if (FAILED(hr)) {
        return hr;
    }
    // The buffer's whole capacity, not its current data length.
    const long capacityBytes = sample->GetSize();
    RenderedBlock block;
    if (playback_.RenderBlock(buffer, capacityBytes, block) == 0) {
        lastFillEndedStream_ = true;
        return S_FALSE;
    }
    // The setters' results are ignored on purpose: there is nothing to do
    // about a sample that will not take its length, times or marks.
    sample->SetActualDataLength(block.Bytes);
    REFERENCE_TIME sampleStart = block.SampleStart;
    REFERENCE_TIME sampleStop = block.SampleStop;
    sample->SetTime(&sampleStart, &sampleStop);
    LONGLONG mediaStart = block.MediaStart;
    LONGLONG mediaStop = block.MediaStop;
    sample->SetMediaTime(&mediaStart, &mediaStop);
    if (block.Discontinuity) {
        sample->SetDiscontinuity(TRUE);
    }
    // PCM needs no earlier block to be decoded, so playback can start at any sample.
    sample->SetSyncPoint(TRUE);
    return S_OK;
}
