// The user-guide and licence links of the pages, and the other operations
// the pages call: restarting in another language and the network search.
#include <string>
#include <vector>

#include "platform/codepages.h"
#include "platform/debug_log.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/libraries.h"
#include "platform/machine_settings.h"
#include "platform/processes.h"
#include "platform/window.h"
#include "setup_engine/setup_config.h"
#include "setup_wizard/installer_startup.h"
#include "setup_wizard/licence_text.h"
#include "setup_wizard/main_manage.h"
#include "setup_wizard/pages/agreement_dialog.h"
#include "setup_wizard/setup_command_line.h"
#include "setup_wizard/wizard_ids.h"

namespace {

constexpr std::size_t kGuidePathChars = 511;
constexpr LANGID kHebrewUi = 1037;

bool IsFile(const std::u16string& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The file's bytes, at most `limit` of them; false when it cannot be opened.
bool ReadFileStart(const std::u16string& path, std::size_t limit, std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    bytes.assign(limit, '\0');
    DWORD read = 0;
    const BOOL ok = ReadFile(file, bytes.data(), static_cast<DWORD>(limit), &read, nullptr);
    CloseHandle(file);
    bytes.resize(ok ? read : 0);
    return ok != FALSE;
}

} // namespace

std::u16string DecodeLicenceText(std::string_view bytes) {
    std::u16string text;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
            text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                 static_cast<unsigned char>(bytes[i + 1]) << 8));
    } else if (!bytes.empty()) {
        const int length = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
        if (length > 0) {
            text.resize(static_cast<std::size_t>(length));
            MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), length);
        }
    }
    if (text.size() > kLicenceTextChars) {
        std::size_t cut = kLicenceTextChars;
        // Never keep the first half of a surrogate pair without its second.
        if (text[cut - 1] >= 0xD800 && text[cut - 1] <= 0xDBFF)
            --cut;
        text.resize(cut);
    }
    return text;
}

void CDlg_MainManage::ShowUserGuide() {
    std::u16string_view selector = m_context.languageName;
    if (selector == u"English" && GetUserDefaultUILanguage() == kHebrewUi)
        selector = u"Israel";
    WCHAR document[kConfigTextChars] = {};
    XmlGetTextByAttr(u"/SERTUP_INFO/MANUAL/source_doc", selector, document);
    std::u16string path = InstallerFolder() + document;
    if (path.size() > kGuidePathChars)
        path.resize(kGuidePathChars);
    OutputDebugStringW((u"用户指南文件路径：" + path).c_str());
    // A language without a guide entry names the installer folder: no guide.
    if (!document[0] || !IsFile(path)) {
        WizardMessageBox(IDS_GUIDE_MISSING, MB_OK | MB_ICONWARNING);
        return;
    }
    const auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(m_hWnd, u"open", path.c_str(), nullptr, nullptr,
                                                                SW_SHOWMAXIMIZED));
    if (result <= 32)
        WizardMessageBox(IDS_GUIDE_NOT_OPENED, MB_OK | MB_ICONWARNING);
}

void CDlg_MainManage::ShowLicence() {
    WCHAR source[kConfigTextChars] = {};
    XmlGetTextByAttr(u"/SERTUP_INFO/LICENCE/source_txt", m_context.languageName, source);
    std::string bytes;
    // Enough bytes for the longest text kept, in either encoding.
    if (!source[0] || !ReadFileStart(InstallerFolder() + source, 2 * kLicenceTextChars + 2, bytes))
        return;
    if (!m_pAgreement)
        m_pAgreement = std::make_unique<CDlg_Agreement>(this);
    m_pAgreement->m_licenceText = DecodeLicenceText(bytes);
    m_pAgreement->DoModal();
}

int CDlg_MainManage::RestartWithLanguage(const WCHAR* languageName) {
    if (!languageName || !*languageName || (m_state != WIZ_USBONLY && m_state != WIZ_MAIN))
        return 0;
    if (std::u16string_view(languageName) == m_context.languageName || !IsAcceptableLanguageArg(languageName))
        return 0;
    WCHAR program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::u16string commandLine = BuildRestartCommandLine(program, languageName);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process{};
    // The successor must find the mutex free even when this process is slow
    // to tear down; a start that fails takes it back and keeps the wizard.
    ReleaseInstallerMutex();
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        TakeBackInstallerMutex();
        return 0;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (m_hWnd)
        EndDialog(IDOK);
    return 1;
}

void CDlg_MainManage::SearchNetPrinters(HANDLE stop) {
    SearchNetworkPrinters(m_context.chosenModel, m_records, stop);
}
