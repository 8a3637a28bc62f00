// Opening PrintProps' property sheets as an application and the printers
// folder do, with the test user at the sheet.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/test_user.h"
#include "plugin_fixture.h"

using SheetAction = std::function<void(HWND sheet, platform::TestUser& user)>;

// The document sheet's pages, in their order.
enum SheetTab { kBasicTab = 0, kPaperTab = 1, kLayoutTab = 2, kWatermarkTab = 3 };

// A control of the sheet's current page.
inline HWND SheetItem(HWND sheet, int id) { return platform::TestUser::PageItem(sheet, id); }
// Whether a check box or radio of the current page is ticked.
inline bool IsTicked(HWND sheet, int id) { return platform::TestUser::CheckState(SheetItem(sheet, id)) == BST_CHECKED; }

// DocumentPropertiesW with DM_PROMPT (and `mode`'s other bits); `act` runs
// once the sheet waits for the user and must close it. The result is
// DocumentPropertiesW's; `shown` tells whether the sheet appeared. With
// `in`, the application's device mode goes in (DM_IN_BUFFER).
LONG RunDocumentSheet(HANDLE printer, const SheetAction& act, DEVMODEW* out = nullptr, DWORD mode = 0,
                      bool* shown = nullptr, DEVMODEW* in = nullptr);
// The document sheet with OK pressed after `act`, opened with the
// application's device mode `in` when one is given; the device mode handed
// back, empty when DocumentPropertiesW did not answer IDOK.
std::vector<BYTE> ChooseOnSheet(HANDLE printer, const SheetAction& act, std::vector<BYTE> in = {});
// PrinterProperties: the queue's device sheet.
BOOL RunDeviceSheet(HANDLE printer, const SheetAction& act, bool* shown = nullptr);

// The texts of the sheet's tabs, in order.
std::vector<std::u16string> PageTitles(HWND sheet);

// The shipped languages, the right-to-left ones last: their flag stays set
// in a process once chosen.
std::vector<platform_testing::ShippedLanguage> ShippedLanguagesRightToLeftLast();
// "7306<code>.dll", the language's library.
std::u16string LanguageLibraryName(const platform_testing::ShippedLanguage& language);
// The language's library beside the plug-in and its word stored, as the
// installer leaves a machine of that language.
void UseLanguage(const platform_testing::ShippedLanguage& language);
// A text of the language's library beside the plug-in; empty when missing.
std::u16string LanguageLibraryText(const platform_testing::ShippedLanguage& language, UINT id);
