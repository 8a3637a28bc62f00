// Context help of the pages: the process-wide help map, read once from the
// configuration file, and the help file of the printer's language.
#include <mutex>

#include "faxcomn/ui_resource.h"
#include "platform/html_help.h"
#include "prop_sheet.h"
#include "sheets_trace.h"
#include "ui_app.h"

namespace {

// Sheets of several threads share the map: it is filled and read under this lock.
std::mutex g_helpLock;

std::vector<UIHELPID>& HelpIdsMap() {
    static std::vector<UIHELPID> map;
    return map;
}

} // namespace

void ClearHelpIdsMap() {
    std::lock_guard lock(g_helpLock);
    HelpIdsMap().clear();
}

void CPropSheet::LoadHelpIdMap() {
    std::lock_guard lock(g_helpLock);
    if (!HelpIdsMap().empty())
        return;
    if (app_ == nullptr) {
        FAX_ERROR(kPropSheetSource, u"POINTER ERR!");
        return;
    }
    CUserInterfaceCfg reader(app_->GetUIData(nullptr)->GetDriverName());
    if (!reader.GetCtrlIdsMap(HelpIdsMap()))
        FAX_ERROR(kPropSheetSource, u"GetCtrlIdsMap failed!");
}

void CPropSheet::ShowHelp(HWND window, int ctrlId) {
    LONG topic = 0;
    {
        std::lock_guard lock(g_helpLock);
        const auto& map = HelpIdsMap();
        if (map.empty()) {
            FAX_WARNING(kPropSheetSource, u"HelpIdsMap is Empty!");
            return;
        }
        topic = map.front().helpID;
        for (const UIHELPID& record : map)
            if (record.ctrlID == ctrlId)
                topic = record.helpID; // the last record of the control wins
    }
    std::u16string path;
    CUIData* data = app_ != nullptr ? app_->GetUIData(nullptr) : nullptr;
    if (data != nullptr && data->HasResourceCell() && GetHelpFilePath(path, data->GetPrinter())) {
        HtmlHelpW(window, path.c_str(), HH_HELP_CONTEXT, static_cast<DWORD_PTR>(topic));
        FAX_INFO(u"ctrID:%d, helpID:%d, helpFile:%s", ctrlId, static_cast<int>(topic), path);
    } else {
        FAX_WARNING(kPropSheetSource, u"Failed to GetHelpFilePath() = %s ", path);
    }
}
