/*
 * Serves a module's properties through the shell's read-only property store interfaces. A store is
 * filled either by Initialize, from a stream, or by CreateWithProperties, from properties already
 * read; both end in Fill, which turns them into a list of keys and values. GetCount, GetAt and
 * GetValue then answer from that list under the lock, and the calls that would write are refused.
 * A property the module lacks is left out of the list, so the count differs from module to module.
 */
#include "module_property_store.h"

#include "com_ptr.h"
#include "module_properties.h"
#include "module_size_bound.h"
#include "stream_contents.h"

#include <propkey.h>

#include <cstring>
#include <new>

namespace {

bool SameKey(REFPROPERTYKEY left, REFPROPERTYKEY right)
{
    return IsEqualGUID(left.fmtid, right.fmtid) && left.pid == right.pid;
}

// STGM_READ is 0: a mode asks to write when either of these bits is set.
bool AsksToWrite(DWORD mode)
{
    return (mode & (STGM_WRITE | STGM_READWRITE)) != 0;
}

} // namespace

ModulePropertyStore::ModulePropertyStore(LPUNKNOWN outer)
    : ForwardingUnknown(TEXT("Module property store"), outer)
{
}

CUnknown* ModulePropertyStore::CreateInstance(LPUNKNOWN outer, HRESULT* result)
{
    try {
        return new ModulePropertyStore(outer);
    } catch (const std::bad_alloc&) {
        *result = E_OUTOFMEMORY;
        return nullptr;
    }
}

HRESULT ModulePropertyStore::CreateWithProperties(const ModuleProperties& properties, REFIID riid, void** ppv)
{
    if (ppv == nullptr) {
        return E_POINTER;
    }
    *ppv = nullptr;
    try {
        // The reference that keeps it while it is filled.
        ComPtr<IPropertyStore> store(new ModulePropertyStore(nullptr));
        // The cast down is sound because the object was made as a ModulePropertyStore on the line
        // before.
        ModulePropertyStore* created = static_cast<ModulePropertyStore*>(store.Get());
        {
            // Fill expects its caller to hold the lock. The inner block lets go of it before the
            // interface is asked for and before the local reference ends, as the lock is part of
            // the object.
            ScopedLock lock(created->lock_);
            created->Fill(properties);
        }
        // A successful query gives the caller a reference of its own; the local one ends on
        // return, so an interface the store lacks leaves no object behind.
        return store->QueryInterface(riid, ppv);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT STDMETHODCALLTYPE ModulePropertyStore::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (ppv == nullptr) {
        return E_POINTER;
    }
    // Each cast picks the base whose method table the caller expects; a plain `this` would not
    // select one.
    if (IsEqualIID(riid, IID_IInitializeWithStream)) {
        return GetInterface(static_cast<IInitializeWithStream*>(this), ppv);
    }
    if (IsEqualIID(riid, IID_IPropertyStore)) {
        return GetInterface(static_cast<IPropertyStore*>(this), ppv);
    }
    if (IsEqualIID(riid, IID_IPropertyStoreCapabilities)) {
        return GetInterface(static_cast<IPropertyStoreCapabilities*>(this), ppv);
    }
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT STDMETHODCALLTYPE ModulePropertyStore::Initialize(IStream* stream, DWORD mode)
{
    if (stream == nullptr) {
        return E_POINTER;
    }
    // Held through the whole read, so that two callers cannot both initialise. The second waits
    // and is then told that the store is already initialised; readers wait as well.
    ScopedLock lock(lock_);
    if (initialized_) {
        return HRESULT_FROM_WIN32(ERROR_ALREADY_INITIALIZED);
    }
    if (AsksToWrite(mode)) {
        return STG_E_ACCESSDENIED;
    }
    try {
        std::vector<std::uint8_t> contents;
        HRESULT hr = ReadStreamContents(stream, kMostModuleBytes, contents);
        if (FAILED(hr)) {
            return hr;
        }
        // A local object takes the result, and Fill runs only after both reads succeed, so a later
        // Initialize can try again after a failure.
        ModuleProperties module;
        hr = ReadModuleProperties(contents.data(), contents.size(), kLengthMeasurementBound, module);
        if (FAILED(hr)) {
            return hr;
        }
        Fill(module);
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

void ModulePropertyStore::Fill(const ModuleProperties& module)
{
    // The list is built aside and moved in at the end: if an allocation throws on the way, neither
    // properties_ nor initialized_ has changed. The order of the additions is the order GetAt
    // counts in.
    std::vector<Property> properties;
    if (!module.Title.empty()) {
        properties.push_back({PKEY_Title, module.Title});
    }
    if (module.DurationReference) {
        properties.push_back({PKEY_Media_Duration, std::wstring(), *module.DurationReference, true});
    }
    if (!module.Comment.empty()) {
        properties.push_back({PKEY_Comment, module.Comment});
    }
    // No Windows property counts the parts of one audio file: the counting
    // ones are documents' (pages, slides), which no audio view shows, and the
    // music ones number a file among others (track, part of a set). The
    // subtitle is text that the shell's audio details and search show.
    if (module.SongCount > 1) {
        // A module with three songs shows "3 songs"; one song, or a count of 0 because none could
        // be made, adds nothing.
        properties.push_back({PKEY_Media_SubTitle, std::to_wstring(module.SongCount) + L" songs"});
    }
    properties_ = std::move(properties);
    initialized_ = true;
}

const ModulePropertyStore::Property* ModulePropertyStore::Find(REFPROPERTYKEY key) const
{
    for (const Property& property : properties_) {
        if (SameKey(property.key, key)) {
            return &property;
        }
    }
    return nullptr;
}

HRESULT STDMETHODCALLTYPE ModulePropertyStore::GetCount(DWORD* count)
{
    if (count == nullptr) {
        return E_POINTER;
    }
    ScopedLock lock(lock_);
    *count = static_cast<DWORD>(properties_.size());
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ModulePropertyStore::GetAt(DWORD index, PROPERTYKEY* key)
{
    if (key == nullptr) {
        return E_POINTER;
    }
    ScopedLock lock(lock_);
    // An empty store refuses index 0 too, as its size is 0.
    if (index >= properties_.size()) {
        return E_INVALIDARG;
    }
    *key = properties_[index].key;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ModulePropertyStore::GetValue(REFPROPERTYKEY key, PROPVARIANT* value)
{
    if (value == nullptr) {
        return E_POINTER;
    }
    // Done before anything can return, so a missing key and a failed allocation both leave the
    // caller a valid VT_EMPTY value.
    PropVariantInit(value);
    ScopedLock lock(lock_);
    const Property* property = Find(key);
    if (property == nullptr) {
        return S_OK;
    }
    if (property->isNumber) {
        value->vt = VT_UI8;
        value->uhVal.QuadPart = property->number;
        return S_OK;
    }
    // One more character for the terminator: "abc" takes 4 characters, 8 bytes with Windows'
    // 2-byte wchar_t. The caller owns the copy and frees it with PropVariantClear, which is why it
    // comes from CoTaskMemAlloc.
    const std::size_t bytes = (property->text.size() + 1) * sizeof(wchar_t);
    LPWSTR text = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    if (text == nullptr) {
        return E_OUTOFMEMORY;
    }
    std::memcpy(text, property->text.c_str(), bytes);
    // The type is set only once there is text to point to, so clearing the value never frees a
    // pointer that was not allocated.
    value->vt = VT_LPWSTR;
    value->pwszVal = text;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ModulePropertyStore::SetValue(REFPROPERTYKEY /*key*/, REFPROPVARIANT /*value*/)
{
    return STG_E_ACCESSDENIED;
}

HRESULT STDMETHODCALLTYPE ModulePropertyStore::Commit()
{
    return STG_E_ACCESSDENIED;
}

HRESULT STDMETHODCALLTYPE ModulePropertyStore::IsPropertyWritable(REFPROPERTYKEY /*key*/)
{
    return S_FALSE;
}
