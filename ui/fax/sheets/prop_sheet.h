// The objects that register the plug-in's property pages with the spooler's
// common property sheet UI. A sheet (document or device) owns page objects;
// both derive from CPropSheet, and each page object owns the dialog shown in
// its page. The sheet keeps the activation context its pages run in.
#pragma once

#include <vector>

#include "cfg_file.h"
#include "platform/printer_interface.h"
#include "platform/property_sheets.h"

class CUIApp;

// Modes of InitAndDisplay.
inline constexpr int kDocumentSheetMode = 0;
inline constexpr int kDeviceSheetMode = 1;

class CPropSheet {
public:
    // One page entry; template id 0 marks an empty entry.
    struct dialogpage {
        WORD titleId = 0;
        WORD templateId = 0;
        WCHAR title[256] = {};
        DLGPROC dialogProc = nullptr;
    };

    explicit CPropSheet(CUIApp* app) : app_(app) {}
    virtual ~CPropSheet();
    CPropSheet(const CPropSheet&) = delete;
    CPropSheet& operator=(const CPropSheet&) = delete;

    virtual BOOL SavePages() { return TRUE; }
    // Builds the dialog of the page whose frame window `page` the common UI
    // made from `descriptor`.
    virtual BOOL CreatePageDialog(HWND page, const PROPSHEETPAGEW* descriptor);
    virtual void AddPages() {}

    // 1 when every page was added, 0 when the common UI refused one, -1 when
    // the header the mode needs is missing.
    LONG InitAndDisplay(PROPSHEETUI_INFO* info, DOCUMENTPROPERTYHEADER* documentHeader,
                        DEVICEPROPERTYHEADER* deviceHeader, int mode);
    BOOL DoDisplay(PROPSHEETUI_INFO* info);
    // Fills the process-wide help map from the configuration file, once.
    void LoadHelpIdMap();
    // Opens the help topic of control `ctrlId` (the first record's topic
    // when it has none) in the language's help file.
    void ShowHelp(HWND window, int ctrlId);

    const std::vector<dialogpage>& Pages() const { return pages_; }
    HANDLE ActivationContext() const { return actCtx_; }

protected:
    CUIApp* app_;
    std::vector<dialogpage> pages_;

private:
    HANDLE actCtx_ = nullptr;
};

// The activation context of a module's manifest (resource 2), or
// INVALID_HANDLE_VALUE when none can be made.
HANDLE GetActivationContext(HMODULE module);

// Empties the process-wide help map ({control id, help topic} in file
// order), which lives as long as the plug-in is loaded.
void ClearHelpIdsMap();
