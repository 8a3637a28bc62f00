// Questions about the running system, the configuration and the machine
// that the wizard and the install and uninstall workers share.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/win_types.h"

constexpr std::size_t kLanguageNameChars = 128;
constexpr std::size_t kModelFieldChars = 256;

// One model of the configuration's model list, as the wizard keeps it.
struct ModelEntry {
    WCHAR type[kModelFieldChars]; // "1" USB only, "2" USB and wired, "4" USB and wireless
    WCHAR name[kModelFieldChars];
};

// The installer's language name for a user-interface language identifier.
std::u16string_view LanguageNameOf(LANGID language);
// The name for the user's interface language, cut to 127 characters.
void GetUILanguageName(WCHAR* out, std::size_t chars = kLanguageNameChars);

// 1 when the process token is a member of the built-in Administrators group.
int IsUserAdmin();
// 1 on a 64-bit processor (AMD64 or IA-64).
int IsNativeX64();
// 0 with the "Language" value of the first model key of the package that
// exists (the output unchanged when that key has none); 3 when none exists.
int ReadInstalledLanguage(WCHAR* out, std::size_t chars = kLanguageNameChars);
// 0 with the system code (7 to 20, 0 for any other system); 2 with code 0
// when the version cannot be read.
int GetOsVersionCode(DWORD& code);
// 1 when an entry of exactly that model name has type exactly "1" (entries
// of one name are looked at in order until one has).
int IsUsbOnlyModel(std::u16string_view model, const std::vector<ModelEntry>& models);
// 1 when the whole text is an IPv6 address in one of the accepted forms.
int IsIPv6Address(const WCHAR* text);
// 1 when the printer driver package's INF lies beside the installer.
int IsPrinterInfPresent();
// 1 when the model's scanner INF lies beside the installer or none is configured.
int IsScannerInfPresent(std::u16string_view model);
// 1 when a local queue uses a driver named like one of the package's models.
int IsModelDriverInstalled();
// 0 after writing the package version for the update tool; 3 (or the
// registry's error) on failure, 3 without touching anything when no version
// is configured.
LONG WriteUpdateToolVersion(std::u16string_view model);
