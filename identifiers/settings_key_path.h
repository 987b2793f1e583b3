// Where the filter's nine settings live: under HKEY_CURRENT_USER, one REG_DWORD
// value each.
#pragma once

constexpr char kSettingsKeyPath[] = "Software\\Corvane\\Tralmo";
