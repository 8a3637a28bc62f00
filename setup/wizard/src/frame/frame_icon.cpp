#include "setup_wizard/frame_icon.h"

#include "platform/gdi.h"
#include "platform/icons.h"
#include "platform/window.h"
#include "setup_ids.h"
#include "setup_wizard/setup_dialog.h"

HICON LoadFrameIcon() { return LoadIconW(SetupResourceModule(), MAKEINTRESOURCEW(IDI_SETUP_PROGRAM)); }

void SetFrameIcons(HWND frame, HICON icon) {
    SendMessageW(frame, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageW(frame, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
}

bool PaintMinimisedFrameIcon(HWND frame, HICON icon) {
    if (!IsIconic(frame))
        return false;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(frame, &ps);
    SendMessageW(frame, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    RECT client;
    GetClientRect(frame, &client);
    int x = (client.right - client.left - GetSystemMetrics(SM_CXICON) + 1) / 2;
    int y = (client.bottom - client.top - GetSystemMetrics(SM_CYICON) + 1) / 2;
    if (icon)
        DrawIcon(dc, x, y, icon);
    EndPaint(frame, &ps);
    return true;
}
