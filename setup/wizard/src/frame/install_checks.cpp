// What the frame checks before it lets the wizard go on: rights and system
// at the start, driver packages and disk space at Install; and the wizard's
// message boxes.
#include <string>

#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/processes.h"
#include "platform/system_info.h"
#include "setup_engine/lang_string.h"
#include "setup_engine/message_box.h"
#include "setup_engine/setup_config.h"
#include "setup_engine/setup_system.h"
#include "setup_engine/system_checks.h"
#include "setup_ids.h"
#include "setup_wizard/frame_pages.h"
#include "setup_wizard/main_manage.h"
#include "setup_wizard/wizard_ids.h"

namespace {

constexpr ULONGLONG kMiB = 1024 * 1024;
constexpr ULONGLONG kNeededMiB = 200;

// The drive ("C:") of the Windows folder.
std::u16string WindowsDrive() {
    WCHAR folder[MAX_PATH] = {};
    GetWindowsDirectoryW(folder, MAX_PATH);
    return std::u16string(folder, 2);
}

// A query that fails lets the installation go on: the check cannot tell.
bool CheckFreeSpace(const std::u16string& drive) {
    ULARGE_INTEGER available{}, total{}, totalFree{};
    const std::u16string root = drive + u"\\";
    if (!GetDiskFreeSpaceExW(root.c_str(), &available, &total, &totalFree))
        return true;
    return totalFree.QuadPart / kMiB >= kNeededMiB;
}

std::u16string FileNameOf(const WCHAR* path) {
    std::u16string text = path;
    const std::size_t slash = text.rfind(u'\\');
    return slash == std::u16string::npos ? text : text.substr(slash + 1);
}

} // namespace

int CDlg_MainManage::WizardMessageBox(UINT textId, UINT type, std::u16string_view before) const {
    return FrameMessageBox(m_hWnd, m_context.languageName, textId, type, before);
}

int CDlg_MainManage::CheckSystemAndRights() { return ::CheckSystemAndRights(m_hWnd, m_context.languageName, IDS_NEED_ADMIN); }

int CDlg_MainManage::CheckBeforeInstall() {
    WCHAR infPath[kConfigTextChars] = {};
    if (!IsPrinterInfPresent()) {
        XmlGetTextByAttr(u"/SERTUP_INFO/INF/Infinpackage", u"PRINTER", infPath);
        WizardMessageBox(IDS_FILE_MISSING, MB_OK | MB_ICONWARNING, FileNameOf(infPath));
        ExitProcess(1);
    }
    if (IsMultiFuncModel() && !IsScannerInfPresent(m_context.chosenModel)) {
        XmlGetTextByAttr(u"/SERTUP_INFO/SCINF/InfPath", m_context.chosenModel, infPath);
        WizardMessageBox(IDS_FILE_MISSING, MB_OK | MB_ICONWARNING, FileNameOf(infPath));
        ExitProcess(1);
    }
    const std::u16string drive = WindowsDrive();
    if (!CheckFreeSpace(drive)) {
        WizardMessageBox(IDS_NO_DISK_SPACE, MB_OK, drive);
        return 0;
    }
    return 1;
}
