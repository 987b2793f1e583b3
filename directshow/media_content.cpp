// IAMMediaContent of the source filter: the module's title and its song
// message, converted from the ANSI code page. Nothing else is served, and
// the entries that are not served leave their arguments alone.
#include "module_source_filter.h"
#include "module_texts.h"

#include <vfwmsgs.h>

namespace {

// A text the module lacks, or any text before a load, is VFW_E_NOT_FOUND to
// IAMMediaContent's callers.
HRESULT MediaContentResult(HRESULT found)
{
    return found == PlaybackState::kNoSuchText ? VFW_E_NOT_FOUND : found;
}

} // namespace

HRESULT STDMETHODCALLTYPE ModuleSourceFilter::GetTypeInfoCount(UINT* /*pctinfo*/)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE ModuleSourceFilter::GetTypeInfo(UINT /*iTInfo*/, LCID /*lcid*/,
                                                          ITypeInfo** /*ppTInfo*/)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE ModuleSourceFilter::GetIDsOfNames(REFIID /*riid*/, LPOLESTR* /*rgszNames*/,
                                                            UINT /*cNames*/, LCID /*lcid*/,
                                                            DISPID* /*rgDispId*/)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE ModuleSourceFilter::Invoke(DISPID /*dispIdMember*/, REFIID /*riid*/, LCID /*lcid*/,
                                                     WORD /*wFlags*/, DISPPARAMS* /*pDispParams*/,
                                                     VARIANT* /*pVarResult*/, EXCEPINFO* /*pExcepInfo*/,
                                                     UINT* /*puArgErr*/)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE ModuleSourceFilter::get_AuthorName(BSTR* /*pbstrAuthorName*/)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE ModuleSourceFilter::get_Title(BSTR* pbstrTitle)
{
    if (pbstrTitle == nullptr) {
        return E_POINTER;
    }
    if (!pin_) {
        return VFW_E_NOT_FOUND;
    }
    // The caller's output is written only when the text was found.
    BSTR text = nullptr;
    const HRESULT found = MediaContentResult(pin_->GetTagText(kTitleTag, &text));
    if (SUCCEEDED(found)) {
        *pbstrTitle = text;
    }
    return found;
}

HRESULT STDMETHODCALLTYPE ModuleSourceFilter::get_Rating(BSTR* /*pbstrRating*/)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE ModuleSourceFilter::get_Description(BSTR* pbstrDescription)
{
    if (pbstrDescription == nullptr) {
        return E_POINTER;
    }
    if (!pin_) {
        return VFW_E_NOT_FOUND;
    }
    BSTR text = nullptr;
    const HRESULT found = MediaContentResult(pin_->GetSongMessage(&text));
    if (SUCCEEDED(found)) {
        *pbstrDescription = text;
    }
    return found;
}

HRESULT STDMETHODCALLTYPE ModuleSourceFilter::get_Copyright(BSTR* /*pbstrCopyright*/)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE ModuleSourceFilter::get_BaseURL(BSTR* /*pbstrBaseURL*/)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE ModuleSourceFilter::get_LogoURL(BSTR* /*pbstrLogoURL*/)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE ModuleSourceFilter::get_LogoIconURL(BSTR* /*pbstrLogoURL*/)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE ModuleSourceFilter::get_WatermarkURL(BSTR* /*pbstrWatermarkURL*/)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE ModuleSourceFilter::get_MoreInfoURL(BSTR* /*pbstrMoreInfoURL*/)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE ModuleSourceFilter::get_MoreInfoBannerImage(BSTR* /*pbstrMoreInfoBannerImage*/)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE ModuleSourceFilter::get_MoreInfoBannerURL(BSTR* /*pbstrMoreInfoBannerURL*/)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE ModuleSourceFilter::get_MoreInfoText(BSTR* /*pbstrMoreInfoText*/)
{
    return E_NOTIMPL;
}
