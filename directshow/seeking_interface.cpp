// IMediaSeeking of the output pin: media time only, no rate, no segments.
// The pin stores nothing of its own for seeking: the stop position is always
// the module's length, and the current position is the renderer's, where the
// next block will start. Length is read without the playback lock (only a
// load writes it); the renderer's position is read under it.
#include "module_output_pin.h"

#include <uuids.h>

namespace {

constexpr DWORD kCapabilities = AM_SEEKING_CanSeekAbsolute | AM_SEEKING_CanSeekForwards |
                                AM_SEEKING_CanSeekBackwards | AM_SEEKING_CanGetCurrentPos |
                                AM_SEEKING_CanGetStopPos | AM_SEEKING_CanGetDuration;
static_assert(kCapabilities == 0x3F, "the capabilities served");

bool IsAbsolute(DWORD flags)
{
    return (flags & AM_SEEKING_PositioningBitsMask) == AM_SEEKING_AbsolutePositioning;
}

} // namespace

HRESULT STDMETHODCALLTYPE ModuleOutputPin::GetCapabilities(DWORD* pCapabilities)
{
    if (pCapabilities == nullptr) {
        return E_POINTER;
    }
    *pCapabilities = kCapabilities;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ModuleOutputPin::CheckCapabilities(DWORD* pCapabilities)
{
    if (pCapabilities == nullptr) {
        return E_POINTER;
    }
    if ((*pCapabilities & ~kCapabilities) == 0) {
        return S_OK;
    }
    *pCapabilities &= kCapabilities;
    return *pCapabilities != 0 ? S_FALSE : E_FAIL;
}

HRESULT STDMETHODCALLTYPE ModuleOutputPin::IsFormatSupported(const GUID* pFormat)
{
    if (pFormat == nullptr) {
        return E_POINTER;
    }
    return IsEqualGUID(*pFormat, TIME_FORMAT_MEDIA_TIME) ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE ModuleOutputPin::QueryPreferredFormat(GUID* pFormat)
{
    if (pFormat == nullptr) {
        return E_POINTER;
    }
    *pFormat = TIME_FORMAT_MEDIA_TIME;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ModuleOutputPin::GetTimeFormat(GUID* pFormat)
{
    return QueryPreferredFormat(pFormat);
}

HRESULT STDMETHODCALLTYPE ModuleOutputPin::IsUsingTimeFormat(const GUID* pFormat)
{
    return IsFormatSupported(pFormat);
}

HRESULT STDMETHODCALLTYPE ModuleOutputPin::SetTimeFormat(const GUID* pFormat)
{
    if (pFormat == nullptr) {
        return E_POINTER;
    }
    return IsEqualGUID(*pFormat, TIME_FORMAT_MEDIA_TIME) ? S_OK : E_INVALIDARG;
}

HRESULT STDMETHODCALLTYPE ModuleOutputPin::GetDuration(LONGLONG* pDuration)
{
    if (pDuration == nullptr) {
        return E_POINTER;
    }
    *pDuration = PlaybackState::ModuleToReference(playback_.LengthModule());
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ModuleOutputPin::GetStopPosition(LONGLONG* pStop)
{
    return GetDuration(pStop);
}

HRESULT STDMETHODCALLTYPE ModuleOutputPin::GetCurrentPosition(LONGLONG* pCurrent)
{
    if (pCurrent == nullptr) {
        return E_POINTER;
    }
    *pCurrent = PlaybackState::ModuleToReference(playback_.ModulePosition());
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ModuleOutputPin::ConvertTimeFormat(LONGLONG* /*pTarget*/,
                                                             const GUID* /*pTargetFormat*/,
                                                             LONGLONG /*Source*/,
                                                             const GUID* /*pSourceFormat*/)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE ModuleOutputPin::SetPositions(LONGLONG* pCurrent, DWORD dwCurrentFlags,
                                                        LONGLONG* pStop, DWORD dwStopFlags)
{
    const bool seeksCurrent = IsAbsolute(dwCurrentFlags);
    const bool setsStop = IsAbsolute(dwStopFlags);
    if (seeksCurrent) {
        if (pCurrent == nullptr) {
            return E_POINTER;
        }
        // AM_SEEKING_NoFlush and the other bits are ignored: a seek always flushes.
        SeekTo(pCurrent, (dwCurrentFlags & AM_SEEKING_ReturnTime) != 0);
    }
    if (setsStop) {
        if (pStop == nullptr) {
            return E_POINTER;
        }
        // The stop cannot move: it stays the module's length, whatever was asked.
        if ((dwStopFlags & AM_SEEKING_ReturnTime) != 0) {
            *pStop = PlaybackState::ModuleToReference(playback_.LengthModule());
        }
    }
    return seeksCurrent || setsStop ? S_OK : E_INVALIDARG;
}

HRESULT STDMETHODCALLTYPE ModuleOutputPin::GetPositions(LONGLONG* pCurrent, LONGLONG* pStop)
{
    const HRESULT hr = GetCurrentPosition(pCurrent);
    if (FAILED(hr)) {
        return hr;
    }
    return GetStopPosition(pStop);
}

HRESULT STDMETHODCALLTYPE ModuleOutputPin::GetAvailable(LONGLONG* pEarliest, LONGLONG* pLatest)
{
    if (pEarliest == nullptr) {
        return E_POINTER;
    }
    *pEarliest = 0;
    return GetDuration(pLatest);
}

HRESULT STDMETHODCALLTYPE ModuleOutputPin::SetRate(double /*dRate*/)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE ModuleOutputPin::GetRate(double* /*pdRate*/)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE ModuleOutputPin::GetPreroll(LONGLONG* pllPreroll)
{
    if (pllPreroll == nullptr) {
        return E_POINTER;
    }
    *pllPreroll = 0;
    return S_OK;
}
