#include "sheet_fixture.h"

#include "devmode/devmode_layout.h"
#include "platform/dialogs.h"
#include "platform/property_sheets.h"

LONG RunDocumentSheet(HANDLE printer, const SheetAction& act, DEVMODEW* out, DWORD mode, bool* shown, DEVMODEW* in) {
    platform::TestUser user;
    bool appeared = false;
    user.WhenDialogWaits([&](HWND sheet) {
        appeared = true;
        act(sheet, user);
    });
    std::u16string name = kDriverName;
    LONG result = DocumentPropertiesW(nullptr, printer, name.data(), out, in,
                                      DM_PROMPT | mode | (out != nullptr ? DM_OUT_BUFFER : 0) |
                                          (in != nullptr ? DM_IN_BUFFER : 0));
    if (shown != nullptr) {
        *shown = appeared;
    }
    return result;
}

std::vector<BYTE> ChooseOnSheet(HANDLE printer, const SheetAction& act, std::vector<BYTE> in) {
    std::vector<BYTE> out(devmode::kDevmodeSize, 0);
    const LONG result = RunDocumentSheet(
        printer,
        [&](HWND sheet, platform::TestUser& user) {
            act(sheet, user);
            user.PressSheetButton(sheet, IDOK);
        },
        AsDevmode(out), 0, nullptr, in.empty() ? nullptr : AsDevmode(in));
    return result == IDOK ? out : std::vector<BYTE>{};
}

BOOL RunDeviceSheet(HANDLE printer, const SheetAction& act, bool* shown) {
    platform::TestUser user;
    bool appeared = false;
    user.WhenDialogWaits([&](HWND sheet) {
        appeared = true;
        act(sheet, user);
    });
    BOOL result = PrinterProperties(nullptr, printer);
    if (shown != nullptr) {
        *shown = appeared;
    }
    return result;
}

std::vector<std::u16string> PageTitles(HWND sheet) {
    HWND tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
    return platform::TestUser::Items(tab);
}
