// The steps of the main job's story on the installed queues: the printer's
// settings, printing and faxing.
#pragma once

#include <string>

#include "installer_medium.h"
#include "story.h"

namespace zeruv_run {

// The user with the installed package, each step below in this order:
// the two-sided document, the printer's sheets, the test page, the fax
// queue's sheets, the fax and the fax monitor's message. True when every
// step went as it should.
bool UsePackageStory(Story& story, const InstalledQueues& queues);

// The printer queue's device and document property sheets, every page
// pictured; two pages per sheet and a text watermark chosen and kept as
// the queue's settings.
bool PrinterSheetsStory(Story& story, const std::u16string& printerQueue);

// The fax queue's document sheet (FaxProps' fax settings) and device sheet
// (its About page), pictured and cancelled.
bool FaxSheetsStory(Story& story, const std::u16string& faxQueue);

// The built-in test page printed to the printer queue with its settings.
bool TestPageStory(Story& story, const std::u16string& printerQueue);

// A three-page document printed on both sides by the printer without a
// duplex unit: the printer's plug-in starts the duplex guide, which the
// user closes by its button; the fronts come first, then the backs, the
// blank back of the last sheet among them.
bool TwoSidedStory(Story& story, const std::u16string& printerQueue);

// A two-page document faxed to the fax queue: the user types the recipient
// into the address book, chooses a cover page and sends; the cover page is
// the job's first page.
bool FaxStory(Story& story, const std::u16string& faxQueue);

// The fax monitor's message that a fax file was too large to send, the
// monitor started as FaxProps starts it; the user reads it and closes it.
bool FaxMonitorStory(Story& story, const std::u16string& faxQueue);

} // namespace zeruv_run
