// The Watermark page: the watermark printed on the pages, chosen from the user's watermarks.
#pragma once

#include "pages/print_page.h"

class WatermarkPage : public PrintPage {};

inline constexpr DLGPROC WatermarkPageProc = PrintPage::PageProc<WatermarkPage, PageSlot::Watermark>;
