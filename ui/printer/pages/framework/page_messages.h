// The pages' texts and message boxes. A box's owner keeps the UI context in
// its DWLP_USER slot; its texts come from the context's language library,
// a missing one shown as "id:%d missing!". Right-to-left languages get
// right-to-left reading and right alignment.
#pragma once

#include <string_view>

#include <string>

#include "platform/format.h"
#include "platform/win_types.h"
#include "resources/printprops_ids.h"

struct UI_CONTEXT;

// The UI context a page or dialog keeps in DWLP_USER (null when none).
UI_CONTEXT* ContextOf(HWND window);

// String 5005 into `out` (at most 259 characters); the LoadResString result.
int GetUntitledName(std::u16string& out, const UI_CONTEXT* context);
// The untitled name, or "Untitled" when it cannot be had.
std::u16string UntitledNameOr(const UI_CONTEXT* context);
// True when `name` is the localised "<New>" entry (string 5025).
bool IsNewEntryName(std::u16string_view name, const UI_CONTEXT* context);

void ShowWarning(HWND owner, UINT textId);
void ShowError(HWND owner, UINT textId);
// IDYES or IDNO.
int AskYesNo(HWND owner, UINT textId);
// The media name and strings 5001, 5003, 5002 under caption 5004.
void ShowMediaWarning(HWND owner, int mediaType);
// A paper that is printed on one side only was chosen while two-sided
// printing was on: "%s%s%s" of the paper's name as its list shows it and
// strings 5001 and 5003 (it cannot be printed on both sides; two-sided
// printing is turned off), caption 5004, warning icon.
void ShowOneSidedPaperNotice(HWND owner, std::u16string_view paperName);
void ShowPosterDuplexConflict(HWND owner, const UI_CONTEXT* context);
// kind 1: string 2068; kind 2: string 2067.
void ShowWatermarkConflict(HWND owner, int kind, const UI_CONTEXT* context);
void ShowWatermarkConflict2(HWND owner, const UI_CONTEXT* context);
// When the user's settings file is damaged: a warning box owned by the sheet
// says that saved settings which could not be read were left out, and only
// then is the file written anew with what could (so the user is told once).
// Each page that uses the settings stores runs it as it opens, before them;
// the first of one opening to find the file damaged tells it, the others
// keep quiet (a file that cannot be written stays damaged).
void TellOfDamagedSettings(HWND sheet, const UI_CONTEXT* context);

// The string id of a media type's name (ListedMedia); 0 for a type not listed.
UINT MediaNameId(int mediaType);

// A failure text of the pages for the debugger output; whether it was written.
bool DebugTraceText(const std::u16string& text);
template <class... Args> bool DebugTrace(std::u16string_view format, const Args&... args) {
    return DebugTraceText(platform::Format(format, args...));
}
