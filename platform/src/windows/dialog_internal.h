// What a dialog keeps beside its window: its font, its dialog units and
// how it ended.
#pragma once

#include <optional>

#include "platform/test_user.h"
#include "windows/window_internal.h"

namespace platform::windows {

struct DialogData {
    HFONT font = nullptr;
    bool ownsFont = false;
    LONG baseX = 0; // pixels of 4 horizontal dialog units
    LONG baseY = 0; // pixels of 8 vertical dialog units
    LONG_PTR defId = 0;
    bool ended = false;
    INT_PTR result = 0;
    bool modal = false;
    HWND savedFocus = nullptr;
    ~DialogData();
};

std::shared_ptr<DialogData> DialogOf(HWND dialog);

// Builds a dialog from a parsed template; null with the last error set.
HWND CreateDialogFromTemplate(const DialogTemplate& dialogTemplate, HINSTANCE instance, HWND owner, DLGPROC proc,
                              LPARAM param, bool modal);
// The template of a resource, or of bytes in memory; false with the last error set.
bool LoadTemplate(HINSTANCE instance, LPCWSTR name, DialogTemplate& out);
bool ParseTemplate(const void* bytes, DWORD size, DialogTemplate& out);
// Runs a modal dialog's loop until EndDialog; its result (-1 when it failed).
INT_PTR RunModal(HWND dialog, HWND owner);
// Builds a modal dialog from a template and runs it, its owner's top-level
// window disabled meanwhile; its result, or -1 with the last error set.
INT_PTR RunModalFromTemplate(const DialogTemplate& dialogTemplate, HINSTANCE instance, HWND owner, DLGPROC proc,
                             LPARAM param);

// Focus on a dialog's control as the dialog manager gives it: an edit's
// text gets selected.
void FocusDialogControl(HWND control);

// The test user's part in message boxes (test_user.cpp): its answer, if it
// gave one, and the record of every box.
std::optional<int> AnswerMessageBox(const MessageBoxRecord& box);
void RecordMessageBox(const MessageBoxRecord& box);
// The same for popup menus: the command the user picks, if any.
std::optional<UINT> AnswerPopupMenu(const PopupMenuRecord& menu);
void RecordPopupMenu(const PopupMenuRecord& menu);

// Forgets the test user's answers and records of common dialogs
// (common_dialogs.cpp): a new test user starts afresh.
void ResetCommonDialogAnswers();

// A program in its own process takes its script (test_user_script.cpp)
// the first time it waits for the user; what the script should know of is
// noted in its result file.
void PlayScriptIfAny();
void NoteForScript(const std::string& line);
// Called when a program's own message loop (GetMessageW) has nothing to
// do: a script with a "window" block acts on the thread's active window.
// True when it acted.
bool ProgramLoopIdle();
// Called as a visible top-level window of the program is about to be
// hidden: a script with a "closing" block acts on the window's last look.
void TopLevelWindowHiding(HWND window);

// Called when a modal loop has nothing to do: true when the test user
// acted (test_user.cpp); it may end the dialog.
bool ModalIdle(HWND dialog);

} // namespace platform::windows
