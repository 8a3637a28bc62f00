#include "pages/framework/page_help.h"

#include <string>

#include "model/language.h"
#include "platform/html_help.h"
#include "platform/spooler.h"
#include "platform/window.h"

namespace {

constexpr DWORD kPathChars = 260;

std::u16string HelpFilePath() {
    WCHAR folder[kPathChars] = {};
    DWORD needed = 0;
    if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder), sizeof folder, &needed)) {
        folder[0] = 0;
    }
    return std::u16string(folder) + GetHelpFileName();
}

} // namespace

int ShowHelp(HWND window, DWORD topic) {
    std::u16string path = HelpFilePath();
    HtmlHelpW(window, path.c_str(), HH_HELP_CONTEXT, topic);
    return 1;
}

DWORD HelpTopicOf(std::span<const HelpTopic> table, int controlId) {
    for (const HelpTopic& row : table) {
        if (row.controlId == controlId) {
            return row.topic;
        }
    }
    return 0;
}

BOOL ShowControlHelp(HWND window, LPARAM helpInfo, std::span<const HelpTopic> table) {
    const auto* info = reinterpret_cast<const HELPINFO*>(helpInfo);
    if (info == nullptr) {
        return FALSE;
    }
    DWORD topic = HelpTopicOf(table, info->iCtrlId);
    if (topic == 0) {
        return FALSE;
    }
    ShowHelp(window, topic);
    return TRUE;
}
