#include "setup_wizard/frame_pages.h"

#include <string>

#include "platform/dialogs.h"
#include "platform/format.h"
#include "platform/libraries.h"
#include "platform/window.h"
#include "setup_engine/lang_string.h"
#include "setup_engine/message_box.h"
#include "setup_engine/setup_config.h"
#include "setup_engine/setup_system.h"
#include "setup_engine/system_checks.h"
#include "setup_ids.h"
#include "setup_wizard/wizard_ids.h"

namespace {

constexpr DWORD kPlatformNt = 2;
constexpr std::size_t kModelTextChars = 128; // 127 characters of the configuration text

bool SameSize(const RECT& a, const RECT& b) {
    return a.right - a.left == b.right - b.left && a.bottom - a.top == b.bottom - b.top;
}

} // namespace

void FitFrameToPage(HWND frame, HWND page) {
    RECT pageRect{}, frameRect{};
    GetClientRect(page, &pageRect);
    GetClientRect(frame, &frameRect);
    if (SameSize(pageRect, frameRect))
        return;
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(frame, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(frame, GWL_EXSTYLE));
    AdjustWindowRectEx(&pageRect, style, FALSE, exStyle);
    SetWindowPos(frame, nullptr, 0, 0, pageRect.right - pageRect.left, pageRect.bottom - pageRect.top,
                 SWP_NOMOVE | SWP_NOZORDER);
}

void FitAndShowPageIn(HWND frame, HWND page) {
    if (!page)
        return;
    FitFrameToPage(frame, page);
    RECT pageRect{};
    GetClientRect(page, &pageRect);
    SetWindowPos(page, nullptr, 0, 0, pageRect.right, pageRect.bottom, SWP_NOZORDER);
    InvalidateRect(frame, nullptr, TRUE);
    UpdateWindow(frame);
    ShowWindow(page, SW_SHOW);
    SetFocus(page);
}

void EnableFrameCloseItem(HWND frame, bool enabled) {
    EnableMenuItem(GetSystemMenu(frame, FALSE), SC_CLOSE, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

int FrameMessageBox(HWND owner, std::u16string_view languageName, UINT textId, UINT type,
                    std::u16string_view before) {
    WCHAR caption[kConfigTextChars] = {};
    WCHAR text[kConfigTextChars] = {};
    LoadLangString(IDS_CAPTION, caption);
    LoadLangString(textId, text);
    const std::u16string shown = std::u16string(before) + text;
    return MessageBoxW(owner, shown.c_str(), caption, type | RightToLeftStyle(languageName));
}

int CheckSystemAndRights(HWND owner, std::u16string_view languageName, UINT needAdminText) {
    if (!IsUserAdmin()) {
        FrameMessageBox(owner, languageName, needAdminText, MB_OK);
        return 0;
    }
    OsVersion version;
    if (!SetupSystem().GetVersion(version) || version.platformId != kPlatformNt) {
        // This box never reads right to left.
        FrameMessageBox(owner, u"", IDS_SYSTEM_NOT_SUPPORTED, MB_OK);
        return 0;
    }
    return 1;
}

std::vector<ModelEntry> ReadConfiguredModels() {
    ConfigEntryList entries;
    XmlGetElementList(u"/SERTUP_INFO/MODEL/Model_Info", "type", entries);
    std::vector<ModelEntry> models;
    for (const ConfigEntry& entry : entries) {
        ModelEntry model{};
        platform::CopyTruncated(entry.attribute, model.type, kModelTextChars);
        platform::CopyTruncated(entry.text, model.name, kModelTextChars);
        models.push_back(model);
    }
    return models;
}

void FreeFrameLibraries(HMODULE& languageLibrary, HMODULE& bitmapLibrary) {
    if (languageLibrary || bitmapLibrary)
        SetLangResourceModule(nullptr);
    if (languageLibrary)
        FreeLibrary(languageLibrary);
    if (bitmapLibrary)
        FreeLibrary(bitmapLibrary);
    languageLibrary = nullptr;
    bitmapLibrary = nullptr;
}
