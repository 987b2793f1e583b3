// What the pin and media-type enumerators share: an enumerator over an
// owner's list (a filter's pins, a pin's media types) that holds a reference
// on its owner, keeps a position, and reports VFW_E_ENUM_OUT_OF_SYNC once the
// owner's list changed since it was made or last Reset. `Derived` says how
// the list is read: static REFIID Iid(), static LONG VersionOf(Owner*), its
// Next and Skip, and a constructor (Owner*, ULONG position, LONG version)
// that it lets this class call.
#pragma once

#include "com_ptr.h"
#include "unknown.h"

#include <windows.h>
#include <vfwmsgs.h>

#include <new>

template <class Derived, class Interface, class Owner, class OwnerInterface>
class VersionedEnumerator : public ForwardingUnknown<CUnknown, Interface> {
public:
    // E_OUTOFMEMORY when the enumerator cannot be allocated.
    static HRESULT Create(Owner* owner, Interface** enumerator)
    {
        return Handed(new (std::nothrow) Derived(owner, 0, Derived::VersionOf(owner)), enumerator);
    }

    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override
    {
        if (ppv == nullptr) {
            return E_POINTER;
        }
        if (IsEqualIID(riid, Derived::Iid())) {
            return GetInterface(static_cast<Interface*>(this), ppv);
        }
        return CUnknown::NonDelegatingQueryInterface(riid, ppv);
    }

    HRESULT STDMETHODCALLTYPE Reset() override
    {
        position_ = 0;
        version_ = Derived::VersionOf(owner_);
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE Clone(Interface** ppEnum) override
    {
        if (ppEnum == nullptr) {
            return E_POINTER;
        }
        *ppEnum = nullptr;
        if (IsOutOfSync()) {
            return VFW_E_ENUM_OUT_OF_SYNC;
        }
        return Handed(new (std::nothrow) Derived(owner_, position_, version_), ppEnum);
    }

protected:
    VersionedEnumerator(Owner* owner, ULONG position, LONG version)
        : ForwardingUnknown<CUnknown, Interface>(nullptr, nullptr), owner_(owner),
          ownerReference_(static_cast<OwnerInterface*>(owner)), position_(position), version_(version)
    {
    }

    bool IsOutOfSync() const { return version_ != Derived::VersionOf(owner_); }

    // Next's checks of its arguments and of the owner's list, before anything
    // is fetched: S_OK to go on, else Next's result.
    HRESULT BeginNext(const void* items, ULONG count, ULONG* fetched) const
    {
        if (items == nullptr) {
            return E_POINTER;
        }
        if (fetched == nullptr && count != 1) {
            return E_INVALIDARG;
        }
        if (fetched != nullptr) {
            *fetched = 0;
        }
        return IsOutOfSync() ? VFW_E_ENUM_OUT_OF_SYNC : S_OK;
    }

    // Next's result once `fetched` of `count` items were fetched.
    static HRESULT EndNext(ULONG count, ULONG fetched, ULONG* fetchedOut)
    {
        if (fetchedOut != nullptr) {
            *fetchedOut = fetched;
        }
        return fetched == count ? S_OK : S_FALSE;
    }

    Owner* owner_;
    ComPtr<OwnerInterface> ownerReference_;
    ULONG position_;
    LONG version_;

private:
    // `created` handed out with a reference, or E_OUTOFMEMORY for none.
    static HRESULT Handed(Derived* created, Interface** enumerator)
    {
        *enumerator = created;
        if (created == nullptr) {
            return E_OUTOFMEMORY;
        }
        created->AddRef();
        return S_OK;
    }
};
