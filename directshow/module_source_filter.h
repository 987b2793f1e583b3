// ModuleSourceFilter: "Tralmo Source Filter", a push source with one output
// pin that plays a tracker module named through IFileSourceFilter. It does
// no decoding itself: loading and the text lookups are the pin's playback
// state's, under the playback lock. No method of its own takes the filter
// lock. The recorded file name and media type are guarded by the record
// lock, which is taken last and only around reading or replacing them, so
// that GetCurFile hands out one whole record while another thread loads.
#pragma once

#include "critical_section.h"
#include "media_type.h"
#include "module_output_pin.h"
#include "source.h"

#include <windows.h>
#include <qnetwork.h>
#include <strmif.h>

#include <memory>

class ModuleSourceFilter
    : public ForwardingUnknown<CSource, IFileSourceFilter, IAMFilterMiscFlags, IAMMediaContent> {
public:
    // The factory table's creation function. Returns the filter, or null with
    // E_OUTOFMEMORY. A filter returned with a failure in `result` (its pin
    // could not be made or added) must be destroyed, not used. `result` may
    // be null.
    static CUnknown* CreateInstance(LPUNKNOWN outer, HRESULT* result);
    ~ModuleSourceFilter() override;

    // IUnknown: forwarded to the owner (ForwardingUnknown).
    // IFileSourceFilter, IAMFilterMiscFlags and IAMMediaContent here, the
    // rest from the base filter. Neither IDispatch nor IMediaSeeking: the
    // pin alone seeks.
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // IFileSourceFilter
    HRESULT STDMETHODCALLTYPE Load(LPCOLESTR pszFileName, const AM_MEDIA_TYPE* pmt) override;
    HRESULT STDMETHODCALLTYPE GetCurFile(LPOLESTR* ppszFileName, AM_MEDIA_TYPE* pmt) override;

    // IAMFilterMiscFlags: AM_FILTER_MISC_FLAGS_IS_SOURCE, always.
    ULONG STDMETHODCALLTYPE GetMiscFlags() override;

    // IAMMediaContent: the title and the song message; everything else,
    // IDispatch included, is E_NOTIMPL and touches no argument.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                                            DISPID* rgDispId) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                                     DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                                     UINT* puArgErr) override;
    HRESULT STDMETHODCALLTYPE get_AuthorName(BSTR* pbstrAuthorName) override;
    HRESULT STDMETHODCALLTYPE get_Title(BSTR* pbstrTitle) override;
    HRESULT STDMETHODCALLTYPE get_Rating(BSTR* pbstrRating) override;
    HRESULT STDMETHODCALLTYPE get_Description(BSTR* pbstrDescription) override;
    HRESULT STDMETHODCALLTYPE get_Copyright(BSTR* pbstrCopyright) override;
    HRESULT STDMETHODCALLTYPE get_BaseURL(BSTR* pbstrBaseURL) override;
    HRESULT STDMETHODCALLTYPE get_LogoURL(BSTR* pbstrLogoURL) override;
    HRESULT STDMETHODCALLTYPE get_LogoIconURL(BSTR* pbstrLogoURL) override;
    HRESULT STDMETHODCALLTYPE get_WatermarkURL(BSTR* pbstrWatermarkURL) override;
    HRESULT STDMETHODCALLTYPE get_MoreInfoURL(BSTR* pbstrMoreInfoURL) override;
    HRESULT STDMETHODCALLTYPE get_MoreInfoBannerImage(BSTR* pbstrMoreInfoBannerImage) override;
    HRESULT STDMETHODCALLTYPE get_MoreInfoBannerURL(BSTR* pbstrMoreInfoBannerURL) override;
    HRESULT STDMETHODCALLTYPE get_MoreInfoText(BSTR* pbstrMoreInfoText) override;

private:
    explicit ModuleSourceFilter(LPUNKNOWN outer);

    // Null only when the pin could not be allocated.
    std::unique_ptr<ModuleOutputPin> pin_;
    // Guards the two fields below; no other lock is taken while it is held.
    CriticalSection recordLock_;
    // The path of the last successful Load, with its terminator; null before one.
    std::unique_ptr<WCHAR[]> fileName_;
    // The media type of the last successful Load.
    CMediaType mediaType_;
};
