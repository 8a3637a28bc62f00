// The Paper page: paper size, source, media type and feed direction, and the custom papers.
#pragma once

#include "pages/print_page.h"

class PaperPage : public PrintPage {};

inline constexpr DLGPROC PaperPageProc = PrintPage::PageProc<PaperPage, PageSlot::Paper>;
