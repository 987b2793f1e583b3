// An IMFAsyncCallback that is part of a COM object of ours: its references
// are the object's own (a work item queued with it keeps the object alive),
// and Invoke calls one method of the object on the work queue's thread.
#pragma once

#include <windows.h>
#include <mfobjects.h>

template <class Owner, void (Owner::*kMethod)(IMFAsyncResult* result)>
class MemberAsyncCallback : public IMFAsyncCallback {
public:
    explicit MemberAsyncCallback(Owner& owner) : owner_(owner) {}
    MemberAsyncCallback(const MemberAsyncCallback&) = delete;
    MemberAsyncCallback& operator=(const MemberAsyncCallback&) = delete;

    // IUnknown: the callback's own identity, the owner's count.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (ppv == nullptr) {
            return E_POINTER;
        }
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IMFAsyncCallback)) {
            *ppv = static_cast<IMFAsyncCallback*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return owner_.GetOwner()->AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return owner_.GetOwner()->Release(); }

    // IMFAsyncCallback: the default queue and flags.
    HRESULT STDMETHODCALLTYPE GetParameters(DWORD* /*flags*/, DWORD* /*queue*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(IMFAsyncResult* result) override
    {
        (owner_.*kMethod)(result);
        return S_OK;
    }

private:
    Owner& owner_;
};
