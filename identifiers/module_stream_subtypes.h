// DirectShow's lookup by content: a file whose extension has no entry is
// matched against the byte patterns under
// HKEY_CLASSES_ROOT\Media Type\{MEDIATYPE_Stream}\{subtype}, and the first
// subtype whose pattern matches names the source filter. Each module format
// has a subtype of its own, under which registration files its signatures.
#pragma once

#include <windows.h>

// Under HKEY_CLASSES_ROOT: MEDIATYPE_Stream's key, which other products share.
constexpr char kStreamMediaTypeKey[] = "Media Type\\{E436EB83-524F-11CE-9F53-0020AF0BA770}";

// {149A4A37-664B-499F-B008-0A79FC2283E2}: an Impulse Tracker module file.
inline constexpr GUID MEDIASUBTYPE_ItModule = {
    0x149a4a37, 0x664b, 0x499f, {0xb0, 0x08, 0x0a, 0x79, 0xfc, 0x22, 0x83, 0xe2}};
// {5BE495AF-DB2A-43FE-98B0-F18C28861396}: a FastTracker 2 module file.
inline constexpr GUID MEDIASUBTYPE_XmModule = {
    0x5be495af, 0xdb2a, 0x43fe, {0x98, 0xb0, 0xf1, 0x8c, 0x28, 0x86, 0x13, 0x96}};
// {D1391F99-F468-4FC4-B55A-953B5999A375}: a Scream Tracker 3 module file.
inline constexpr GUID MEDIASUBTYPE_S3mModule = {
    0xd1391f99, 0xf468, 0x4fc4, {0xb5, 0x5a, 0x95, 0x3b, 0x59, 0x99, 0xa3, 0x75}};
// {12B0B76B-DDD3-4D07-86CF-B51F749346BA}: a ProTracker-style module file with
// 31 samples (15-sample modules carry no signature).
inline constexpr GUID MEDIASUBTYPE_ModModule = {
    0x12b0b76b, 0xddd3, 0x4d07, {0x86, 0xcf, 0xb5, 0x1f, 0x74, 0x93, 0x46, 0xba}};

// The four, in the order of the module extensions.
inline constexpr const GUID* kModuleStreamSubtypes[] = {&MEDIASUBTYPE_ItModule, &MEDIASUBTYPE_XmModule,
                                                        &MEDIASUBTYPE_S3mModule, &MEDIASUBTYPE_ModModule};
