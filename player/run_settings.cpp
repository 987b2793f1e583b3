#include "run_settings.h"

#include <sddl.h>

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kNameColumnCharacters = 18;
// Below HKEY_CURRENT_USER\Software, beside (not below) the vendor's key: a
// volatile key there would refuse the user's lasting settings key below it.
constexpr char kRunsKeyPath[] = "Software\\Tralmo Player Runs";
constexpr wchar_t kRunsKeyPathWide[] = L"Software\\Tralmo Player Runs";

// The steps of the settings key's path: HKEY_CURRENT_USER's children that
// lead to it.
const wchar_t* const kSettingsKeySteps[] = {L"Software", L"Corvane", L"Tralmo"};

// The registry's own name of the user's key, "\Registry\User\<SID>".
std::wstring UsersKeyName()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return L"";
    }
    std::wstring name;
    alignas(TOKEN_USER) BYTE buffer[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE] = {};
    DWORD bytes = 0;
    wchar_t* sid = nullptr;
    if (GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &bytes) &&
        ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &sid)) {
        name = std::wstring(L"\\Registry\\User\\") + sid;
        LocalFree(sid);
    }
    CloseHandle(token);
    return name;
}

// Makes `root`\`path` a volatile link to the user's own key of that path.
LONG LinkToUsersKey(HKEY root, const std::wstring& users, const std::wstring& path)
{
    RegistryKey link;
    LONG result = RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_VOLATILE | REG_OPTION_CREATE_LINK,
                                  KEY_SET_VALUE | KEY_CREATE_LINK, nullptr, link.Receive(), nullptr);
    if (result == ERROR_SUCCESS) {
        const std::wstring target = users + L"\\" + path;
        // Without its terminator, as the registry takes a link's target.
        result = RegSetValueExW(link.Get(), L"SymbolicLinkValue", 0, REG_LINK,
                                reinterpret_cast<const BYTE*>(target.data()),
                                static_cast<DWORD>(target.size() * sizeof(wchar_t)));
    }
    return result;
}

// Removes the link `root`\`path` itself, never the key it leads to.
void RemoveLink(HKEY root, const std::wstring& path)
{
    using DeleteKeyFunction = LONG(WINAPI*)(HANDLE);
    const auto deleteKey = reinterpret_cast<DeleteKeyFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtDeleteKey")));
    RegistryKey link;
    if (deleteKey != nullptr &&
        RegOpenKeyExW(root, path.c_str(), REG_OPTION_OPEN_LINK, DELETE, link.Receive()) == ERROR_SUCCESS) {
        deleteKey(link.Get()); // ignored on purpose: a volatile link goes at logoff anyway
    }
}

// The names of the user's key `path`'s children; none when it is missing.
std::vector<std::wstring> ChildrenOfUsersKey(const std::wstring& path)
{
    std::vector<std::wstring> names;
    RegistryKey key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_ENUMERATE_SUB_KEYS, key.Receive()) != ERROR_SUCCESS) {
        return names;
    }
    wchar_t name[256] = {};
    for (DWORD index = 0;; ++index) {
        DWORD length = static_cast<DWORD>(std::size(name));
        if (RegEnumKeyExW(key.Get(), index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
            break;
        }
        names.emplace_back(name, length);
    }
    return names;
}

} // namespace

RunSettings::RunSettings(const std::vector<SettingForRun>& settings)
{
    std::vector<SettingsValueToWrite> overrides;
    for (const SettingForRun& setting : settings) {
        overrides.push_back(SettingsValueToWrite{setting.valueName, setting.value});
    }
    // Volatile, both: nothing of a run outlives the user's session, even when
    // the player is killed.
    LONG result = RegCreateKeyExA(HKEY_CURRENT_USER, kRunsKeyPath, 0, nullptr, REG_OPTION_VOLATILE,
                                  KEY_CREATE_SUB_KEY | DELETE | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE, nullptr,
                                  runs_.Receive(), nullptr);
    if (result == ERROR_SUCCESS) {
        name_ = "Run " + std::to_string(GetCurrentProcessId());
        result = RegCreateKeyExA(runs_.Get(), name_.c_str(), 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS,
                                 nullptr, root_.Receive(), nullptr);
    }
    if (result == ERROR_SUCCESS) {
        result = WriteSettingsKeyCopy(root_.Get(), TakeSettingsKeySnapshot(), overrides);
    }
    // Everything else the process reads or writes below HKEY_CURRENT_USER
    // (Wine's configuration, DirectShow's device lists, ...) stays the
    // user's: each key beside the settings key's path is a link to the
    // user's own. Keys made there later are not seen.
    const std::wstring users = UsersKeyName();
    if (result == ERROR_SUCCESS) {
        // The keys on the way are the run's own, made here, never links.
        RegistryKey way;
        result = RegCreateKeyExW(root_.Get(), L"Software\\Corvane", 0, nullptr, REG_OPTION_VOLATILE, KEY_READ,
                                 nullptr, way.Receive(), nullptr);
    }
    std::wstring parent;
    for (const wchar_t* step : kSettingsKeySteps) {
        if (result != ERROR_SUCCESS) {
            break;
        }
        for (const std::wstring& child : ChildrenOfUsersKey(parent)) {
            const std::wstring path = parent.empty() ? child : parent + L"\\" + child;
            if (_wcsicmp(child.c_str(), step) == 0 || _wcsicmp(path.c_str(), kRunsKeyPathWide) == 0) {
                continue;
            }
            result = users.empty() ? ERROR_NO_SUCH_USER : LinkToUsersKey(root_.Get(), users, path);
            if (result != ERROR_SUCCESS) {
                break;
            }
            links_.push_back(path);
        }
        parent = parent.empty() ? std::wstring(step) : parent + L"\\" + step;
    }
    if (result == ERROR_SUCCESS) {
        result = RegOverridePredefKey(HKEY_CURRENT_USER, root_.Get());
        mapped_ = result == ERROR_SUCCESS;
    }
    if (result != ERROR_SUCCESS) {
        result_ = HRESULT_FROM_WIN32(static_cast<DWORD>(result));
        Remove();
    }
}

RunSettings::~RunSettings()
{
    Remove();
}

void RunSettings::Remove()
{
    if (mapped_) {
        RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        mapped_ = false;
    }
    // Key by key, never a tree: a tree's deletion would follow the link
    // into the user's own keys. Results ignored on purpose: a key that stays
    // is volatile and goes at logoff anyway, and one that still holds
    // another key is not removed.
    if (root_.IsOpen()) {
        for (const std::wstring& link : links_) {
            RemoveLink(root_.Get(), link);
        }
        for (const char* path : {"Software\\Corvane\\Tralmo", "Software\\Corvane", "Software"}) {
            RegDeleteKeyA(root_.Get(), path);
        }
    }
    root_.Close();
    if (runs_.IsOpen() && !name_.empty()) {
        RegDeleteKeyA(runs_.Get(), name_.c_str());
    }
    runs_.Close();
    RegDeleteKeyA(HKEY_CURRENT_USER, kRunsKeyPath);
}

FilterSettings SettingsInForce()
{
    FilterSettings settings = ReadSettings(FilterSettings()).values;
    BoundSettings(settings);
    return settings;
}

std::wstring SettingsText(const FilterSettings& settings)
{
    std::wstring text;
    for (const SettingsValue& value : kSettingsValues) {
        std::wstring name(value.name, value.name + std::char_traits<char>::length(value.name));
        name.resize(std::max<std::size_t>(name.size(), kNameColumnCharacters), L' ');
        text += L"  " + name + L" " + std::to_wstring(settings.*value.field) + L"\n";
    }
    return text;
}
