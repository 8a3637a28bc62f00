// The three builds of the installer share the engine; what differs between
// them at run time is chosen once at start-up.
#pragma once

#include <string>
#include <string_view>

enum class SetupBuild {
    SetupX64,    // 64-bit installer and uninstaller
    Setup,       // 32-bit installer
    Uninstaller, // 64-bit, uninstall only
};

void SetSetupBuild(SetupBuild build);
SetupBuild CurrentSetupBuild();

// "x64" or "x32": what stands for "%Systembit%" in configuration values.
std::u16string_view SystembitValue();
// "/x64" or "/x32": the processor's segment of the program-file and
// driver-file configuration paths.
std::u16string_view ProcessorSegment();

// The printer-driver environment passed to the spooler: "Windows x64" or
// "Windows NT x86".
std::u16string_view InstallEnvironment();
// The driver key of that environment cleaned at uninstall.
std::u16string_view DriverKeyPath();
// The bitmap library's file name, appended to the program folder.
std::u16string_view BitmapLibraryName();
// Only the uninstall-only build ignores the mode of its command line and
// always checks its location.
bool IsUninstallOnlyBuild();

// Replaces every "%Systembit%" in `text` by the build's value.
void ReplaceSystembit(std::u16string& text);
