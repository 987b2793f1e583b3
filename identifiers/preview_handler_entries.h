// The registry entries that make Explorer's preview pane show a module with
// tralmo_preview.dll. ANSI, as the registration writes them.
#pragma once

namespace preview_handler_entries {

// Under HKEY_LOCAL_MACHINE: the list of preview handlers Explorer offers,
// one value named by the class identifier, holding the handler's name.
constexpr char kPreviewHandlersKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\PreviewHandlers";
constexpr char kHandlerName[] = "Tralmo Module Preview Handler";

// Under HKEY_CLASSES_ROOT, on each extension's key: the shell extension
// entry for IPreviewHandler, its default value the handler's class.
constexpr char kPreviewHandlerShellExKey[] = "ShellEx\\{8895b1c6-b41f-4c1c-a562-0d564250836f}";

// On the class's own key: the surrogate that hosts it, Windows' preview
// host (prevhost.exe) of the handler's architecture. A 32-bit handler on
// 64-bit Windows needs the 32-bit host's AppID.
constexpr char kAppIdValue[] = "AppID";
constexpr char kNativePreviewHostAppId[] = "{6d2b5079-2f0b-48dd-ab7f-97cec514d30b}";
constexpr char kWow64PreviewHostAppId[] = "{534a1e02-d58f-44f0-b58b-36cbed287c7c}";

// Under HKEY_LOCAL_MACHINE, in each registry view: what registration wrote,
// as the property handler keeps its record (see owned_registry_entries.h).
constexpr char kRegistrationRecordKey[] = "SOFTWARE\\Corvane\\Tralmo\\Registration\\tralmo_preview";

} // namespace preview_handler_entries
