// The COM identity every object of ours is built on: a non-delegating
// IUnknown that owns the reference count, and an owner IUnknown (the outer
// object when aggregated, else our own) to which every interface forwards.
#pragma once

#include <windows.h>
#include <unknwn.h>

struct INonDelegatingUnknown {
    virtual HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) = 0;
    virtual ULONG STDMETHODCALLTYPE NonDelegatingAddRef() = 0;
    virtual ULONG STDMETHODCALLTYPE NonDelegatingRelease() = 0;

protected:
    ~INonDelegatingUnknown() = default;
};

class CUnknown : public INonDelegatingUnknown {
public:
    // `outer` null: the object is its own owner. `name` is for debugging only.
    CUnknown(LPCTSTR name, LPUNKNOWN outer);
    virtual ~CUnknown();
    CUnknown(const CUnknown&) = delete;
    CUnknown& operator=(const CUnknown&) = delete;

    // The IUnknown every interface of this object forwards to.
    LPUNKNOWN GetOwner() const { return owner_; }

    // INonDelegatingUnknown: answers IID_IUnknown with the non-delegating
    // unknown; the count reaching zero deletes the object.
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE NonDelegatingAddRef() override;
    ULONG STDMETHODCALLTYPE NonDelegatingRelease() override;

    // Objects of this module that are alive now, for DllCanUnloadNow.
    static LONG ObjectsActive();

protected:
    LONG ReferenceCount() const { return references_; }

    // Called when the last reference has gone, just before the object is
    // deleted, while it is still whole: the place to stop work that calls
    // back into derived parts. The count reads 1 meanwhile, so references
    // taken and returned here do not delete the object twice.
    virtual void OnLastRelease() {}

private:
    LPUNKNOWN owner_;
    volatile LONG references_ = 0;
};

// Hands out `object` as the interface pointer for a QueryInterface that
// matched, adding a reference through its owner. `ppv` must not be null.
HRESULT GetInterface(LPUNKNOWN object, void** ppv);

// The IUnknown of every COM interface a class of ours implements, forwarded to
// the object's owner, as aggregation asks. A class derives from
// ForwardingUnknown<Base, Interfaces...> in place of Base and Interfaces
// (Base is CUnknown or a class built on it) and answers its own interfaces in
// NonDelegatingQueryInterface.
template <class Base, class... Interfaces> class ForwardingUnknown : public Base, public Interfaces... {
public:
    using Base::Base;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        return this->GetOwner()->QueryInterface(riid, ppv);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return this->GetOwner()->AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return this->GetOwner()->Release(); }
};
