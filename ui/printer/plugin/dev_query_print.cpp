// The job check: can the job's device mode be printed?
#include <vector>

#include "devmode/devmode_layout.h"
#include "plugin/caller_devmode.h"
#include "plugin/export_guard.h"
#include "plugin/plugin_state.h"
#include "plugin/printprops_exports.h"
#include "plugin/resource_message.h"
#include "resources/printprops_ids.h"

namespace {

BOOL QueryPrint(PDEVQUERYPRINT_INFO info) {
    if (info == nullptr || info->Level < 1) {
        return FALSE;
    }
    if (info->pDevMode == nullptr) {
        return TRUE;
    }
    // The default device mode is built for the device name the job carries.
    WCHAR deviceName[CCHDEVICENAME + 1] = {};
    devmode::ConstBytes job = CallerDevmode(info->pDevMode);
    std::u16string name = devmode::Get(job, devmode::pub::dmDeviceName);
    std::copy(name.begin(), name.end(), deviceName);
    bool merged = false;
    std::vector<BYTE> dm;
    try {
        dm = DefaultDevmodeWith(deviceName, info->pDevMode, merged);
    } catch (const std::bad_alloc&) {
        return TRUE; // without a work buffer the job is let through
    }
    if (!dm.empty() && merged) {
        return TRUE;
    }
    FormatResourceMessage(GlobalLanguageLibrary(), info->pszErrorStr, info->cchErrorStr, &info->cchNeeded, u"%!",
                          IDS_DEVMODE_REFUSED);
    return FALSE;
}

} // namespace

BOOL DevQueryPrintEx(PDEVQUERYPRINT_INFO pDQPInfo) {
    return GuardExport<BOOL>(TRUE, [&] { return QueryPrint(pDQPInfo); });
}
