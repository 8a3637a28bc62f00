/*
 * Owns the sheet of one user-interface object and applies its pages' choices. The sheet is made by
 * the first Create call and reused by later calls of either kind.
 */
#include "user_interface.h"

#include "fax_devmode.h"
#include "sheets.h"
#include "sheets_trace.h"
#include "ui_app.h"

CUserInterface::~CUserInterface() = default;

LONG CUserInterface::CreateDocSheet(PROPSHEETUI_INFO* info, DOCUMENTPROPERTYHEADER* header) {
    if (!sheet_)
        sheet_ = std::make_unique<CDocPropSheet>(app_);
    return sheet_->InitAndDisplay(info, header, nullptr, kDocumentSheetMode);
}

LONG CUserInterface::CreateDevSheet(PROPSHEETUI_INFO* info, DEVICEPROPERTYHEADER* header) {
    if (!sheet_)
        sheet_ = std::make_unique<CDevPropSheet>(app_);
    return sheet_->InitAndDisplay(info, nullptr, header, kDeviceSheetMode);
}

BOOL CUserInterface::Apply() {
    if (!sheet_ || app_ == nullptr) {
        FAX_ERROR(kUserInterfaceSource, u"POINTER ERR!");
        return FALSE;
    }
    // Order matters: pages write into the features, the features into the device mode, and only
    // then is the device mode copied out and the result reported. Any failing step returns FALSE
    // before the later ones run.
    if (!sheet_->SavePages())
        return FALSE;
    CUIData* data = app_->GetUIData(nullptr);
    CPrinterFeatures* features = data->GetPrinterFeatures();
    if (features == nullptr || !features->FeaturesToDevmode())
        return FALSE;
    DOCUMENTPROPERTYHEADER* header = data->documentHeader;
    // Copying out happens only for a document sheet whose caller asked for DM_UPDATE or DM_COPY; a
    // device sheet leaves documentHeader null.
    if (header != nullptr && (header->fMode & (DM_UPDATE | DM_COPY)) != 0 && data->GetDevmode() != nullptr) {
        // The caller's output gets the device mode only when it has room for all of it.
        if (header->pdmOut != nullptr && header->cbOut >= kFaxDevmodeSize)
            data->GetDevmode()->ConvertDevmodeOut(header->pdmOut);
        else
            FAX_WARNING(kUserInterfaceSource, u"Apply: output devmode of %d bytes not written, it needs %d",
                        static_cast<int>(header->cbOut), static_cast<int>(kFaxDevmodeSize));
    }
    if (data->pfnComPropSheet != nullptr)
        data->pfnComPropSheet(data->hComPropSheet, CPSFUNC_SET_RESULT, 0, CPSUI_OK);
    return TRUE;
}
