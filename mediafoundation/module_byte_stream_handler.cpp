/*
 * Turns a byte stream into a media source for a caller that waits on a callback. BeginCreateObject
 * lists an ObjectCreation and starts it, and EndCreateObject finds it again through the async
 * result, takes it off the list and hands over its source. The cancel cookie is the same
 * creation's identity, so cancelling looks it up in the same list but leaves it there for the End
 * call. lock_ is held only for work on the list, not while a creation is begun, cancelled or asked
 * for its source.
 */
#include "module_byte_stream_handler.h"

#include "song_choice_property.h"

#include <mfapi.h>
#include <mferror.h>

#include <new>
#include <optional>

namespace {

// The last of the format signatures a loader looks at: the MOD tag, four
// bytes at offset 1080.
constexpr QWORD kBytesToRecogniseModule = 1084;

} // namespace

ModuleByteStreamHandler::ModuleByteStreamHandler()
    : ForwardingUnknown(TEXT("Module byte stream handler"), nullptr)
{
}

CUnknown* ModuleByteStreamHandler::CreateInstance(LPUNKNOWN outer, HRESULT* result)
{
    if (outer != nullptr) {
        *result = CLASS_E_NOAGGREGATION;
        return nullptr;
    }
    // Exceptions must not cross into the COM caller, so running out of memory becomes a result
    // code here.
    try {
        return new ModuleByteStreamHandler();
    } catch (const std::bad_alloc&) {
        *result = E_OUTOFMEMORY;
        return nullptr;
    }
}

HRESULT STDMETHODCALLTYPE ModuleByteStreamHandler::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (ppv == nullptr) {
        return E_POINTER;
    }
    if (IsEqualIID(riid, IID_IMFByteStreamHandler)) {
        return GetInterface(static_cast<IMFByteStreamHandler*>(this), ppv);
    }
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

// Answers bad arguments at once through the return value, without calling the callback; only a
// creation that has begun reports through it. The cookie is cleared before any check, so it is
// null on every failure.
HRESULT STDMETHODCALLTYPE ModuleByteStreamHandler::BeginCreateObject(
    IMFByteStream* byteStream, LPCWSTR /*url*/, DWORD flags, IPropertyStore* properties,
    IUnknown** cancelCookie, IMFAsyncCallback* callback, IUnknown* state)
{
    if (cancelCookie != nullptr) {
        *cancelCookie = nullptr;
    }
    if (byteStream == nullptr || callback == nullptr) {
        return E_POINTER;
    }
    // Only a media source can be made here, so a caller that does not ask for one is refused
    // before any work starts.
    if ((flags & MF_RESOLUTION_MEDIASOURCE) == 0) {
        return E_INVALIDARG;
    }
    std::optional<std::int32_t> song;
    HRESULT hr = ReadSongChoice(properties, song);
    if (FAILED(hr)) {
        return hr;
    }
    ComPtr<ObjectCreation> creation;
    hr = ObjectCreation::Create(byteStream, song, callback, state, creation);
    if (FAILED(hr)) {
        return hr;
    }
    {
        // Listed before Begin, because the work may finish on another thread and the callback may
        // call EndCreateObject before Begin has returned; the lookup there would otherwise find
        // nothing.
        ScopedLock lock(lock_);
        try {
            creations_.push_back(creation);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }
    hr = creation->Begin();
    // The caller learns of this failure from the return value, so the entry is taken out here
    // instead of by EndCreateObject. The local creation still holds a reference, so the object
    // outlives the locked block.
    if (FAILED(hr)) {
        ScopedLock lock(lock_);
        FindCreationLocked(creation->Identity(), true);
        return hr;
    }
    // The caller gets its own reference to the cookie and must release it. Passing null is allowed
    // and only means that this creation cannot be cancelled through a cookie.
    if (cancelCookie != nullptr) {
        *cancelCookie = creation->Identity();
        (*cancelCookie)->AddRef();
    }
    return S_OK;
}

// The async result's object is the link back to the creation. Both outputs are reset first, and
// the type is set only after the source has been taken, so a failure leaves MF_OBJECT_INVALID.
HRESULT STDMETHODCALLTYPE ModuleByteStreamHandler::EndCreateObject(IMFAsyncResult* result,
                                                                   MF_OBJECT_TYPE* objectType,
                                                                   IUnknown** object)
{
    if (objectType != nullptr) {
        *objectType = MF_OBJECT_INVALID;
    }
    if (object != nullptr) {
        *object = nullptr;
    }
    if (result == nullptr || objectType == nullptr || object == nullptr) {
        return E_POINTER;
    }
    ComPtr<IUnknown> resultObject;
    HRESULT hr = result->GetObject(resultObject.Receive());
    if (FAILED(hr)) {
        return E_INVALIDARG;
    }
    ComPtr<ObjectCreation> creation;
    {
        ScopedLock lock(lock_);
        // Taken out before the status is read, so failed and cancelled creations leave the list
        // too. A second call with the same result finds nothing and gets E_INVALIDARG.
        creation = FindCreationLocked(resultObject.Get(), true);
    }
    if (!creation) {
        return E_INVALIDARG;
    }
    hr = result->GetStatus();
    if (FAILED(hr)) {
        return hr;
    }
    hr = creation->TakeSource(object);
    if (FAILED(hr)) {
        return hr;
    }
    *objectType = MF_OBJECT_MEDIASOURCE;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ModuleByteStreamHandler::CancelObjectCreation(IUnknown* cancelCookie)
{
    if (cancelCookie == nullptr) {
        return E_POINTER;
    }
    ComPtr<ObjectCreation> creation;
    {
        ScopedLock lock(lock_);
        // Looked up without taking it: the caller still has to call EndCreateObject, which needs
        // the entry. Once that call has removed it, the same cookie gives MF_E_UNEXPECTED.
        creation = FindCreationLocked(cancelCookie, false);
    }
    if (!creation) {
        return MF_E_UNEXPECTED;
    }
    creation->Cancel();
    return S_OK;
}

// The answer is the tag's offset plus its length, 1080 + 4 = 1084 bytes.
HRESULT STDMETHODCALLTYPE ModuleByteStreamHandler::GetMaxNumberOfBytesRequiredForResolution(QWORD* bytes)
{
    if (bytes == nullptr) {
        return E_POINTER;
    }
    *bytes = kBytesToRecogniseModule;
    return S_OK;
}

ComPtr<ObjectCreation> ModuleByteStreamHandler::FindCreationLocked(IUnknown* object, bool take)
{
    // Compared by COM identity: the caller may hold another of its interfaces.
    ComPtr<IUnknown> identity;
    if (object == nullptr || FAILED(object->QueryInterface(IID_IUnknown, identity.ReceiveVoid()))) {
        return ComPtr<ObjectCreation>();
    }
    for (auto it = creations_.begin(); it != creations_.end(); ++it) {
        if ((*it)->Identity() == identity.Get()) {
            // Copied before the erase, which drops the list's reference and makes the iterator
            // invalid.
            ComPtr<ObjectCreation> found = *it;
            if (take) {
                creations_.erase(it);
            }
            return found;
        }
    }
    return ComPtr<ObjectCreation>();
}
