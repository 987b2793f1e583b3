// A byte stream of the tests' own over bytes in memory, for what files
// cannot show: a stream that claims a length it does not have, hides its
// length, or holds every Read until the test opens its gate.
#pragma once

#include "kernel_handle.h"

#include <windows.h>
#include <mfobjects.h>

#include <atomic>
#include <cstdint>
#include <vector>

class TestByteStream : public IMFByteStream {
public:
    // `contents` are the bytes read; beyond them, up to `sizeBytes`, zeros.
    TestByteStream(std::vector<std::uint8_t> contents, std::uint64_t sizeBytes);
    virtual ~TestByteStream() = default;

    // GetLength fails, as for a network stream.
    void HideLength() { lengthHidden_ = true; }
    // Every Read waits until OpenGate; ReadsStarted counts those that began.
    void CloseGate();
    void OpenGate();
    LONG ReadsStarted() const { return readsStarted_.load(); }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IMFByteStream: readable and seekable; nothing is written.
    HRESULT STDMETHODCALLTYPE GetCapabilities(DWORD* capabilities) override;
    HRESULT STDMETHODCALLTYPE GetLength(QWORD* length) override;
    HRESULT STDMETHODCALLTYPE SetLength(QWORD length) override;
    HRESULT STDMETHODCALLTYPE GetCurrentPosition(QWORD* position) override;
    HRESULT STDMETHODCALLTYPE SetCurrentPosition(QWORD position) override;
    HRESULT STDMETHODCALLTYPE IsEndOfStream(BOOL* endOfStream) override;
    HRESULT STDMETHODCALLTYPE Read(BYTE* buffer, ULONG length, ULONG* readBytes) override;
    HRESULT STDMETHODCALLTYPE BeginRead(BYTE* buffer, ULONG length, IMFAsyncCallback* callback,
                                        IUnknown* state) override;
    HRESULT STDMETHODCALLTYPE EndRead(IMFAsyncResult* result, ULONG* readBytes) override;
    HRESULT STDMETHODCALLTYPE Write(const BYTE* buffer, ULONG length, ULONG* written) override;
    HRESULT STDMETHODCALLTYPE BeginWrite(const BYTE* buffer, ULONG length, IMFAsyncCallback* callback,
                                         IUnknown* state) override;
    HRESULT STDMETHODCALLTYPE EndWrite(IMFAsyncResult* result, ULONG* written) override;
    HRESULT STDMETHODCALLTYPE Seek(MFBYTESTREAM_SEEK_ORIGIN origin, LONGLONG offset, DWORD flags,
                                   QWORD* position) override;
    HRESULT STDMETHODCALLTYPE Flush() override;
    HRESULT STDMETHODCALLTYPE Close() override;

private:
    std::atomic<LONG> references_{1};
    std::vector<std::uint8_t> contents_;
    std::uint64_t sizeBytes_;
    std::uint64_t position_ = 0; // Read and Seek come from one thread at a time
    bool lengthHidden_ = false;
    KernelHandle gate_;
    std::atomic<LONG> readsStarted_{0};
};
