#include "source_stream.h"

#include "com_ptr.h"
#include "source.h"
#include "task_memory.h"

#include <evcode.h>
#include <vfwmsgs.h>

#include <cwchar>

CSourceStream::CSourceStream(LPCTSTR objectName, HRESULT* result, CSource* filter, LPCWSTR pinName)
    : CAMThread(result), CBaseOutputPin(objectName, filter, filter->pStateLock(), result, pinName),
      m_pFilter(filter)
{
    const HRESULT hr = filter->AddPin(this);
    if (FAILED(hr) && result != nullptr) {
        *result = hr;
    }
}

CSourceStream::~CSourceStream()
{
    // Ignored on purpose: a pin that never made it into the list is fine.
    m_pFilter->RemovePin(this);
}

HRESULT STDMETHODCALLTYPE CSourceStream::QueryId(LPWSTR* Id)
{
    if (Id == nullptr) {
        return E_POINTER;
    }
    const int number = m_pFilter->FindPinNumber(this) + 1;
    if (number < 1) {
        return E_FAIL;
    }
    const size_t capacityCharacters = 12; // a 32-bit number in decimal, and the terminator
    TaskMemory<WCHAR> id(capacityCharacters);
    if (id.Get() == nullptr) {
        *Id = nullptr;
        return E_OUTOFMEMORY;
    }
    std::swprintf(id.Get(), capacityCharacters, L"%d", number);
    *Id = id.Detach();
    return S_OK;
}

HRESULT CSourceStream::Active()
{
    ScopedLock lock(*m_pFilter->pStateLock());
    if (m_pFilter->IsActive()) {
        return S_FALSE;
    }
    if (!IsConnected()) {
        return S_OK;
    }
    HRESULT hr = CBaseOutputPin::Active();
    if (FAILED(hr)) {
        return hr;
    }
    if (!Create()) {
        // Ignored on purpose: the failure to start is what the caller hears.
        CBaseOutputPin::Inactive();
        return E_FAIL;
    }
    hr = Init();
    if (FAILED(hr)) {
        // OnThreadCreate failed and the worker has ended.
        Close();
        CBaseOutputPin::Inactive();
        return hr;
    }
    return Pause();
}

HRESULT CSourceStream::Inactive()
{
    ScopedLock lock(*m_pFilter->pStateLock());
    if (!IsConnected()) {
        return S_OK;
    }
    // Decommit first: a worker waiting for a free sample is released by it.
    const HRESULT hr = CBaseOutputPin::Inactive();
    if (ThreadExists()) {
        // Both commands are sent and the worker is waited for whatever they
        // answer, so that no worker outlives the stopped state.
        Stop();
        Exit();
        Close();
    }
    return hr;
}

HRESULT CSourceStream::GetMediaType(int position, CMediaType* type)
{
    if (type == nullptr) {
        return E_POINTER;
    }
    ScopedLock lock(*m_pFilter->pStateLock());
    if (position < 0) {
        return E_INVALIDARG;
    }
    if (position > 0) {
        return VFW_S_NO_MORE_ITEMS;
    }
    return GetMediaType(type);
}

HRESULT CSourceStream::CheckMediaType(const CMediaType* type)
{
    if (type == nullptr) {
        return E_POINTER;
    }
    ScopedLock lock(*m_pFilter->pStateLock());
    CMediaType offered;
    if (FAILED(GetMediaType(&offered))) {
        return E_FAIL;
    }
    return offered == *type ? S_OK : E_FAIL;
}

HRESULT CSourceStream::GetMediaType(CMediaType* /*type*/)
{
    return E_UNEXPECTED;
}

DWORD CSourceStream::ThreadProc()
{
    // Nothing but Init starts a worker's life.
    DWORD command = GetRequest();
    while (command != CMD_INIT) {
        Reply(static_cast<DWORD>(E_UNEXPECTED));
        command = GetRequest();
    }
    const HRESULT created = OnThreadCreate();
    if (FAILED(created)) {
        // Ignored on purpose: the creation failure is what Init reports.
        OnThreadDestroy();
        Reply(static_cast<DWORD>(created));
        return 1;
    }
    Reply(S_OK);

    do {
        command = GetRequest();
        switch (command) {
        case CMD_PAUSE:
        case CMD_RUN:
            Reply(S_OK);
            // The loop's result is only for subclasses that call it
            // themselves; here it returns to wait for the next command.
            DoBufferProcessingLoop();
            break;
        case CMD_STOP:
        case CMD_EXIT:
            Reply(S_OK);
            break;
        default:
            Reply(static_cast<DWORD>(E_NOTIMPL));
            break;
        }
    } while (command != CMD_EXIT);

    const HRESULT destroyed = OnThreadDestroy();
    return SUCCEEDED(destroyed) ? 0 : 1;
}

HRESULT CSourceStream::DoBufferProcessingLoop()
{
    // Ignored on purpose: a failing start hook does not stop playback.
    OnThreadStartPlay();
    for (;;) {
        DWORD command = 0;
        while (!CheckRequest(&command)) {
            ComPtr<IMediaSample> sample;
            if (FAILED(GetDeliveryBuffer(sample.Receive(), nullptr, nullptr, 0))) {
                // No sample to be had yet (all downstream, or decommitted
                // while a Stop is on its way).
                Sleep(1);
                continue;
            }
            const HRESULT filled = FillBuffer(sample.Get());
            if (filled == S_OK) {
                const HRESULT delivered = Deliver(sample.Get());
                sample.Reset();
                if (delivered != S_OK && !ShouldContinueAfterDeliveryFailure(delivered)) {
                    return S_OK;
                }
                continue;
            }
            // Back to the allocator before the stream ends.
            sample.Reset();
            // The end-of-stream result is ignored on purpose: the stream is
            // over whatever the downstream pin answers.
            DeliverEndOfStream();
            if (filled == S_FALSE) {
                return S_OK;
            }
            if (SUCCEEDED(filled)) {
                // Another success code: treated as the end of the stream.
                return S_OK;
            }
            m_pFilter->NotifyEvent(EC_ERRORABORT, filled, 0);
            return filled;
        }
        // Pause and Run change nothing while streaming; Stop (and anything
        // else) is left for ThreadProc to answer.
        if (command == CMD_PAUSE || command == CMD_RUN) {
            Reply(S_OK);
            continue;
        }
        return S_FALSE;
    }
}
