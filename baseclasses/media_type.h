// CMediaType: an AM_MEDIA_TYPE that owns its format block (task allocator)
// and its pUnk reference, and copies both deeply. The free functions do the
// same for plain AM_MEDIA_TYPE records handed across COM.
#pragma once

#include <windows.h>
#include <strmif.h>
#include <uuids.h>

// Releases the format block and pUnk of `type` and leaves both empty.
void FreeMediaType(AM_MEDIA_TYPE& type);
// FreeMediaType, then frees the record itself (task allocator). Null is fine.
void DeleteMediaType(AM_MEDIA_TYPE* type);
// Deep copy into an uninitialised `target`: the format block is duplicated,
// pUnk add-ref'd. E_OUTOFMEMORY leaves `target` a valid copy without format.
HRESULT CopyMediaType(AM_MEDIA_TYPE* target, const AM_MEDIA_TYPE* source);
// A deep copy in a record of the task allocator (freed with DeleteMediaType),
// or null when memory runs out.
AM_MEDIA_TYPE* CreateMediaType(const AM_MEDIA_TYPE* source);

class CMediaType : public AM_MEDIA_TYPE {
public:
    // All zero except fixed-size samples (true) and sample size 1.
    CMediaType();
    explicit CMediaType(const GUID* majorType);
    // Deep copies. When the format block cannot be allocated the copy has no
    // format; the HRESULT form reports that as E_OUTOFMEMORY.
    CMediaType(const AM_MEDIA_TYPE& type, HRESULT* result = nullptr);
    CMediaType(const CMediaType& type);
    CMediaType& operator=(const AM_MEDIA_TYPE& type);
    CMediaType& operator=(const CMediaType& type);
    ~CMediaType();

    // Deep copy that reports a format block that could not be allocated.
    HRESULT Set(const AM_MEDIA_TYPE& type);

    // Equal when major type, subtype, format type, format length and format
    // bytes are; sample size, flags and pUnk are not compared.
    bool operator==(const CMediaType& other) const;
    bool operator!=(const CMediaType& other) const { return !(*this == other); }

    bool IsValid() const; // a major type is set
    const GUID* Type() const { return &majortype; }
    const GUID* Subtype() const { return &subtype; }
    const GUID* FormatType() const { return &formattype; }
    ULONG FormatLength() const { return cbFormat; }
    BYTE* Format() const { return pbFormat; }
    bool IsFixedSize() const { return bFixedSizeSamples != FALSE; }
    bool IsTemporalCompressed() const { return bTemporalCompression != FALSE; }
    ULONG GetSampleSize() const;

    void SetType(const GUID* majorType) { majortype = *majorType; }
    void SetSubtype(const GUID* subType) { subtype = *subType; }
    void SetFormatType(const GUID* formatType) { formattype = *formatType; }
    void SetTemporalCompression(BOOL compressed) { bTemporalCompression = compressed; }
    // A size of 0 means variable-size samples.
    void SetSampleSize(ULONG sizeBytes);
    void SetVariableSize();

    // Replaces the format block with a copy of `lengthBytes` bytes of
    // `format`; false (format unchanged) when memory runs out.
    bool SetFormat(const BYTE* format, ULONG lengthBytes);
    // Makes the format block `lengthBytes` long (contents undefined, an
    // existing block of that length is kept) and returns it; null when
    // memory runs out, and the previous block is then unchanged.
    BYTE* AllocFormatBuffer(ULONG lengthBytes);
    // As AllocFormatBuffer, keeping the leading bytes of the previous block.
    BYTE* ReallocFormatBuffer(ULONG lengthBytes);
    void ResetFormatBuffer();

    // Back to the initial state, releasing format block and pUnk.
    void InitMediaType();
    // Major type or format type is GUID_NULL: the type leaves a choice open.
    bool IsPartiallySpecified() const;
    // Every GUID that `partial` sets (not GUID_NULL) is equal here, and so is
    // the format when `partial` names a format type.
    bool MatchesPartial(const CMediaType* partial) const;
};
