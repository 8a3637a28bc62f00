// Property pages for tests, over the templates of the fixture library
// sheet_pages (tests/fixtures/sheet_pages.rc): a General page whose name
// must not be empty and a Layout page whose copies must lie in 1..99 (each
// refuses to be left otherwise, focusing the offending edit), and two plain
// pages. Every notification a page gets is logged.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/property_sheets.h"

namespace platform_testing {

struct SheetSettings {
    std::u16string name = u"Office";
    bool collate = false;
    int copies = 1;
    bool landscape = false;
    // "General SETACTIVE", "Layout KILLACTIVE refused", "General APPLY ok"...
    std::vector<std::string> log;
    // Called when OK applies the pages (true) or Cancel resets them (false).
    std::function<void(bool ok)> closed;
};

// A page record for one of the library's templates; the page reads and
// writes `settings`. With `callback`, the page's callback logs its calls.
PROPSHEETPAGEW SheetPage(HINSTANCE library, int templateId, SheetSettings* settings, bool callback = false);

// Adds the driver "ZE-RUV Sheets", whose interface library is the sheet
// fixture plug-in (sheet_test_plugin, as SheetProps.dll), and a queue of it
// on LPT1:. A queue named "Four pages" gets four document pages. False on failure.
bool AddSheetQueue(const std::u16string& queue);

} // namespace platform_testing
