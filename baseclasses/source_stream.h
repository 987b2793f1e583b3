// CSourceStream: an output pin of a CSource with a worker thread that fills
// and delivers samples while the filter is paused or running. It offers one
// media type, GetMediaType(CMediaType*), and accepts only a type equal to it.
//
// Locking: the filter lock (CSource::pStateLock) guards activation and the
// media type calls. The worker holds no lock of the base classes while it
// fills or delivers; FillBuffer takes what locks of its own it needs (never
// the filter lock while holding one of those).
#pragma once

#include "am_thread.h"
#include "base_output_pin.h"

class CSource;

class CSourceStream : public CAMThread, public CBaseOutputPin {
public:
    // Adds the pin to `filter`; a failure to do so is reported in `result`.
    CSourceStream(LPCTSTR objectName, HRESULT* result, CSource* filter, LPCWSTR pinName);
    // Takes the pin out of its filter. The filter stops the worker before
    // any pin is destroyed.
    ~CSourceStream() override;

    // The pin's identifier: its position in the filter's list counted from 1.
    HRESULT STDMETHODCALLTYPE QueryId(LPWSTR* Id) override;

    // Commands the filter's state changes send to the worker.
    enum Command { CMD_INIT, CMD_PAUSE, CMD_RUN, CMD_STOP, CMD_EXIT };
    HRESULT Init() { return static_cast<HRESULT>(CallWorker(CMD_INIT)); }
    HRESULT Exit() { return static_cast<HRESULT>(CallWorker(CMD_EXIT)); }
    HRESULT Run() { return static_cast<HRESULT>(CallWorker(CMD_RUN)); }
    HRESULT Pause() { return static_cast<HRESULT>(CallWorker(CMD_PAUSE)); }
    HRESULT Stop() { return static_cast<HRESULT>(CallWorker(CMD_STOP)); }
    using CBaseOutputPin::Run;

    // Pause from stopped: commits the allocator, starts the worker and sends
    // it Init, then Pause. Stop: decommits, sends Stop and Exit, waits.
    HRESULT Active() override;
    HRESULT Inactive() override;

    // The filter lock is taken. Position 0 is GetMediaType(CMediaType*);
    // VFW_S_NO_MORE_ITEMS above it, E_INVALIDARG below it.
    HRESULT GetMediaType(int position, CMediaType* type) override;
    // The filter lock is taken. S_OK only for a type equal to the offered one.
    HRESULT CheckMediaType(const CMediaType* type) override;

protected:
    // Fills one empty sample: S_OK to deliver it, S_FALSE to end the stream,
    // a failure to end it and report EC_ERRORABORT.
    virtual HRESULT FillBuffer(IMediaSample* sample) = 0;
    // The one type the pin offers. The base has none (E_UNEXPECTED).
    virtual HRESULT GetMediaType(CMediaType* type);

    // Worker hooks: after Init, before the worker ends, and each time the
    // fill loop starts. The base versions do nothing and succeed; a failure
    // of OnThreadCreate fails Init and ends the worker.
    virtual HRESULT OnThreadCreate() { return S_OK; }
    virtual HRESULT OnThreadDestroy() { return S_OK; }
    virtual HRESULT OnThreadStartPlay() { return S_OK; }

    // The fill loop, run on Pause (or Run) until a command arrives or the
    // stream ends: take a sample (none to be had: sleep 1 ms and retry),
    // FillBuffer, then deliver it (S_OK), or end the stream (S_FALSE), or end
    // it and report EC_ERRORABORT (failure). Gives S_FALSE when told to stop.
    virtual HRESULT DoBufferProcessingLoop();

    // Asked when Deliver gave anything but S_OK, which ends the loop unless
    // this says to go on: for a subclass that knows the refusal came from a
    // flush it started itself (a seek) and more samples are wanted. The base
    // ends the loop.
    virtual bool ShouldContinueAfterDeliveryFailure(HRESULT /*deliveryResult*/) { return false; }

    DWORD ThreadProc() override;

    CSource* m_pFilter;
};
