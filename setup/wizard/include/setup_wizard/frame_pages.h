// What both installer frames do with their pages and their boxes: fit the
// frame around a page and show it, grey or enable Close, ask by string id,
// and check rights and system at the start.
#pragma once

#include <string_view>
#include <vector>

#include "platform/win_types.h"
#include "setup_engine/system_checks.h"

// Resizes the frame (no move) so that its client area is the page's.
void FitFrameToPage(HWND frame, HWND page);
// Fits the frame, places the page at its origin, shows it and gives it the focus.
void FitAndShowPageIn(HWND frame, HWND page);
// Greys or enables the system menu's Close.
void EnableFrameCloseItem(HWND frame, bool enabled);

// A box of an installer frame: text by string id (after `before`), caption
// 156, right-to-left reading for Arabic and Hebrew. The answer.
int FrameMessageBox(HWND owner, std::u16string_view languageName, UINT textId, UINT type,
                    std::u16string_view before = {});
// 0 when the frame must close (the user was told): no administrator rights
// (`needAdminText`) or not an NT-family system.
int CheckSystemAndRights(HWND owner, std::u16string_view languageName, UINT needAdminText);

// The configuration's models (MODEL/Model_Info, its "type"), in order.
std::vector<ModelEntry> ReadConfiguredModels();

// Puts the program's own resources back and frees both libraries of a
// frame, clearing the handles so that nothing frees them twice.
void FreeFrameLibraries(HMODULE& languageLibrary, HMODULE& bitmapLibrary);
