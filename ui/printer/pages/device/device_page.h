// The one page of the printer's device sheet: the driver's name and version
// and a button that opens the maker's web site. It changes no setting and
// keeps no state of its own.
#pragma once

#include <string>
#include <string_view>

#include "platform/win_types.h"

INT_PTR DevicePageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The maker's home page, a setting of the build.
std::u16string_view MakerWebSite();
// "%d.%d.%d.%d" of the four 16-bit parts, most significant first.
std::u16string DriverVersionText(ULONGLONG version);
