#include "check_bytes_registration.h"

#include "guid_string.h"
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

constexpr DWORD kModTagOffsetBytes = 1080;

// The tags at 1080 that make DUMB read a module with 31 samples, besides the
// numbered ones of ForEachModTag. Any other tag is a 15-sample module's first
// pattern bytes: those have no signature.
constexpr const char* kNamedModTags[] = {"M.K.", "M!K!", "M&K!", "N.T.", "FLT4", "FLT8",
                                         "CD81", "OCTA", "OKTA", "16CN", "32CN"};

// Every tag DUMB reads as a 31-sample module's: the named ones, "10CH" to
// "39CH", "1CHN" to "9CHN" and "TDZ1" to "TDZ9".
template <class Visit> bool ForEachModTag(Visit visit)
{
    for (const char* tag : kNamedModTags) {
        if (!visit(tag)) {
            return false;
        }
    }
    for (char tens = '1'; tens <= '3'; ++tens) {
        for (char ones = '0'; ones <= '9'; ++ones) {
            const char channels[5] = {tens, ones, 'C', 'H', '\0'};
            if (!visit(channels)) {
                return false;
            }
        }
    }
    for (char digit = '1'; digit <= '9'; ++digit) {
        const char channels[5] = {digit, 'C', 'H', 'N', '\0'};
        if (!visit(channels)) {
            return false;
        }
    }
    for (char digit = '1'; digit <= '9'; ++digit) {
        const char tdz[5] = {'T', 'D', 'Z', digit, '\0'};
        if (!visit(tdz)) {
            return false;
        }
    }
    return true;
}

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
    return writer.Open() && ForEachModTag([&writer](const char* tag) {
               return writer.Add({kModTagOffsetBytes, tag});
           }) &&
           writer.Close();
}

} // namespace

HRESULT RegisterModuleCheckBytes()
{
    const bool written = RegisterSingleSignature(MEDIASUBTYPE_ItModule, {0, "IMPM"}) &&
                         RegisterSingleSignature(MEDIASUBTYPE_XmModule, {0, "Extended Module: "}) &&
                         RegisterSingleSignature(MEDIASUBTYPE_S3mModule, {44, "SCRM"}) && RegisterModTags();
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
