// The link control: a text whose <a>...</a> parts (with optional href="..."
// and id="...") are links the user can click or press Enter on. The markup
// is the window text (WM_GETTEXT gives it back whole) and is never shown;
// link text is drawn in the link colour, underlined, the rest as a static.
// The parent hears of a click (NM_CLICK) or of Enter (NM_RETURN) on a link
// through WM_NOTIFY with an NMLINK.
#pragma once

#include "platform/window.h"

#define WC_LINKW u"SysLink"
#define WC_LINK WC_LINKW
#define ICC_LINK_CLASS 0x00008000

#define INVALID_LINK_INDEX (-1)
#define MAX_LINKID_TEXT 48
#define L_MAX_URL_LENGTH (2048 + 32 + 3)

// Styles.
#define LWS_TRANSPARENT 0x0001
#define LWS_IGNORERETURN 0x0002
#define LWS_NOPREFIX 0x0004
#define LWS_USEVISUALSTYLE 0x0008
#define LWS_USECUSTOMTEXT 0x0010
#define LWS_RIGHT 0x0020

// LITEM.mask
#define LIF_ITEMINDEX 0x00000001
#define LIF_STATE 0x00000002
#define LIF_ITEMID 0x00000004
#define LIF_URL 0x00000008
// LITEM.state
#define LIS_FOCUSED 0x00000001
#define LIS_ENABLED 0x00000002
#define LIS_VISITED 0x00000004
#define LIS_HOTTRACK 0x00000008
#define LIS_DEFAULTCOLORS 0x00000010

#define LM_HITTEST (WM_USER + 0x300)
#define LM_GETIDEALHEIGHT (WM_USER + 0x301)
#define LM_GETIDEALSIZE LM_GETIDEALHEIGHT
#define LM_SETITEM (WM_USER + 0x302)
#define LM_GETITEM (WM_USER + 0x303)

struct LITEM {
    UINT mask;
    int iLink;
    UINT state;
    UINT stateMask;
    WCHAR szID[MAX_LINKID_TEXT];
    WCHAR szUrl[L_MAX_URL_LENGTH];
};

struct LHITTESTINFO {
    POINT pt;
    LITEM item;
};

struct NMLINK {
    NMHDR hdr;
    LITEM item;
};
