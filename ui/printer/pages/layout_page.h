// The Layout page: orientation, pages per sheet, their order and borders, zoom, and the advanced options.
#pragma once

#include "pages/print_page.h"

class LayoutPage : public PrintPage {};

inline constexpr DLGPROC LayoutPageProc = PrintPage::PageProc<LayoutPage, PageSlot::Layout>;
