#include "check_bytes_registration.h"

#include "guid_string.h"
#include "module_signatures.h"
#include "module_source_filter_clsid.h"
#include "module_stream_subtypes.h"
#include "registry_entries.h"
#include "registry_key.h"

#include <cstdio>
#include <cstring>

namespace {

// `bytes` at `offsetBytes` from the start of the file.
struct Signature {
    DWORD offsetBytes;
    const char* bytes;
};

// "offset,length,,value" with the value in hexadecimal and no mask (all bits
// compared), as DirectShow reads check bytes. The longest, XM's, has 40 characters.
using PatternText = char[64];

void FormatPattern(const Signature& signature, PatternText& text)
{
    const std::size_t length = std::strlen(signature.bytes);
    int written =
        std::snprintf(text, sizeof(text), "%lu,%u,,", static_cast<unsigned long>(signature.offsetBytes),
                      static_cast<unsigned>(length));
    for (std::size_t i = 0; i < length; ++i) {
        written += std::snprintf(text + written, sizeof(text) - written, "%02X",
                                 static_cast<unsigned char>(signature.bytes[i]));
    }
}

// "Media Type\{MEDIATYPE_Stream}\{subtype}".
using SubtypeKeyPath = char[sizeof(kStreamMediaTypeKey) + 1 + GuidStringCharacters];

void FormatSubtypeKeyPath(REFGUID subtype, SubtypeKeyPath& path)
{
    std::snprintf(path, sizeof(path), "%s\\%s", kStreamMediaTypeKey, FormatGuid(subtype).data());
}

LONG SetStringValue(HKEY key, const char* name, const char* text)
{
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                          static_cast<DWORD>(std::strlen(text) + 1));
}

// Writes the subtype's key with the filter as its source and the patterns
// "0", "1", ... Wine's graph reads a subtype's patterns into a buffer the size
// of the pattern it read before, so that a longer one, and every one after it,
// would go unread: the patterns of one subtype are all of one length.
class SubtypeWriter {
public:
    explicit SubtypeWriter(REFGUID subtype) : subtype_(subtype) {}

    bool Open()
    {
        SubtypeKeyPath path;
        FormatSubtypeKeyPath(subtype_, path);
        if (RegCreateKeyExA(HKEY_CLASSES_ROOT, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                            key_.Receive(), nullptr) != ERROR_SUCCESS) {
            return false;
        }
        return SetStringValue(key_.Get(), registry_entries::kSourceFilterValue,
                              FormatGuid(CLSID_ModuleSourceFilter).data()) == ERROR_SUCCESS;
    }

    bool Add(const Signature& signature)
    {
        PatternText pattern;
        FormatPattern(signature, pattern);
        char name[16];
        std::snprintf(name, sizeof(name), "%u", patterns_);
        ++patterns_;
        return SetStringValue(key_.Get(), name, pattern) == ERROR_SUCCESS;
    }

    bool Close() { return key_.Close() == ERROR_SUCCESS; }

private:
    const GUID& subtype_;
    RegistryKey key_;
    unsigned patterns_ = 0;
};

bool RegisterSingleSignature(REFGUID subtype, const Signature& signature)
{
    SubtypeWriter writer(subtype);
    return writer.Open() && writer.Add(signature) && writer.Close();
}

bool RegisterModTags()
{
    SubtypeWriter writer(MEDIASUBTYPE_ModModule);
    return writer.Open() && module_signatures::ForEachModTag([&writer](const char* tag) {
               return writer.Add({module_signatures::kModTagOffsetBytes, tag});
           }) &&
           writer.Close();
}

} // namespace

HRESULT RegisterModuleCheckBytes()
{
    namespace sig = module_signatures;
    const bool written = RegisterSingleSignature(MEDIASUBTYPE_ItModule, {0, sig::kIt}) &&
                         RegisterSingleSignature(MEDIASUBTYPE_XmModule, {0, sig::kXm}) &&
                         RegisterSingleSignature(MEDIASUBTYPE_S3mModule, {sig::kS3mOffsetBytes, sig::kS3m}) &&
                         RegisterModTags();
    return written ? S_OK : E_FAIL;
}

void UnregisterModuleCheckBytes()
{
    // Failures are ignored on purpose: a key already gone is what we want.
    RegistryKey stream;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, kStreamMediaTypeKey, 0, DELETE, stream.Receive()) != ERROR_SUCCESS) {
        return;
    }
    for (const GUID* subtype : kModuleStreamSubtypes) {
        RegDeleteKeyA(stream.Get(), FormatGuid(*subtype).data());
    }
}
