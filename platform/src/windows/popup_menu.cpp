// Popup menus: items by command or position, states, and the choice the
// test user makes when a menu is tracked.
#include <map>
#include <mutex>

#include "platform/test_user.h"
#include "windows/dialog_internal.h"
#include "windows/system_texts.h"

namespace platform::windows {
namespace {

struct MenuItem {
    UINT id = 0;
    UINT type = MFT_STRING;
    UINT state = 0; // MF_GRAYED, MF_DISABLED, MF_CHECKED
    HMENU submenu = nullptr;
    ULONG_PTR data = 0;
    std::u16string text;
};

struct Menus {
    std::recursive_mutex lock;
    std::map<HMENU, std::vector<MenuItem>> byHandle;
    std::map<HWND, HMENU> systemMenus;
    ULONG_PTR next = 0x30000;
};

Menus& M() {
    static Menus* m = new Menus;
    return *m;
}

std::vector<MenuItem>* ItemsOf(HMENU menu) {
    auto it = M().byHandle.find(menu);
    if (it == M().byHandle.end()) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return nullptr;
    }
    return &it->second;
}

// An item by position, or by command anywhere in the menu and its submenus.
MenuItem* FindItem(HMENU menu, UINT item, bool byPosition) {
    auto* items = ItemsOf(menu);
    if (!items)
        return nullptr;
    if (byPosition)
        return item < items->size() ? &(*items)[item] : nullptr;
    for (auto& i : *items) {
        if (i.submenu) {
            if (auto* inner = FindItem(i.submenu, item, false))
                return inner;
        } else if (i.id == item && !(i.type & MFT_SEPARATOR)) {
            return &i;
        }
    }
    return nullptr;
}

UINT FlagsOf(const MenuItem& i) { return i.type | i.state | (i.submenu ? MF_POPUP : 0); }

} // namespace

void DropSystemMenu(HWND window) {
    HMENU menu = nullptr;
    {
        std::lock_guard g(M().lock);
        auto it = M().systemMenus.find(window);
        if (it == M().systemMenus.end())
            return;
        menu = it->second;
        M().systemMenus.erase(it);
    }
    DestroyMenu(menu);
}

} // namespace platform::windows

using namespace platform;
using namespace platform::windows;

HMENU CreatePopupMenu() {
    std::lock_guard g(M().lock);
    auto menu = reinterpret_cast<HMENU>(M().next);
    M().next += 4;
    M().byHandle[menu];
    return menu;
}

HMENU GetSystemMenu(HWND window, BOOL revert) {
    if (!IsWindow(window))
        return nullptr;
    std::lock_guard g(M().lock);
    if (revert) {
        DropSystemMenu(window);
        return nullptr;
    }
    HMENU& menu = M().systemMenus[window];
    if (!menu) {
        menu = CreatePopupMenu();
        AppendMenuW(menu, MF_STRING, SC_MOVE, SystemTextOf(SystemText::move));
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(menu, MF_STRING, SC_CLOSE, SystemTextOf(SystemText::close));
    }
    return menu;
}

BOOL DestroyMenu(HMENU menu) {
    std::vector<MenuItem> items;
    {
        std::lock_guard g(M().lock);
        auto* found = ItemsOf(menu);
        if (!found)
            return FALSE;
        items = std::move(*found);
        M().byHandle.erase(menu);
    }
    for (auto& i : items)
        if (i.submenu)
            DestroyMenu(i.submenu);
    return TRUE;
}

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCWSTR text) {
    std::lock_guard g(M().lock);
    auto* items = ItemsOf(menu);
    if (!items)
        return FALSE;
    MenuItem item;
    item.type = flags & MF_SEPARATOR;
    item.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
    if (flags & MF_POPUP)
        item.submenu = reinterpret_cast<HMENU>(idOrPopup);
    else
        item.id = static_cast<UINT>(idOrPopup);
    if (!(flags & MF_SEPARATOR))
        item.text = WideFrom(text);
    items->push_back(item);
    return TRUE;
}

BOOL InsertMenuItemW(HMENU menu, UINT at, BOOL byPosition, const MENUITEMINFOW* info) {
    std::lock_guard g(M().lock);
    auto* items = ItemsOf(menu);
    if (!items)
        return FALSE;
    if (!info || info->cbSize < sizeof(MENUITEMINFOW) - sizeof(HBITMAP)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    MenuItem item;
    if (info->fMask & (MIIM_FTYPE | MIIM_TYPE))
        item.type = info->fType & MFT_SEPARATOR;
    if (info->fMask & MIIM_STATE)
        item.state = info->fState & (MFS_GRAYED | MFS_CHECKED);
    if (info->fMask & MIIM_ID)
        item.id = info->wID;
    if (info->fMask & MIIM_SUBMENU)
        item.submenu = info->hSubMenu;
    if (info->fMask & MIIM_DATA)
        item.data = info->dwItemData;
    if ((info->fMask & (MIIM_STRING | MIIM_TYPE)) && !(item.type & MFT_SEPARATOR))
        item.text = WideFrom(info->dwTypeData);
    // Before the item named; at the end when there is none such.
    std::size_t position = items->size();
    if (byPosition) {
        position = std::min<std::size_t>(at, items->size());
    } else {
        for (std::size_t i = 0; i < items->size(); ++i)
            if ((*items)[i].id == at && !(*items)[i].submenu) {
                position = i;
                break;
            }
    }
    items->insert(items->begin() + static_cast<std::ptrdiff_t>(position), item);
    return TRUE;
}

int GetMenuItemCount(HMENU menu) {
    std::lock_guard g(M().lock);
    auto* items = ItemsOf(menu);
    return items ? static_cast<int>(items->size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
    std::lock_guard g(M().lock);
    auto* item = position < 0 ? nullptr : FindItem(menu, static_cast<UINT>(position), true);
    return item && !item->submenu ? item->id : static_cast<UINT>(-1);
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    std::lock_guard g(M().lock);
    auto* found = FindItem(menu, item, (flags & MF_BYPOSITION) != 0);
    if (!found)
        return -1;
    UINT before = found->state & (MF_GRAYED | MF_DISABLED);
    found->state = (found->state & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return static_cast<BOOL>(before);
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
    std::lock_guard g(M().lock);
    auto* found = FindItem(menu, item, (flags & MF_BYPOSITION) != 0);
    if (!found)
        return static_cast<DWORD>(-1);
    DWORD before = found->state & MF_CHECKED;
    found->state = (found->state & ~MF_CHECKED) | (flags & MF_CHECKED);
    return before;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    std::lock_guard g(M().lock);
    auto* found = FindItem(menu, item, (flags & MF_BYPOSITION) != 0);
    return found ? FlagsOf(*found) : static_cast<UINT>(-1);
}

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int, int, HWND owner, const TPMPARAMS*) {
    PopupMenuRecord record;
    {
        std::lock_guard g(M().lock);
        auto* items = ItemsOf(menu);
        if (!items)
            return FALSE;
        for (auto& i : *items)
            record.items.push_back(i.text);
    }
    if (!IsWindow(owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    record.owner = owner;
    SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, FALSE));
    if (auto choice = AnswerPopupMenu(record)) {
        // Only an enabled command of the menu can be chosen; anything else dismisses it.
        std::lock_guard g(M().lock);
        auto* item = FindItem(menu, *choice, false);
        if (item && !(item->state & (MF_GRAYED | MF_DISABLED)))
            record.chosen = item->id;
    }
    RecordPopupMenu(record);
    if (flags & TPM_RETURNCMD)
        return static_cast<BOOL>(record.chosen);
    if (record.chosen && !(flags & TPM_NONOTIFY))
        PostMessageW(owner, WM_COMMAND, MAKEWPARAM(record.chosen, 0), 0);
    return TRUE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
    return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}
