// The callback of a Begin/End pair, for programs that wait for the end: it
// keeps the result it is invoked with and signals. Header only: the tests and
// the Media Foundation benchmark share it.
#pragma once

#include "com_ptr.h"
#include "kernel_handle.h"

#include <windows.h>
#include <mfobjects.h>

#include <atomic>

class CompletionCallback : public IMFAsyncCallback {
public:
    CompletionCallback() : done_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    virtual ~CompletionCallback() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IMFAsyncCallback)) {
            *ppv = static_cast<IMFAsyncCallback*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++references_); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const LONG remaining = --references_;
        if (remaining == 0) {
            delete this;
        }
        return static_cast<ULONG>(remaining);
    }
    HRESULT STDMETHODCALLTYPE GetParameters(DWORD*, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(IMFAsyncResult* result) override
    {
        result_ = ComPtr<IMFAsyncResult>(result);
        SetEvent(done_.Get());
        return S_OK;
    }

    // The result, once invoked within `timeoutMilliseconds`; else null. It is
    // handed over: the result holds this callback.
    ComPtr<IMFAsyncResult> Wait(DWORD timeoutMilliseconds = 20000)
    {
        if (WaitForSingleObject(done_.Get(), timeoutMilliseconds) != WAIT_OBJECT_0) {
            return ComPtr<IMFAsyncResult>();
        }
        return std::move(result_);
    }

private:
    std::atomic<LONG> references_{1};
    KernelHandle done_;
    ComPtr<IMFAsyncResult> result_;
};
