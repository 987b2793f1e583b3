// Where Media Foundation looks for byte-stream handlers: one subkey per file
// name extension or MIME type, each value named by a handler's class
// identifier string. ANSI, as the registration writes them.
#pragma once

// Under HKEY_LOCAL_MACHINE.
constexpr char kByteStreamHandlersKey[] = "SOFTWARE\\Microsoft\\Windows Media Foundation\\ByteStreamHandlers";

// The data of our values: the handler's description.
constexpr char kByteStreamHandlerDescription[] = "Tralmo Module Byte Stream Handler";

// The MIME types the handler is registered for besides the filter's own
// (registry_entries::kContentType, "audio/mod"): those the freedesktop shared
// MIME database gives the four formats, which other programs and servers
// name them by.
constexpr const char* kByteStreamHandlerMimeTypes[] = {"audio/x-it", "audio/x-xm", "audio/x-s3m",
                                                       "audio/x-mod"};
