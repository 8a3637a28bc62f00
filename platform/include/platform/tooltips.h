// The tooltip control: a pop-up that shows a tool's text while the mouse
// rests on the tool. Its owner relays the tool's mouse messages to it
// (TTM_RELAYEVENT). The layer shows the tip at once, with no delay. A
// tool's text given as LPSTR_TEXTCALLBACKW is asked of the tool's window
// (TTN_GETDISPINFOW) each time the tip shows; the test user reads what a
// control's tip would say (TestUser::TooltipText).
#pragma once

#include "platform/controls.h"

#define TOOLTIPS_CLASSW u"tooltips_class32"

#define TTS_ALWAYSTIP 0x01
#define TTS_NOPREFIX 0x02

#define TTF_IDISHWND 0x0001
#define TTF_CENTERTIP 0x0002
#define TTF_RTLREADING 0x0004
#define TTF_SUBCLASS 0x0010
#define TTF_TRANSPARENT 0x0100
#define TTF_DI_SETITEM 0x8000

#define LPSTR_TEXTCALLBACKW (reinterpret_cast<LPWSTR>(static_cast<LONG_PTR>(-1)))

#define TTM_ACTIVATE (WM_USER + 1)
#define TTM_RELAYEVENT (WM_USER + 7)
#define TTM_GETTOOLCOUNT (WM_USER + 13)
#define TTM_SETTIPBKCOLOR (WM_USER + 19)
#define TTM_SETTIPTEXTCOLOR (WM_USER + 20)
#define TTM_GETTIPBKCOLOR (WM_USER + 22)
#define TTM_SETMAXTIPWIDTH (WM_USER + 24)
#define TTM_GETMAXTIPWIDTH (WM_USER + 25)
#define TTM_POP (WM_USER + 28)
#define TTM_UPDATE (WM_USER + 29)
#define TTM_ADDTOOLW (WM_USER + 50)
#define TTM_DELTOOLW (WM_USER + 51)
#define TTM_GETTEXTW (WM_USER + 56)
#define TTM_UPDATETIPTEXTW (WM_USER + 57)

#define TTN_FIRST (0U - 520U)
#define TTN_GETDISPINFOW (TTN_FIRST - 10)

struct TOOLINFOW {
    UINT cbSize;
    UINT uFlags;
    HWND hwnd;      // the window the tool is in; it gets TTN_GETDISPINFOW
    UINT_PTR uId;   // with TTF_IDISHWND: the tool's own window
    RECT rect;
    HINSTANCE hinst;
    LPWSTR lpszText; // text, string id (with hinst) or LPSTR_TEXTCALLBACKW
    LPARAM lParam;
    void* lpReserved;
};

struct NMTTDISPINFOW {
    NMHDR hdr;
    LPWSTR lpszText; // points at szText when sent; may be set to a text or string id
    WCHAR szText[80];
    HINSTANCE hinst;
    UINT uFlags;
    LPARAM lParam;
};
