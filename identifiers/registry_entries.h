// The registry entries that tie the module file extensions to the filter: one
// definition, used by registration, by our player's source lookup and by the
// tests. All texts are ANSI, as the registration writes them.
#pragma once

namespace registry_entries {

// Under HKEY_CLASSES_ROOT: DirectShow's source filter lookup by extension; each
// extension's subkey holds "Source Filter", the filter's class identifier.
constexpr char kMediaTypeExtensionsKey[] = "Media Type\\Extensions";
constexpr char kSourceFilterValue[] = "Source Filter";

// Under HKEY_LOCAL_MACHINE: Windows Media Player's per-extension entries.
constexpr char kPlayerExtensionsKey[] = "Software\\Microsoft\\Multimedia\\WMPlayer\\Extensions";
constexpr char kPermissionsValue[] = "Permissions";
constexpr unsigned long kPermissions = 15;
constexpr char kRuntimeValue[] = "Runtime";
constexpr unsigned long kRuntime = 7;

// Under HKEY_LOCAL_MACHINE: the media player's description and file pattern
// lists. Registration only adds to them when they exist.
constexpr char kPlayerDescriptionsKey[] =
    "Software\\Microsoft\\MediaPlayer\\Player\\Extensions\\MUIDescriptions";
constexpr char kPlayerTypesKey[] = "Software\\Microsoft\\MediaPlayer\\Player\\Extensions\\Types";
constexpr char kPlayerListValue[] = "Tralmo";
constexpr char kPlayerDescription[] = "Tracker module (mod)";
constexpr char kPlayerFilePatterns[] = "*.it;*.xm;*.s3m;*.mod";

// Under HKEY_CLASSES_ROOT: the file type of each extension (its own key, e.g.
// ".it"), written only when missing.
constexpr char kFileTypeName[] = "modfile";
constexpr char kContentTypeValue[] = "Content Type";
constexpr char kContentType[] = "audio/mod";

// Under HKEY_CLASSES_ROOT: the MIME database entry, written only when missing.
constexpr char kMimeEntryKey[] = "MIME\\Database\\Content Type\\audio/mod";
constexpr char kMimeExtensionValue[] = "Extension";
constexpr char kMimeExtension[] = ".mod";
constexpr char kMimeClsidValue[] = "CLSID";
// The Windows Media Player control's class.
constexpr char kMediaPlayerControlClsid[] = "{22D6F312-B0F6-11D0-94AB-0080C74C7E95}";

} // namespace registry_entries
