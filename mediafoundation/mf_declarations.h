// What MinGW-w64's Media Foundation headers leave out and we need: the
// byte-stream handler interface and the presentation's MIME type attribute,
// as the platform defines them.
#pragma once

#include <windows.h>
#include <mfidl.h>
#include <propsys.h>

// {BB420AA4-765B-4A1F-91FE-D6A8A143924C}
inline constexpr IID IID_IMFByteStreamHandler = {
    0xbb420aa4, 0x765b, 0x4a1f, {0x91, 0xfe, 0xd6, 0xa8, 0xa1, 0x43, 0x92, 0x4c}};

struct IMFByteStreamHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE BeginCreateObject(IMFByteStream* byteStream, LPCWSTR url, DWORD flags,
                                                        IPropertyStore* properties, IUnknown** cancelCookie,
                                                        IMFAsyncCallback* callback, IUnknown* state) = 0;
    virtual HRESULT STDMETHODCALLTYPE EndCreateObject(IMFAsyncResult* result, MF_OBJECT_TYPE* objectType,
                                                      IUnknown** object) = 0;
    virtual HRESULT STDMETHODCALLTYPE CancelObjectCreation(IUnknown* cancelCookie) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMaxNumberOfBytesRequiredForResolution(QWORD* bytes) = 0;

protected:
    ~IMFByteStreamHandler() = default;
};

// {6C990D37-BB8E-477A-8598-0D5D96FCD88A}: a presentation's MIME type, a string.
inline constexpr GUID kPresentationMimeTypeAttribute = {
    0x6c990d37, 0xbb8e, 0x477a, {0x85, 0x98, 0x0d, 0x5d, 0x96, 0xfc, 0xd8, 0x8a}};
