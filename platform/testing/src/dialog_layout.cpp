// The layout check: each text measured with the control's font in the room
// the control leaves it, as the window layer draws it.
#include "platform_testing/dialog_layout.h"

#include <algorithm>

#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/link_control.h"
#include "platform/resources.h"
#include "platform/text.h"
#include "platform/window.h"

namespace platform_testing {
namespace {

// The room a text has: push buttons keep it inside their focus rectangle,
// check boxes and radio buttons beside their box, group boxes between
// their frame's corners.
constexpr LONG kPushMargin = 3;
constexpr LONG kCheckRoom = 13 + 4;
constexpr LONG kGroupMargin = 8;
constexpr LONG kComboMargin = 3; // the sunken border and a pixel of air
constexpr LONG kEditMarginX = 3, kEditMarginY = 2; // a framed edit's border and air
constexpr LONG kCellMargin = 3; // a list view cell's air each side of its text

std::u16string ClassOf(HWND window) {
    WCHAR name[64] = {};
    int n = GetClassNameW(window, name, 64);
    return platform::FoldCase(std::u16string_view(name, static_cast<std::size_t>(std::max(0, n))));
}

// The text as drawn: "&x" marks a mnemonic, "&&" an ampersand.
std::u16string Shown(const std::u16string& text, bool prefixes) {
    if (!prefixes)
        return text;
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

struct Measure {
    HDC hdc = CreateCompatibleDC(nullptr);
    ~Measure() { DeleteDC(hdc); }
    void Font(HWND control) {
        HFONT font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
        SelectObject(hdc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
    }
    LONG Width(const std::u16string& text) const {
        SIZE size{};
        GetTextExtentPoint32W(hdc, text.data(), static_cast<int>(text.size()), &size);
        return size.cx;
    }
    // Height and widest line of the text broken into lines `width` wide.
    RECT Wrapped(const std::u16string& text, LONG width) const {
        RECT r{0, 0, width, 0};
        std::u16string copy = text;
        DrawTextW(hdc, copy.c_str(), static_cast<int>(copy.size()), &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        return r;
    }
    LONG LineHeight() const {
        TEXTMETRICW tm{};
        GetTextMetricsW(hdc, &tm);
        return tm.tmHeight;
    }
};

std::string Pixels(LONG width, LONG room) {
    return "text " + std::to_string(width) + " px wide, room for " + std::to_string(room);
}

// Text broken into lines: a word too long for a line is cut, and lines
// beyond the height are lost (a control always shows its first line).
std::string LinesFault(LONG widest, LONG height, LONG width, LONG room, const Measure& m) {
    if (widest > width)
        return Pixels(widest, width);
    const LONG line = std::max<LONG>(1, m.LineHeight());
    if (height > std::max(room, line))
        return "text needs " + std::to_string(height / line) + " lines, room for " + std::to_string(room / line);
    return {};
}

// A drop-down list shows its chosen item beside its arrow button, inside its
// border: every item must fit there.
std::string ComboFault(HWND combo, DWORD style, RECT r, Measure& m) {
    if ((style & 0x3) != CBS_DROPDOWNLIST || (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)))
        return {};
    const LONG room = r.right - GetSystemMetrics(SM_CXVSCROLL) - 2 * kComboMargin;
    m.Font(combo);
    LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
        if (length <= 0)
            continue;
        std::u16string item(static_cast<std::size_t>(length) + 1, u'\0');
        SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item.data()));
        item.resize(static_cast<std::size_t>(length));
        LONG width = m.Width(item);
        if (width > room)
            return "item \"" + platform::ToUtf8(item) + "\" " + Pixels(width, room);
    }
    return {};
}

// A list view shows each cell's text in its label, cut at its end: every
// cell of every row must fit there (the list scrolls to a row or a column,
// never within a cell).
std::string ListFault(HWND list, Measure& m) {
    m.Font(list);
    const auto rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int column = 0; SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0) > 0; ++column)
        for (int row = 0; row < rows; ++row) {
            WCHAR text[512] = {};
            LVITEMW item{};
            item.iSubItem = column;
            item.pszText = text;
            item.cchTextMax = 512;
            SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
            RECT label{LVIR_LABEL, column, 0, 0};
            SendMessageW(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&label));
            const LONG width = m.Width(text), room = label.right - label.left - 2 * kCellMargin;
            if (width > room)
                return "row " + std::to_string(row) + " column " + std::to_string(column) + " \"" +
                       platform::ToUtf8(text) + "\" " + Pixels(width, room);
        }
    return {};
}

// What is wrong with one control's text; empty when it fits.
std::string TextFault(HWND control, Measure& m) {
    std::u16string cls = ClassOf(control);
    DWORD style = static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE));
    RECT r{};
    GetClientRect(control, &r);
    if (cls == platform::FoldCase(u"ComboBox"))
        return ComboFault(control, style, r, m);
    if (cls == platform::FoldCase(u"SysListView32"))
        return ListFault(control, m);
    int length = GetWindowTextLengthW(control);
    if (length <= 0)
        return {};
    std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), length + 1)));
    m.Font(control);
    if (cls == platform::FoldCase(u"Button")) {
        UINT type = style & BS_TYPEMASK;
        if (type == BS_OWNERDRAW || (style & (BS_BITMAP | BS_ICON)))
            return {};
        std::u16string shown = Shown(text, true);
        LONG width = m.Width(shown), room;
        if (type == BS_GROUPBOX)
            room = r.right - 2 * kGroupMargin;
        else if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON)
            room = r.right - 2 * kPushMargin;
        else
            room = r.right - kCheckRoom;
        if (!(style & BS_MULTILINE) || type == BS_GROUPBOX)
            return width > room ? Pixels(width, room) : std::string{};
        RECT wrapped = m.Wrapped(shown, room);
        return wrapped.bottom > r.bottom ? "text needs " + std::to_string(wrapped.bottom) + " px high, room for " +
                                               std::to_string(r.bottom)
                                         : std::string{};
    }
    if (cls == platform::FoldCase(u"SysLink")) {
        // Shown without its markup, broken as the control breaks it.
        SIZE ideal{};
        SendMessageW(control, LM_GETIDEALSIZE, static_cast<WPARAM>(std::max<LONG>(1, r.right)),
                     reinterpret_cast<LPARAM>(&ideal));
        return LinesFault(ideal.cx, ideal.cy, r.right, r.bottom, m);
    }
    if (cls == platform::FoldCase(u"Edit")) {
        // A multi-line edit that cannot scroll shows what fits inside its border.
        if (!(style & ES_MULTILINE) || (style & WS_VSCROLL))
            return {};
        RECT room = r;
        if ((style & WS_BORDER) || (GetWindowLongW(control, GWL_EXSTYLE) & WS_EX_CLIENTEDGE))
            InflateRect(&room, -kEditMarginX, -kEditMarginY);
        RECT wrapped = m.Wrapped(text, room.right - room.left);
        return LinesFault(wrapped.right, wrapped.bottom, room.right - room.left, room.bottom - room.top, m);
    }
    if (cls != platform::FoldCase(u"Static"))
        return {};
    UINT type = style & SS_TYPEMASK;
    std::u16string shown = Shown(text, !(style & SS_NOPREFIX));
    bool wraps = type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT;
    if (!wraps && type != SS_LEFTNOWORDWRAP && type != SS_SIMPLE)
        return {}; // pictures, frames, owner-drawn
    if (!wraps || (style & SS_CENTERIMAGE)) {
        LONG width = m.Width(shown);
        return width > r.right ? Pixels(width, r.right) : std::string{};
    }
    RECT wrapped = m.Wrapped(shown, r.right);
    return LinesFault(wrapped.right, wrapped.bottom, r.right, r.bottom, m);
}

BOOL CollectChild(HWND child, LPARAM param) {
    reinterpret_cast<std::vector<HWND>*>(param)->push_back(child);
    return TRUE;
}

void Check(HWND dialog, int dialogId, std::vector<LayoutFault>& faults) {
    std::vector<HWND> children;
    EnumChildWindows(dialog, CollectChild, reinterpret_cast<LPARAM>(&children));
    RECT client{};
    GetClientRect(dialog, &client);
    Measure m;
    for (HWND child : children) {
        // The parts of a combo box or an up-down are their control's; a
        // hidden control shows the user nothing.
        if (GetParent(child) != dialog || !(GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE))
            continue;
        std::u16string text(256, u'\0');
        text.resize(static_cast<std::size_t>(std::max(0, GetWindowTextW(child, text.data(), 256))));
        RECT r{};
        GetWindowRect(child, &r);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
        if (r.left < client.left || r.top < client.top || r.right > client.right || r.bottom > client.bottom)
            faults.push_back({dialogId, GetDlgCtrlID(child), text,
                              "outside the dialog (" + std::to_string(r.left) + "," + std::to_string(r.top) + "-" +
                                  std::to_string(r.right) + "," + std::to_string(r.bottom) + " in " +
                                  std::to_string(client.right) + "x" + std::to_string(client.bottom) + ")"});
        // A page shown inside a frame or a sheet is a dialog of its own.
        if (ClassOf(child) == platform::FoldCase(u"#32770")) {
            Check(child, dialogId, faults);
            continue;
        }
        std::string problem = TextFault(child, m);
        if (!problem.empty())
            faults.push_back({dialogId, GetDlgCtrlID(child), text, problem});
    }
}

// Leaves the dialog as its template made it.
INT_PTR Quiet(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

} // namespace

std::string Describe(const LayoutFault& fault) {
    return "dialog " + std::to_string(fault.dialogId) + " control " + std::to_string(fault.controlId) + " \"" +
           platform::ToUtf8(fault.text) + "\": " + fault.problem;
}

std::vector<LayoutFault> CheckDialogLayout(HWND dialog) {
    std::vector<LayoutFault> faults;
    Check(dialog, 0, faults);
    return faults;
}

std::vector<LayoutFault> CheckDialogLayout(HMODULE library, int templateId) {
    // Pages and other child templates need a parent to be made in.
    HWND host = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 2000, 2000, nullptr, nullptr, nullptr, nullptr);
    HWND dialog = CreateDialogParamW(library, MAKEINTRESOURCEW(templateId), host, Quiet, 0);
    std::vector<LayoutFault> faults;
    if (!dialog)
        faults.push_back({templateId, 0, u"", "the template makes no dialog (error " + std::to_string(GetLastError()) + ")"});
    else
        Check(dialog, templateId, faults);
    if (dialog)
        DestroyWindow(dialog);
    DestroyWindow(host);
    return faults;
}

std::vector<LayoutFault> CheckEveryDialogLayout(HMODULE library) {
    std::vector<LayoutFault> faults;
    auto table = platform::ModuleResources(library);
    if (!table)
        return {{0, 0, u"", "no such module"}};
    std::vector<int> ids;
    for (const auto& entry : table->entries)
        if (!entry.type.isName && entry.type.number == 5 /* RT_DIALOG */ && !entry.name.isName)
            ids.push_back(entry.name.number);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    for (int id : ids) {
        auto some = CheckDialogLayout(library, id);
        faults.insert(faults.end(), some.begin(), some.end());
    }
    return faults;
}

} // namespace platform_testing

