// Dialogs from their templates: the dialog font and units, the window and
// its controls, WM_INITDIALOG.
#include <algorithm>

#include "platform/text.h"
#include "windows/dialog_internal.h"

namespace platform::windows {
namespace {

// Predefined control classes a template names by number.
LPCWSTR PredefinedClass(WORD number) {
    // Only the five numbered classes below are mapped. Any other number gives null, which the
    // creation loop treats as a control that could not be created.
    switch (number) {
    case 0x80:
        return WC_BUTTONW;
    case 0x81:
        return WC_EDITW;
    case 0x82:
        return WC_STATICW;
    case 0x83:
        return WC_LISTBOXW;
    case 0x85:
        return WC_COMBOBOXW;
    default:
        return nullptr;
    }
}

// The faces a dialog names stand for fonts that exist, as the machine's
// font substitutes say: the installed face whose letters are as wide as
// Windows' dialog face at 8 points (platform/README.md has the figures).
std::u16string SubstituteFace(std::u16string face) {
    // Both shell dialog faces, matched without regard to case, become one installed face. Every
    // other face passes through unchanged.
    if (EqualsNoCase(face, u"MS Shell Dlg") || EqualsNoCase(face, u"MS Shell Dlg 2"))
        return u"DejaVu Sans Condensed";
    return face;
}

HFONT DialogFont(const DialogTemplate& t, bool& owns) {
    // `owns` becomes true only when CreateFontIndirectW succeeds. In every other case the stock
    // GUI font is returned and must not be deleted.
    owns = false;
    if (!t.hasFont)
        return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    LOGFONTW lf{};
    // Points at the screen's 96 pixels per inch, rounded as MulDiv does.
    lf.lfHeight = -static_cast<LONG>((t.pointSize * 96 + 36) / 72);
    lf.lfWeight = t.weight ? t.weight : FW_NORMAL;
    lf.lfItalic = t.italic;
    lf.lfCharSet = t.charset;
    std::u16string face = SubstituteFace(t.typeface);
    // At most LF_FACESIZE-1 characters are copied, so the zeroed last element always ends the
    // name.
    face.copy(lf.lfFaceName, std::min<std::size_t>(face.size(), LF_FACESIZE - 1));
    HFONT font = CreateFontIndirectW(&lf);
    if (!font)
        return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    owns = true;
    return font;
}

// Dialog base units: the average width of the letters and the height of the font.
void BaseUnits(HFONT font, LONG& x, LONG& y) {
    HDC hdc = CreateCompatibleDC(nullptr);
    SelectObject(hdc, font);
    static const char16_t letters[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE size{0, 0};
    GetTextExtentPoint32W(hdc, letters, 52, &size);
    TEXTMETRICW tm{};
    GetTextMetricsW(hdc, &tm);
    DeleteDC(hdc);
    // The width of 52 letters divided by 26 is twice the average; adding 1 and halving rounds to
    // nearest. A width of 312 gives 12, then (12+1)/2 = 6. Both units are kept at least 1.
    x = std::max<LONG>(1, (size.cx / 26 + 1) / 2);
    y = std::max<LONG>(1, tm.tmHeight);
}

// v * base / div rounded half away from zero, as MulDiv rounds.
LONG Scale(LONG v, LONG base, LONG div) {
    long long p = static_cast<long long>(v) * base;
    // Rounds half away from zero on both sides: Scale(3, 6, 4) gives 18/4 = 4.5, so 5, and
    // Scale(-3, 6, 4) gives -5.
    return static_cast<LONG>(p >= 0 ? (p + div / 2) / div : -((-p + div / 2) / div));
}

RECT ToPixels(const DialogData& d, LONG left, LONG top, LONG right, LONG bottom) {
    // One horizontal dialog unit is a quarter of baseX and one vertical unit an eighth of baseY.
    // Each of the four values is scaled independently.
    return {Scale(left, d.baseX, 4), Scale(top, d.baseY, 8), Scale(right, d.baseX, 4), Scale(bottom, d.baseY, 8)};
}

// A template's place and size, each scaled on its own as the dialog manager does.
RECT TemplateRect(const DialogData& d, SHORT x, SHORT y, SHORT cx, SHORT cy) {
    // The size is scaled separately and added to the scaled origin. With baseX 6, x 1 and cx 1,
    // left is 2 and right is 4.
    RECT at = ToPixels(d, x, y, cx, cy);
    return {at.left, at.top, at.left + at.right, at.top + at.bottom};
}

LPCWSTR ItemText(const DialogItemTemplate& item) {
    if (item.title.isName)
        return item.title.name.c_str();
    // A numbered title becomes a resource ordinal through MAKEINTRESOURCEW, while number 0 gives
    // empty text.
    return item.title.number ? MAKEINTRESOURCEW(item.title.number) : u"";
}

} // namespace

DialogData::~DialogData() {
    // Only a font that DialogFont created here is deleted; the stock font never is.
    if (ownsFont && font)
        DeleteObject(font);
}

std::shared_ptr<DialogData> DialogOf(HWND dialog) {
    auto w = Find(dialog, false);
    if (!w)
        return nullptr;
    // The shared pointer is copied under the lock, so the caller keeps the data alive even if the
    // window goes away meanwhile.
    std::lock_guard g(TableLock());
    return w->dialog;
}

bool ParseTemplate(const void* bytes, DWORD size, DialogTemplate& out) {
    DWORD error = ERROR_INVALID_DATA;
    // Null bytes fail with ERROR_INVALID_DATA; otherwise the parser's own error becomes the last
    // error.
    if (!bytes || !ParseDialogTemplate({static_cast<const std::uint8_t*>(bytes), size}, out, error)) {
        SetLastError(error);
        return false;
    }
    return true;
}

bool LoadTemplate(HINSTANCE instance, LPCWSTR name, DialogTemplate& out) {
    DWORD error = 0;
    if (!LoadDialogTemplate(instance, name, out, error)) {
        SetLastError(error);
        return false;
    }
    return true;
}

HWND CreateDialogFromTemplate(const DialogTemplate& t, HINSTANCE instance, HWND owner, DLGPROC proc, LPARAM param,
                              bool modal) {
    // The font and base units are settled first, because both the dialog's rectangle and every
    // control's rectangle are scaled from them.
    auto data = std::make_shared<DialogData>();
    data->modal = modal;
    data->font = DialogFont(t, data->ownsFont);
    BaseUnits(data->font, data->baseX, data->baseY);

    LPCWSTR className = WC_DIALOG;
    std::u16string classText;
    // `classText` keeps a named class alive until CreateWindowExW. Otherwise the atom is used, or
    // WC_DIALOG when the number is 0.
    if (t.windowClass.isName) {
        classText = t.windowClass.name;
        className = classText.c_str();
    } else if (t.windowClass.number) {
        className = MAKEINTATOM(t.windowClass.number);
    }
    RECT r = TemplateRect(*data, t.x, t.y, t.cx, t.cy);
    bool child = (t.style & WS_CHILD) != 0;
    // Only top-level dialogs are centred, over the owner's window rectangle or else the whole
    // screen. A 200-pixel dialog on a 1024-pixel screen gets left = 412.
    if (!child && (t.style & DS_CENTER)) {
        RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        if (owner)
            GetWindowRect(owner, &area);
        OffsetRect(&r, (area.left + area.right - (r.right - r.left)) / 2 - r.left,
                   (area.top + area.bottom - (r.bottom - r.top)) / 2 - r.top);
    }
    // The window is created hidden so its controls and WM_INITDIALOG come before it is shown.
    DWORD style = t.style & ~WS_VISIBLE;
    // A dialog that is a control of another (a page) holds controls the
    // outer dialog's keyboard handling reaches.
    DWORD exStyle = t.exStyle | ((t.style & DS_CONTROL) ? WS_EX_CONTROLPARENT : 0);
    HWND dialog = CreateWindowExW(exStyle, className, t.title.c_str(), style, r.left, r.top, r.right - r.left,
                                  r.bottom - r.top, owner, nullptr, instance, nullptr);
    if (!dialog)
        return nullptr;
    if (auto w = Find(dialog, false)) {
        std::lock_guard g(TableLock());
        w->dialog = data;
        // The extra bytes are grown to DLGWINDOWEXTRA so that the DWLP_ slots exist for the next
        // call.
        if (w->extra.size() < DLGWINDOWEXTRA)
            w->extra.resize(DLGWINDOWEXTRA, 0);
    }
    SetWindowLongPtrW(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
    // With a template font, WM_SETFONT goes through the dialog's own procedure. Without one, only
    // default handling records the stock font.
    if (t.hasFont)
        SendMessageW(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(data->font), FALSE);
    else
        DefWindowProcW(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(data->font), FALSE);

    for (auto& item : t.items) {
        LPCWSTR itemClass = nullptr;
        if (item.windowClass.isName)
            itemClass = item.windowClass.name.c_str();
        else
            itemClass = PredefinedClass(item.windowClass.number);
        RECT ir = TemplateRect(*data, item.x, item.y, item.cx, item.cy);
        // WS_CHILD is forced and WS_EX_NOPARENTNOTIFY is added. The item's id travels as the menu
        // handle, and creation data is passed only when there is some.
        HWND control = itemClass ? CreateWindowExW(item.exStyle | WS_EX_NOPARENTNOTIFY, itemClass, ItemText(item),
                                                   item.style | WS_CHILD, ir.left, ir.top, ir.right - ir.left,
                                                   ir.bottom - ir.top, dialog,
                                                   reinterpret_cast<HMENU>(static_cast<LONG_PTR>(item.id)), instance,
                                                   item.creationData.empty()
                                                       ? nullptr
                                                       : const_cast<std::uint8_t*>(item.creationData.data()))
                                 : nullptr;
        if (!control) {
            // With DS_NOFAILCREATE a failed control is skipped. Otherwise the whole dialog is
            // destroyed, and an unknown class is reported as ERROR_CANNOT_FIND_WND_CLASS.
            if (t.style & DS_NOFAILCREATE)
                continue;
            DWORD error = itemClass ? GetLastError() : ERROR_CANNOT_FIND_WND_CLASS;
            if (!FindClass(itemClass, instance))
                error = ERROR_CANNOT_FIND_WND_CLASS;
            DestroyWindow(dialog);
            SetLastError(error);
            return nullptr;
        }
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(data->font), FALSE);
        // The first BS_DEFPUSHBUTTON button becomes the default id, unless one is already set.
        if (!data->defId && (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && EqualsNoCase(itemClass, WC_BUTTONW))
            data->defId = static_cast<LONG_PTR>(item.id);
    }

    // The first tab stop is passed as wParam, and it is focused only when the procedure returns
    // nonzero and the dialog has not been ended.
    HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
    if (SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) && IsWindow(dialog)) {
        // TRUE asks the dialog manager to focus the control it was given.
        if (first && !data->ended)
            FocusDialogControl(first);
    }
    // The dialog procedure may have destroyed the dialog during WM_INITDIALOG, in which case null
    // is returned.
    if (!IsWindow(dialog))
        return nullptr;
    // The dialog is shown only if the template asked for WS_VISIBLE and the dialog was not ended
    // during initialisation.
    if ((t.style & WS_VISIBLE) && !data->ended)
        ShowWindow(dialog, SW_SHOWNORMAL);
    return dialog;
}

} // namespace platform::windows

using namespace platform;
using namespace platform::windows;

// Modeless creation from a template resource; a failed load leaves the loader's error as the last
// error.
HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc, LPARAM param) {
    DialogTemplate t;
    if (!LoadTemplate(instance, name, t))
        return nullptr;
    return CreateDialogFromTemplate(t, instance, parent, proc, param, false);
}

HWND CreateDialogIndirectParamW(HINSTANCE instance, const void* bytes, DWORD size, HWND parent, DLGPROC proc,
                                LPARAM param) {
    DialogTemplate t;
    if (!ParseTemplate(bytes, size, t))
        return nullptr;
    return CreateDialogFromTemplate(t, instance, parent, proc, param, false);
}

BOOL MapDialogRect(HWND dialog, LPRECT rect) {
    // The rectangle is converted in place from dialog units to pixels with the dialog's own base
    // units.
    auto d = DialogOf(dialog);
    if (!d || !rect) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *rect = ToPixels(*d, rect->left, rect->top, rect->right, rect->bottom);
    return TRUE;
}

LONG GetDialogBaseUnits() {
    // Computed once from the system font and then reused, with x in the low word and y in the high
    // word.
    static LONG units = [] {
        LONG x, y;
        BaseUnits(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)), x, y);
        return MAKELONG(x, y);
    }();
    return units;
}
