/*
 * Binds one printer's data to a handle and owns what is built for it. Init rebuilds the device
 * mode, and the printer features around a raw pointer to it, whenever the printer name changes.
 * UpdatePrinterFeatures then fills the features. The language library is loaded on demand into a
 * cell that Release frees.
 */
#include "ui_data.h"

#include "fax_trace.h"
#include "faxcomn/os_interface.h"
#include "faxcomn/ui_resource.h"
#include "platform/libraries.h"
#include "plugin_instance.h"

void CUIData::Init(HANDLE printer) {
    if (printer == nullptr || printer == printer_)
        return;
    auto info = GetPrinterInfo1(printer);
    if (!info || info->pName == nullptr || info->pName[0] == 0)
        return;
    // The handle is stored before the name check, so a new handle of the same printer replaces the
    // old one while the objects stay.
    printer_ = printer;
    std::u16string name(info->pName);
    if (name == printerName_)
        return;
    printerName_ = name;
    FAX_INFO(u"Create UIDATA with printer:%s", printerName_);
    // Release drops the features before the device mode they point at.
    Release();
    // A null in the cell means no library is loaded yet.
    resourceCell_ = std::make_unique<HMODULE>(nullptr);
    devmode_ = std::make_unique<CDevmode>(GetDriverName());
    features_ = std::make_unique<CPrinterFeatures>(devmode_.get());
}

std::u16string CUIData::GetDriverName() const {
    if (auto info = GetPrinterInfo2(printer_); info && info->pDriverName != nullptr && info->pDriverName[0] != 0)
        return info->pDriverName;
    std::u16string driver;
    ::GetDriverName(printerName_.c_str(), driver);
    return driver;
}

HMODULE CUIData::GetResourceModule() {
    if (!resourceCell_)
        return nullptr;
    if (*resourceCell_ == nullptr)
        LoadResourceDll(resourceCell_.get(), printer_);
    // A failed load leaves the cell null, so the next call tries again.
    return *resourceCell_ != nullptr ? *resourceCell_ : FaxPropsInstance();
}

BOOL CUIData::UpdatePrinterFeatures() {
    if (!features_) {
        FAX_WARNING(kUiDataSource, u"UpdatePrinterFeatures printerFeatures is not init!");
        return FALSE;
    }
    // The device mode object was made with the printer's driver name: no need to ask the spooler again.
    features_->InitFeatures(devmode_ ? devmode_->DriverName() : GetDriverName());
    if (documentHeader != nullptr && devmode_) {
        // The caller's input is taken in; its output is written by the
        // sheet's OK alone, so that Cancel leaves it as it was.
        DOCUMENTPROPERTYHEADER inputOnly = *documentHeader;
        inputOnly.fMode &= ~static_cast<DWORD>(DM_UPDATE | DM_COPY);
        devmode_->DevmodeOperation(inputOnly);
    }
    if (!features_->DevmodeToFeatures()) {
        FAX_WARNING(kUiDataSource, u"Update printerFeatures failed!");
        return FALSE;
    }
    return TRUE;
}

void CUIData::Release() {
    features_.reset();
    devmode_.reset();
    if (resourceCell_ && *resourceCell_ != nullptr)
        FreeLibrary(*resourceCell_);
    resourceCell_.reset();
}
