// DrvDocumentPropertySheets and DrvDevicePropertySheets: the device-mode
// requests of applications, and the life of a sheet's context.
#include "cfg_file.h"
#include "fax_export_guard.h"
#include "faxprops_exports.h"
#include "ui_app.h"
#include "user_interface.h"

namespace {

// A context for a new sheet. One the sheet never handed to the host (its
// arguments were refused) would never come back at DESTROY: it goes at once.
template <class Create> LONG OpenSheet(PPROPSHEETUI_INFO info, Create&& create) {
    CUIApp* app = NewUIApp();
    LONG result = create(app);
    if (info->UserData != reinterpret_cast<ULONG_PTR>(app))
        FreeUIApp(app);
    return result;
}

LONG DocumentSheets(PPROPSHEETUI_INFO info, LPARAM lParam) {
    auto* header = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(info != nullptr ? info->lParamInit : lParam);
    if (header == nullptr)
        return -1;
    FAX_INFO(u"DrvDocumentPropertySheets ------------->\n\t\t \t\t\tDrvDocumentPropertySheets with PrinterName='%ls'  "
             u"\t\t\tpPSUIInfo=0x%08lX pdmIn=0x%08X pdmOut=0x%08X'\n",
             header->pszPrinterName, static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(info)),
             static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(header->pdmIn)),
             static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(header->pdmOut)));
    LONG result = 1;
    if (info == nullptr) {
        FAX_INFO(u"To operate devmode");
        CfgParseScope oneParse;
        CUIApp app;
        CDevmode* devmode = app.GetUIData(header->hPrinter)->GetDevmode();
        result = devmode != nullptr ? devmode->DevmodeOperation(*header) : -1;
    } else {
        if ((header->fMode & DM_PROMPT) == 0)
            return 1;
        // The info's Result is what the application is answered: Cancel
        // until the sheet's OK hands CPSUI_OK up, whatever this function
        // returns for the later reasons.
        switch (info->Reason) {
        case PROPSHEETUI_REASON_INIT:
            FAX_INFO(u"DrvDocumentPropertySheets: reason_init \n");
            result = OpenSheet(info, [&](CUIApp* app) { return app->GetUserInterface()->CreateDocSheet(info, header); });
            info->Result = CPSUI_CANCEL;
            break;
        case PROPSHEETUI_REASON_DESTROY:
            FAX_INFO(u"DrvDocumentPropertySheets: reason_destroy \n");
            FreeUIApp(reinterpret_cast<CUIApp*>(info->UserData));
            break;
        case PROPSHEETUI_REASON_SET_RESULT:
            FAX_INFO(u"DrvDocumentPropertySheets: reason_set_result \n");
            if (const auto* set = reinterpret_cast<const SETRESULT_INFO*>(lParam))
                info->Result = static_cast<ULONG_PTR>(set->Result);
            break;
        default:
            FAX_WARNING(kFaxPropsSource, u"DrvDocumentPropertySheets: ERROR: Unprocessed reason=%d\n",
                        static_cast<int>(info->Reason));
            break;
        }
    }
    FAX_INFO(u"<----------- DrvDocumentPropertySheets return=%ld\n\n", result);
    return result;
}

LONG DeviceSheets(PPROPSHEETUI_INFO info) {
    FAX_INFO(u"DrvDevicePropertySheets ------------->");
    if (info == nullptr)
        return -1;
    LONG result = 1;
    switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT:
        FAX_INFO(u"DrvDevicePropertySheets reason_init");
        result = OpenSheet(info, [&](CUIApp* app) {
            return app->GetUserInterface()->CreateDevSheet(info, reinterpret_cast<DEVICEPROPERTYHEADER*>(info->lParamInit));
        });
        break;
    case PROPSHEETUI_REASON_DESTROY:
        FAX_INFO(u"DrvDevicePropertySheets reason_destroy");
        FreeUIApp(reinterpret_cast<CUIApp*>(info->UserData));
        break;
    case PROPSHEETUI_REASON_SET_RESULT:
        FAX_INFO(u"DrvDevicePropertySheets reason_result");
        break;
    default:
        FAX_WARNING(kFaxPropsSource, u"DrvDevicePropertySheets: Unprocessed reason=%ld", static_cast<LONG>(info->Reason));
        break;
    }
    FAX_INFO(u"<----------- DrvDevicePropertySheets return=%ld\n\n", result);
    return result;
}

} // namespace

LONG DrvDocumentPropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam) {
    return GuardFaxExport<LONG>(-1, [&] { return DocumentSheets(pPSUIInfo, lParam); });
}

LONG DrvDevicePropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM) {
    return GuardFaxExport<LONG>(-1, [&] { return DeviceSheets(pPSUIInfo); });
}
