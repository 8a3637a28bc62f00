// Icons: read from a module's icon groups, the machine's stock icons,
// drawn through their masks, and the icons a window carries.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/records.h"
#include "platform/resources.h"
#include "platform/win_types.h"

#define IDI_APPLICATION MAKEINTRESOURCEW(32512)
#define IDI_HAND MAKEINTRESOURCEW(32513)
#define IDI_QUESTION MAKEINTRESOURCEW(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCEW(32515)
#define IDI_ASTERISK MAKEINTRESOURCEW(32516)
#define IDI_WINLOGO MAKEINTRESOURCEW(32517)
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_ERROR IDI_HAND
#define IDI_INFORMATION IDI_ASTERISK

// The image of the group closest to the standard icon size (32 by 32).
// Loaded icons are shared: loading the same one again gives the same
// handle. A module without the icon gives null and the resource error;
// a null module gives the stock icons (IDI_*).
HICON LoadIconW(HINSTANCE module, LPCWSTR name);
// Draws at the standard icon size, see-through where the icon's mask says.
BOOL DrawIcon(HDC hdc, int x, int y, HICON icon);
// Shared icons stay (TRUE); an unknown handle is ERROR_INVALID_CURSOR_HANDLE.
BOOL DestroyIcon(HICON icon);

namespace platform {

struct IconImage {
    LONG width = 0, height = 0;
    std::vector<std::uint32_t> colors; // 0x00RRGGBB, rows top first
    std::vector<bool> clear;           // see-through pixels
};

// The size of the icon's image; zero for an unknown handle.
SIZE IconSizeOf(HICON icon);
// Draws `icon` scaled to `cx` by `cy` (a window's caption draws its small icon so).
bool DrawIconSized(HDC hdc, int x, int y, HICON icon, int cx, int cy);
// Reads one icon image as a resource holds it (a packed bitmap of doubled
// height, its colours followed by the AND mask). ERROR_INVALID_DATA when broken.
bool DecodeIconImage(std::span<const std::uint8_t> bytes, IconImage& image, DWORD& error);

} // namespace platform
