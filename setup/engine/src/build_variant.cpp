#include "setup_engine/build_variant.h"

#include "engine_state.h"
#include "text_replace.h"

void SetSetupBuild(SetupBuild build) { EngineState().build = build; }

SetupBuild CurrentSetupBuild() { return EngineState().build; }

std::u16string_view SystembitValue() { return CurrentSetupBuild() == SetupBuild::Setup ? u"x32" : u"x64"; }

std::u16string_view ProcessorSegment() { return CurrentSetupBuild() == SetupBuild::Setup ? u"/x32" : u"/x64"; }

std::u16string_view InstallEnvironment() {
    return CurrentSetupBuild() == SetupBuild::Setup ? u"Windows NT x86" : u"Windows x64";
}

std::u16string_view DriverKeyPath() {
    return CurrentSetupBuild() == SetupBuild::Setup
               ? u"SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows NT x86\\Drivers\\Version-3"
               : u"SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64\\Drivers\\Version-3";
}

std::u16string_view BitmapLibraryName() { return CurrentSetupBuild() == SetupBuild::Setup ? u"\\Bmprcx32.dll" : u"\\Bmprcx64.dll"; }

bool IsUninstallOnlyBuild() { return CurrentSetupBuild() == SetupBuild::Uninstaller; }

void ReplaceSystembit(std::u16string& text) { ReplaceAll(text, u"%Systembit%", SystembitValue()); }
