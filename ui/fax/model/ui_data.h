// The per-printer data of one plug-in call or property sheet: the printer,
// its fax device mode, its printer features and its fax language library.
#pragma once

#include <memory>
#include <string>

#include "fax_devmode.h"
#include "platform/printer_interface.h"
#include "printer_features.h"

class CUIApp;

class CUIData {
public:
    explicit CUIData(CUIApp* owner = nullptr) : owner_(owner) {}
    ~CUIData() { Release(); }
    CUIData(const CUIData&) = delete;
    CUIData& operator=(const CUIData&) = delete;

    // Binds the data to a printer; rebuilt only when the printer's name
    // differs from the one bound (a new handle of the same printer keeps
    // the device mode and features).
    void Init(HANDLE printer);
    std::u16string GetDriverName() const;
    std::u16string GetPrinterName() const { return printerName_; }
    // The fax language library, loaded on first use; the plug-in's own module
    // while none loads; null for data never bound to a printer.
    HMODULE GetResourceModule();
    // Data bound to a printer has a cell for its language library.
    bool HasResourceCell() const { return resourceCell_ != nullptr; }
    // Builds the features once, merges a recorded document header's device
    // mode, then syncs the current entries from the device mode.
    BOOL UpdatePrinterFeatures();

    HANDLE GetPrinter() const { return printer_; }
    CUIApp* GetOwner() const { return owner_; }
    CDevmode* GetDevmode() const { return devmode_.get(); }
    CPrinterFeatures* GetPrinterFeatures() const { return features_.get(); }

    // Set by the property sheets while they are being set up.
    HANDLE hComPropSheet = nullptr;
    PFNCOMPROPSHEET pfnComPropSheet = nullptr;
    DOCUMENTPROPERTYHEADER* documentHeader = nullptr;
    DEVICEPROPERTYHEADER* deviceHeader = nullptr;

private:
    void Release();

    HANDLE printer_ = nullptr;
    std::u16string printerName_;
    CUIApp* owner_;
    std::unique_ptr<HMODULE> resourceCell_;
    std::unique_ptr<CDevmode> devmode_;
    std::unique_ptr<CPrinterFeatures> features_;
};
