/*
 * Provides helpers and the base dialog for the page dialogs. Texts and dialog templates are looked
 * up first in the language resource module and then in the plug-in's own instance, and F1 help is
 * routed to the sheet's ShowHelp.
 */
#include "ui_dialog.h"

#include "classlib/win_app.h"
#include "platform/processes.h"
#include "plugin_instance.h"
#include "sheets_trace.h"
#include "ui_app.h"
#include "user_interface.h"

namespace {

constexpr int kTextChars = 512;
constexpr INT_PTR kShellSuccessAbove = 32;

bool HoldsDialog(HMODULE module, UINT templateId) {
    return module != nullptr && FindResourceW(module, MAKEINTRESOURCEW(templateId), RT_DIALOG) != nullptr;
}

} // namespace

std::u16string LoadFaxText(HMODULE module, UINT id) {
    WCHAR text[kTextChars] = {};
    // Falls back when there is no module or when LoadStringW finds nothing there; when neither
    // module holds the string the result is empty. Texts longer than 511 characters are cut.
    int length = module != nullptr ? LoadStringW(module, id, text, kTextChars) : 0;
    if (length <= 0)
        length = LoadStringW(FaxPropsInstance(), id, text, kTextChars);
    return std::u16string(text, static_cast<std::size_t>(length > 0 ? length : 0));
}

bool OpenSupportSite(const char* source, const std::u16string& address) {
    HINSTANCE done = ShellExecuteW(nullptr, u"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    // ShellExecuteW reports success with a value above 32; smaller values are error codes.
    if (reinterpret_cast<INT_PTR>(done) > kShellSuccessAbove)
        return true;
    FAX_WARNING(source, u"ShellExecute Err: %d", static_cast<int>(GetLastError()));
    return false;
}

const classlib::MessageMap* CUIDialog::ClassMessageMap() {
    static const classlib::MessageMapEntry entries[] = {
        classlib::Message(WM_HELP, &CUIDialog::OnHelpInfo),
    };
    static const classlib::MessageMap map{CDialogEx::ClassMessageMap(), entries};
    return &map;
}

BOOL CUIDialog::Create(UINT templateId, HWND parent, HMODULE resourceModule) {
    // The own module is tried whenever the first attempt left no window, whether the library
    // lacked the template or creation from it failed.
    if (HoldsDialog(resourceModule, templateId)) {
        ResourceHandleSwitch library(resourceModule);
        CDialog::Create(templateId, parent);
    }
    if (m_hWnd == nullptr) {
        ResourceHandleSwitch own(FaxPropsInstance());
        CDialog::Create(templateId, parent);
    }
    return m_hWnd != nullptr;
}

LRESULT CUIDialog::OnHelpInfo(WPARAM, LPARAM lParam) {
    const auto* help = reinterpret_cast<const HELPINFO*>(lParam);
    if (app_ == nullptr) {
        FAX_ERROR(kUiDialogSource, u"POINTER ERR!");
    } else if (CPropSheet* sheet = app_->GetUserInterface()->GetSheet(); sheet != nullptr && help != nullptr) {
        sheet->ShowHelp(m_hWnd, help->iCtrlId);
    }
    // Default processing follows in every case, whether or not a sheet was found.
    return Default();
}

HMODULE CUIDialog::ResourceModule() const { return app_ != nullptr ? app_->GetUIData(nullptr)->GetResourceModule() : nullptr; }

CPrinterFeatures* CUIDialog::Features() const {
    return app_ != nullptr ? app_->GetUIData(nullptr)->GetPrinterFeatures() : nullptr;
}

void CUIDialog::SetItemText(int ctrlId, UINT stringId, const char* source) {
    if (app_ == nullptr)
        FAX_ERROR(source, u"POINTER ERR!");
    // Without app_, ResourceModule is null, so the text comes from the plug-in's own strings.
    SetDlgItemTextW(m_hWnd, ctrlId, LoadFaxText(ResourceModule(), stringId).c_str());
}
