// The per-printer UI context every user-interface call of the plug-in works
// on: a working copy of the device mode, the printer, its driver name, the
// private-field table and the two resource libraries.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "devmode/devmode_layout.h"
#include "model/private_field_table.h"
#include "platform/printer_interface.h"

inline constexpr std::size_t kDriverNameChars = 260;

struct UI_CONTEXT {
    HANDLE hComPropSheet = nullptr;
    DOCUMENTPROPERTYHEADER* documentHeader = nullptr;
    // Public part followed by the private part: one 5,064-byte device mode.
    std::array<BYTE, devmode::kDevmodeSize> devmode{};
    PFNCOMPROPSHEET pfnComPropSheet = nullptr;
    // The two part pointers and the context's copy of the private-field table.
    SettingsAccess settings{};
    HANDLE printer = nullptr; // never closed by the context
    DWORD snapshotPage = 0;   // 0 none, 1 Basic, 2 Paper, 3 Layout, 4 Watermark
    WCHAR driverName[kDriverNameChars] = {};
    DWORD changed = 0;
    DWORD deviceSheet = 0;
    DWORD network = 0;
    DWORD noPermission = 0;
    HMODULE languageLibrary = nullptr;
    HMODULE bitmapLibrary = nullptr; // the language library's handle when right-to-left
    // Set while the commit hands its result to the sheet, whose host answers
    // with the sheet's own result reason: that nested commit hands nothing on.
    bool settingResult = false;
    // Set when a commit could not copy the settings to the caller's output:
    // the sheet's result is then never OK.
    bool copyOutFailed = false;
    // The titles of the sheet's pages, kept while its pages live.
    std::array<std::u16string, 4> pageTitles;
    bool holdsActCtx = false;
    // Set once the sheet has told the user the settings file is damaged: its
    // pages all ask, and one opening tells it once.
    mutable bool settingsDamageTold = false;
};

// Aims the context's part pointers at its own working device mode.
void AimDevmodeParts(UI_CONTEXT& context);

// The context of a printer with its input device mode (or none); null on failure.
UI_CONTEXT* CreateUiContext(HANDLE printer, const DEVMODEW* input);
// Releases the context's libraries and the context.
void FreeUiContext(UI_CONTEXT* context);

struct UiContextDeleter {
    void operator()(UI_CONTEXT* context) const { FreeUiContext(context); }
};
using UiContextPtr = std::unique_ptr<UI_CONTEXT, UiContextDeleter>;

// The process-wide defaults copy: the last created context with the driver's
// default device mode, before anything was merged. False until a context was made.
bool CopyUiContextDefaults(UI_CONTEXT& out);
