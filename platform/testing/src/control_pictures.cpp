#include "platform_testing/control_pictures.h"

#include <vector>

#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/text.h"
#include "platform/window.h"

namespace platform_testing {
namespace {

BOOL Collect(HWND child, LPARAM param) {
    reinterpret_cast<std::vector<HWND>*>(param)->push_back(child);
    return TRUE;
}

bool ShowsPicture(HWND control) {
    WCHAR name[64] = {};
    const std::u16string cls = platform::FoldCase(std::u16string(name, static_cast<std::size_t>(
                                                                           GetClassNameW(control, name, 64))));
    const DWORD style = static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE));
    if (cls == platform::FoldCase(u"Static"))
        return (style & SS_TYPEMASK) == SS_BITMAP;
    return cls == platform::FoldCase(u"Button") && (style & BS_BITMAP);
}

} // namespace

std::map<int, platform::Picture> ControlPictures(HWND dialog) {
    std::vector<HWND> children;
    EnumChildWindows(dialog, Collect, reinterpret_cast<LPARAM>(&children));
    std::map<int, platform::Picture> pictures;
    for (HWND child : children) {
        if (!IsWindowVisible(child) || !ShowsPicture(child))
            continue;
        platform::Picture picture;
        if (platform::PictureOfWindow(child, picture))
            pictures[GetDlgCtrlID(child)] = std::move(picture);
    }
    return pictures;
}

} // namespace platform_testing
