// The steps of the main job's story on the installed queues: the printer's
// settings, printing and faxing.
#pragma once

#include <string>

#include "story.h"

namespace zeruv_run {

// The printer queue's device and document property sheets, every page
// pictured; two pages per sheet and a text watermark chosen and kept as
// the queue's settings.
bool PrinterSheetsStory(Story& story, const std::u16string& printerQueue);

// The built-in test page printed to the printer queue with its settings.
bool TestPageStory(Story& story, const std::u16string& printerQueue);

// A two-sided job on the printer without a duplex unit: the printer's
// plug-in starts the duplex guide, which the user closes by its button.
bool TwoSidedStory(Story& story, const std::u16string& printerQueue);

// A two-page document faxed to the fax queue: the user types the recipient
// into the address book, chooses a cover page and sends; the cover page is
// the job's first page.
bool FaxStory(Story& story, const std::u16string& faxQueue);

} // namespace zeruv_run
