/*
 * Serves a StreamScript's bytes through an IStream that is read-only and reference counted, and
 * that fails or falls short where the script says so. ScriptedStream copies the script into a new
 * object and hands over its first reference. Read and Seek share one position, which a failed call
 * leaves unchanged. The size is fixed at construction; Read, Seek from the end and Stat all go by
 * it.
 */
#include "scripted_stream.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

class Stream final : public IStream {
public:
    explicit Stream(const StreamScript& script)
        : script_(script), size_(std::max<std::uint64_t>(script.bytes.size(), script.zeroFilledSize))
    {
    }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (ppv == nullptr) {
            return E_POINTER;
        }
        if (riid == IID_IUnknown || riid == IID_ISequentialStream || riid == IID_IStream) {
            *ppv = static_cast<IStream*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The count is kept in a local because the member is gone after the delete.
        const ULONG left = --references_;
        if (left == 0) {
            delete this;
        }
        return left;
    }

    // ISequentialStream
    HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG askedBytes, ULONG* readBytes) override
    {
        ULONG count = std::min<ULONG>(askedBytes, script_.mostBytesARead);
        // A Seek may have gone past the end. Capping the position keeps the unsigned subtraction
        // from wrapping: size 10 and position 15 leave 0 bytes, not a huge number.
        count = static_cast<ULONG>(std::min<std::uint64_t>(count, size_ - std::min(position_, size_)));
        if (readBytes != nullptr) {
            *readBytes = 0;
        }
        // A read that would cross the mark fails whole and is not cut short. With failReadAt 100
        // and position 90, asking for 10 bytes succeeds and asking for 20 fails with nothing read.
        if (position_ + count > script_.failReadAt || (count == 0 && position_ >= script_.failReadAt)) {
            return script_.readFailure;
        }
        auto* out = static_cast<std::uint8_t*>(buffer);
        for (ULONG i = 0; i < count; ++i) {
            const std::uint64_t at = position_ + i;
            // Past the script's bytes the zeros are made up here, so a very long stream needs no
            // memory.
            out[i] = at < script_.bytes.size() ? script_.bytes[static_cast<std::size_t>(at)] : 0;
        }
        position_ += count;
        if (readBytes != nullptr) {
            *readBytes = count;
        }
        // S_FALSE only at the end: a short read elsewhere is S_OK, as a pipe's.
        return count < askedBytes && position_ >= size_ ? S_FALSE : S_OK;
    }
    HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override { return STG_E_ACCESSDENIED; }

    // IStream
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override
    {
        if (FAILED(script_.seekResult)) {
            return script_.seekResult;
        }
        const std::int64_t base = origin == STREAM_SEEK_SET   ? 0
                                  : origin == STREAM_SEEK_CUR ? static_cast<std::int64_t>(position_)
                                                              : static_cast<std::int64_t>(size_);
        // Only a place before the start is refused. A place past the end is accepted, and reads
        // there give no bytes.
        if (base + move.QuadPart < 0) {
            return STG_E_INVALIDFUNCTION;
        }
        position_ = static_cast<std::uint64_t>(base + move.QuadPart);
        if (newPosition != nullptr) {
            newPosition->QuadPart = position_;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return STG_E_ACCESSDENIED; }
    HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Revert() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Stat(STATSTG* status, DWORD) override
    {
        if (script_.hideSize) {
            return E_NOTIMPL;
        }
        // Zeroing leaves pwcsName null, so a caller that frees the name has nothing to free.
        std::memset(status, 0, sizeof(*status));
        status->type = STGTY_STREAM;
        status->cbSize.QuadPart = size_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return E_NOTIMPL; }

private:
    // Private, so that the object can only end through Release.
    ~Stream() = default;

    StreamScript script_;
    std::uint64_t size_;
    std::uint64_t position_ = 0;
    // Starts at one, for the reference that ScriptedStream attaches.
    std::atomic<ULONG> references_{1};
};

} // namespace

ComPtr<IStream> ScriptedStream(const StreamScript& script)
{
    ComPtr<IStream> stream;
    stream.Attach(new Stream(script));
    return stream;
}
