// Where Media Foundation looks for byte-stream handlers: one subkey per file
// name extension or MIME type, each value named by a handler's class
// identifier string. ANSI, as the registration writes them.
#pragma once

// Under HKEY_LOCAL_MACHINE.
constexpr char kByteStreamHandlersKey[] = "SOFTWARE\\Microsoft\\Windows Media Foundation\\ByteStreamHandlers";

// The data of our values: the handler's description.
constexpr char kByteStreamHandlerDescription[] = "Tralmo Module Byte Stream Handler";
