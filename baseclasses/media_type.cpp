/*
 * Manages the two resources an AM_MEDIA_TYPE can hold, a task-allocator format block and a counted
 * pUnk. CopyMediaType and FreeMediaType do the work for plain records, and the constructors,
 * assignments and destructor of CMediaType are built on them. The format methods allocate a new
 * block before they release the old one, so a failed allocation leaves the object as it was. They
 * also change pbFormat and cbFormat together, since comparing and copying read cbFormat bytes from
 * the block.
 */
#include "media_type.h"

#include <objbase.h>

#include <cstring>

void FreeMediaType(AM_MEDIA_TYPE& type)
{
    if (type.pbFormat != nullptr) {
        CoTaskMemFree(type.pbFormat);
        // Cleared along with the length and pUnk, so freeing the same record a second time does
        // nothing.
        type.pbFormat = nullptr;
    }
    type.cbFormat = 0;
    if (type.pUnk != nullptr) {
        type.pUnk->Release();
        type.pUnk = nullptr;
    }
}

void DeleteMediaType(AM_MEDIA_TYPE* type)
{
    if (type == nullptr) {
        return;
    }
    FreeMediaType(*type);
    CoTaskMemFree(type);
}

HRESULT CopyMediaType(AM_MEDIA_TYPE* target, const AM_MEDIA_TYPE* source)
{
    *target = *source;
    // The assignment above copied the source's pointer. It is dropped before anything can fail, or
    // both records would own one block and free it twice.
    target->pbFormat = nullptr;
    target->cbFormat = 0;
    if (target->pUnk != nullptr) {
        target->pUnk->AddRef();
    }
    // A length without a block is treated as no format at all.
    if (source->cbFormat == 0 || source->pbFormat == nullptr) {
        return S_OK;
    }
    auto* format = static_cast<BYTE*>(CoTaskMemAlloc(source->cbFormat));
    if (format == nullptr) {
        return E_OUTOFMEMORY;
    }
    std::memcpy(format, source->pbFormat, source->cbFormat);
    target->pbFormat = format;
    target->cbFormat = source->cbFormat;
    return S_OK;
}

AM_MEDIA_TYPE* CreateMediaType(const AM_MEDIA_TYPE* source)
{
    auto* type = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
    if (type == nullptr) {
        return nullptr;
    }
    if (FAILED(CopyMediaType(type, source))) {
        // The failed copy is still a valid record and may hold a pUnk reference, so it needs the
        // full release and not just CoTaskMemFree.
        DeleteMediaType(type);
        return nullptr;
    }
    return type;
}

CMediaType::CMediaType() : AM_MEDIA_TYPE()
{
    bFixedSizeSamples = TRUE;
    lSampleSize = 1;
}

CMediaType::CMediaType(const GUID* majorType) : CMediaType()
{
    majortype = *majorType;
}

CMediaType::CMediaType(const AM_MEDIA_TYPE& type, HRESULT* result) : AM_MEDIA_TYPE()
{
    // The plain copy overwrites every field without releasing anything, which is right here
    // because the base was just zeroed.
    const HRESULT hr = CopyMediaType(this, &type);
    if (result != nullptr) {
        *result = hr;
    }
}

CMediaType::CMediaType(const CMediaType& type) : AM_MEDIA_TYPE()
{
    // Without memory for the format block the copy has none.
    CopyMediaType(this, &type);
}

CMediaType& CMediaType::operator=(const AM_MEDIA_TYPE& type)
{
    // Without memory for the format block the copy has none.
    Set(type);
    return *this;
}

CMediaType& CMediaType::operator=(const CMediaType& type)
{
    // The cast selects the AM_MEDIA_TYPE overload; without it this operator would call itself
    // without end.
    return operator=(static_cast<const AM_MEDIA_TYPE&>(type));
}

CMediaType::~CMediaType()
{
    FreeMediaType(*this);
}

HRESULT CMediaType::Set(const AM_MEDIA_TYPE& type)
{
    // Self-assignment stops here, because going on could lose the format block if the copy ran out
    // of memory.
    if (&type == this) {
        return S_OK;
    }
    // Copy first: `type` may hold the only other reference to our pUnk.
    AM_MEDIA_TYPE copy;
    const HRESULT hr = CopyMediaType(&copy, &type);
    FreeMediaType(*this);
    // Hands the copied block and reference over to this object. The cast makes it a plain
    // member-by-member assignment; CMediaType's own operator would come back into Set. `copy` has
    // no destructor that releases them, so they keep a single owner.
    static_cast<AM_MEDIA_TYPE&>(*this) = copy;
    return hr;
}

bool CMediaType::operator==(const CMediaType& other) const
{
    if (!IsEqualGUID(majortype, other.majortype) || !IsEqualGUID(subtype, other.subtype) ||
        !IsEqualGUID(formattype, other.formattype) || cbFormat != other.cbFormat) {
        return false;
    }
    // The lengths are already known to be equal, so both are 0 here and the pointers don't matter.
    if (cbFormat == 0) {
        return true;
    }
    if (pbFormat == nullptr || other.pbFormat == nullptr) {
        return false;
    }
    return std::memcmp(pbFormat, other.pbFormat, cbFormat) == 0;
}

bool CMediaType::IsValid() const
{
    return !IsEqualGUID(majortype, GUID_NULL);
}

ULONG CMediaType::GetSampleSize() const
{
    // SetVariableSize leaves lSampleSize at its old value, so the flag decides: after
    // SetSampleSize(4096) and SetVariableSize() this returns 0.
    return IsFixedSize() ? lSampleSize : 0;
}

void CMediaType::SetSampleSize(ULONG sizeBytes)
{
    if (sizeBytes == 0) {
        SetVariableSize();
        return;
    }
    bFixedSizeSamples = TRUE;
    lSampleSize = sizeBytes;
}

void CMediaType::SetVariableSize()
{
    bFixedSizeSamples = FALSE;
}

bool CMediaType::SetFormat(const BYTE* format, ULONG lengthBytes)
{
    if (lengthBytes == 0) {
        ResetFormatBuffer();
        return true;
    }
    auto* block = static_cast<BYTE*>(CoTaskMemAlloc(lengthBytes));
    if (block == nullptr) {
        return false;
    }
    // Copied before the old block is released, so `format` may point into this object's own block.
    std::memcpy(block, format, lengthBytes);
    ResetFormatBuffer();
    pbFormat = block;
    cbFormat = lengthBytes;
    return true;
}

BYTE* CMediaType::AllocFormatBuffer(ULONG lengthBytes)
{
    if (lengthBytes == 0) {
        ResetFormatBuffer();
        return nullptr;
    }
    if (pbFormat != nullptr && cbFormat == lengthBytes) {
        return pbFormat;
    }
    auto* block = static_cast<BYTE*>(CoTaskMemAlloc(lengthBytes));
    if (block == nullptr) {
        return nullptr;
    }
    ResetFormatBuffer();
    pbFormat = block;
    cbFormat = lengthBytes;
    return pbFormat;
}

BYTE* CMediaType::ReallocFormatBuffer(ULONG lengthBytes)
{
    if (lengthBytes == 0) {
        ResetFormatBuffer();
        return nullptr;
    }
    auto* block = static_cast<BYTE*>(CoTaskMemAlloc(lengthBytes));
    if (block == nullptr) {
        return nullptr;
    }
    if (pbFormat != nullptr) {
        // Copies the shorter of the two lengths: growing from 40 to 48 bytes keeps 40 and leaves
        // the last 8 undefined, shrinking from 48 to 40 keeps the first 40.
        std::memcpy(block, pbFormat, cbFormat < lengthBytes ? cbFormat : lengthBytes);
    }
    ResetFormatBuffer();
    pbFormat = block;
    cbFormat = lengthBytes;
    return pbFormat;
}

void CMediaType::ResetFormatBuffer()
{
    if (pbFormat != nullptr) {
        CoTaskMemFree(pbFormat);
    }
    pbFormat = nullptr;
    cbFormat = 0;
}

void CMediaType::InitMediaType()
{
    // Has to come before the fields are zeroed, or the block and the reference would be leaked.
    FreeMediaType(*this);
    static_cast<AM_MEDIA_TYPE&>(*this) = AM_MEDIA_TYPE();
    bFixedSizeSamples = TRUE;
    lSampleSize = 1;
}

bool CMediaType::IsPartiallySpecified() const
{
    // An open subtype alone doesn't count as partial here, although MatchesPartial treats it as a
    // wildcard.
    return IsEqualGUID(majortype, GUID_NULL) || IsEqualGUID(formattype, GUID_NULL);
}

bool CMediaType::MatchesPartial(const CMediaType* partial) const
{
    if (!IsEqualGUID(partial->majortype, GUID_NULL) && !IsEqualGUID(majortype, partial->majortype)) {
        return false;
    }
    if (!IsEqualGUID(partial->subtype, GUID_NULL) && !IsEqualGUID(subtype, partial->subtype)) {
        return false;
    }
    // With the format type left open, the format block of `partial` is ignored too. A `partial`
    // that sets only the major type therefore matches every type with that major type, whatever
    // its subtype and format.
    if (IsEqualGUID(partial->formattype, GUID_NULL)) {
        return true;
    }
    if (!IsEqualGUID(formattype, partial->formattype) || cbFormat != partial->cbFormat) {
        return false;
    }
    if (cbFormat == 0) {
        return true;
    }
    return pbFormat != nullptr && partial->pbFormat != nullptr &&
           std::memcmp(pbFormat, partial->pbFormat, cbFormat) == 0;
}
