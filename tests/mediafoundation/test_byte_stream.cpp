/*
 * Serves bytes from memory through IMFByteStream, with the stream's claimed size kept apart from
 * the bytes it really has. Read and Seek share position_, which SetCurrentPosition keeps from
 * passing sizeBytes_; Read relies on that when it works out what is left. An event serves as the
 * gate on which Read waits, so one thread can hold another inside a read and let it go later.
 * Writing and asynchronous calls answer E_NOTIMPL.
 */
#include "test_byte_stream.h"

#include <algorithm>
#include <cstring>

// The event is manual-reset and starts signalled, so reads pass freely until CloseGate.
TestByteStream::TestByteStream(std::vector<std::uint8_t> contents, std::uint64_t sizeBytes)
    : contents_(std::move(contents)), sizeBytes_(sizeBytes), gate_(CreateEventW(nullptr, TRUE, TRUE, nullptr))
{
}

void TestByteStream::CloseGate()
{
    ResetEvent(gate_.Get());
}

void TestByteStream::OpenGate()
{
    // Being manual-reset, the event lets go all waiting reads and stays open for later ones.
    SetEvent(gate_.Get());
}

HRESULT STDMETHODCALLTYPE TestByteStream::QueryInterface(REFIID riid, void** ppv)
{
    if (ppv == nullptr) {
        return E_POINTER;
    }
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IMFByteStream)) {
        *ppv = static_cast<IMFByteStream*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE TestByteStream::AddRef()
{
    return static_cast<ULONG>(++references_);
}

ULONG STDMETHODCALLTYPE TestByteStream::Release()
{
    // The count starts at 1, owned by the creator. The result is kept in a local because no member
    // may be touched after the delete.
    const LONG remaining = --references_;
    if (remaining == 0) {
        delete this;
    }
    return static_cast<ULONG>(remaining);
}

HRESULT STDMETHODCALLTYPE TestByteStream::GetCapabilities(DWORD* capabilities)
{
    *capabilities = MFBYTESTREAM_IS_READABLE | MFBYTESTREAM_IS_SEEKABLE;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE TestByteStream::GetLength(QWORD* length)
{
    if (lengthHidden_) {
        return E_NOTIMPL;
    }
    *length = sizeBytes_;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE TestByteStream::SetLength(QWORD /*length*/)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE TestByteStream::GetCurrentPosition(QWORD* position)
{
    *position = position_;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE TestByteStream::SetCurrentPosition(QWORD position)
{
    position_ = std::min<std::uint64_t>(position, sizeBytes_);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE TestByteStream::IsEndOfStream(BOOL* endOfStream)
{
    *endOfStream = position_ >= sizeBytes_;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE TestByteStream::Read(BYTE* buffer, ULONG length, ULONG* readBytes)
{
    // Counted before the wait, so a test can tell that a read has begun while it is held at the
    // gate.
    ++readsStarted_;
    WaitForSingleObject(gate_.Get(), INFINITE);
    // At the end this gives 0 bytes and S_OK. With 10 bytes of contents, a size of 16 and position
    // 8, a read of 20 gives 8 bytes: two from contents_, then six zeros.
    const std::uint64_t count = std::min<std::uint64_t>(length, sizeBytes_ - position_);
    for (std::uint64_t index = 0; index < count; ++index) {
        const std::uint64_t at = position_ + index;
        buffer[index] = at < contents_.size() ? contents_[static_cast<std::size_t>(at)] : 0;
    }
    position_ += count;
    *readBytes = static_cast<ULONG>(count);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE TestByteStream::BeginRead(BYTE* /*buffer*/, ULONG /*length*/,
                                                    IMFAsyncCallback* /*callback*/, IUnknown* /*state*/)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE TestByteStream::EndRead(IMFAsyncResult* /*result*/, ULONG* /*readBytes*/)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE TestByteStream::Write(const BYTE* /*buffer*/, ULONG /*length*/, ULONG* /*written*/)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE TestByteStream::BeginWrite(const BYTE* /*buffer*/, ULONG /*length*/,
                                                     IMFAsyncCallback* /*callback*/, IUnknown* /*state*/)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE TestByteStream::EndWrite(IMFAsyncResult* /*result*/, ULONG* /*written*/)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE TestByteStream::Seek(MFBYTESTREAM_SEEK_ORIGIN origin, LONGLONG offset,
                                               DWORD /*flags*/, QWORD* position)
{
    const LONGLONG base = origin == msoCurrent ? static_cast<LONGLONG>(position_) : 0;
    // A target before the start is refused and the position stays: from 5, an offset of -6 gives
    // -1. One past the end is cut to the size instead.
    if (base + offset < 0) {
        return E_INVALIDARG;
    }
    SetCurrentPosition(static_cast<QWORD>(base + offset));
    if (position != nullptr) {
        *position = position_;
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE TestByteStream::Flush()
{
    return S_OK;
}

HRESULT STDMETHODCALLTYPE TestByteStream::Close()
{
    return S_OK;
}
