// What the installer's command line asks for, where the uninstaller may run
// from, and the command line that restarts it in another language.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/win_types.h"

enum class SetupMode { Install, Uninstall };

constexpr std::size_t kLanguageArgChars = 200; // 199 characters and the terminator

struct SetupCommandLine {
    SetupMode mode = SetupMode::Install;
    std::u16string language; // empty: none given
    bool waitBeforeStart = false;
};

// Evaluates the arguments as split by CommandLineToArgvW (argument 0 is
// the program). A language name is taken only when it fits the buffer and
// holds no quote or blank: it goes on into command lines and the registry.
SetupCommandLine ParseSetupCommandLine(const std::vector<std::u16string>& args);
bool IsAcceptableLanguageArg(std::u16string_view name);

// True when the program file lies three folder levels below the system
// directory (compared without case).
bool IsInUninstallerLocation(std::u16string_view programPath, std::u16string_view systemDirectory);

// "\"<program>\" -install -Languange <language> ".
std::u16string BuildRestartCommandLine(std::u16string_view programPath, std::u16string_view language);
