// Common dialogs answered by the test user: the file and colour choosers
// show nothing; the answer comes in, the call is recorded.
#include <deque>
#include <mutex>

#include "platform/common_dialogs.h"
#include "windows/dialog_internal.h"

namespace platform::windows {
namespace {

// Queued test answers are taken first in, first out, one per dialog call, and every call is
// recorded whether answered or not; all of it is guarded by lock.
struct Answers {
    std::mutex lock;
    std::deque<std::pair<std::u16string, DWORD>> files; // path, file type chosen (0: as offered)
    std::deque<COLORREF> colors;
    std::vector<CommonDialogRecord> records;
};

Answers& A() {
    static Answers* a = new Answers;
    return *a;
}

// Kept per thread, so CommDlgExtendedError reports the calling thread's last dialog call.
thread_local DWORD lastError = 0;

// The filter's pairs ("Text\0*.txt\0All\0*.*\0\0") joined by '|'.
std::u16string FilterText(LPCWSTR filter) {
    std::u16string out;
    // Steps past each string's terminator and stops at the empty string that ends the list. For
    // example, "Text\0*.txt\0\0" gives "Text|*.txt", and a null filter gives an empty string.
    for (LPCWSTR at = filter; at && *at; at += std::char_traits<char16_t>::length(at) + 1) {
        if (!out.empty())
            out += u'|';
        out += at;
    }
    return out;
}

BOOL ChooseFile(LPOPENFILENAMEW request, const char16_t* kind) {
    if (!request || request->lStructSize < sizeof(OPENFILENAMEW) || !request->lpstrFile || request->nMaxFile == 0) {
        // A struct that is too small gives CDERR_STRUCTSIZE; a null request, a missing file buffer
        // or a zero buffer size gives CDERR_INITIALIZATION.
        lastError = request && request->lStructSize < sizeof(OPENFILENAMEW) ? CDERR_STRUCTSIZE : CDERR_INITIALIZATION;
        return FALSE;
    }
    CommonDialogRecord record;
    record.kind = kind;
    record.owner = request->hwndOwner;
    record.title = WideFrom(request->lpstrTitle);
    record.filter = FilterText(request->lpstrFilter);
    record.initialDir = WideFrom(request->lpstrInitialDir);
    record.initialFile = WideFrom(request->lpstrFile);
    record.flags = request->Flags;
    std::u16string chosen;
    {
        std::lock_guard g(A().lock);
        // With no answer queued, chosen stays empty and the call is recorded unanswered, returning
        // FALSE with error 0, as a cancelled dialog does.
        if (!A().files.empty()) {
            chosen = std::move(A().files.front().first);
            // A file type of 0 leaves nFilterIndex as the caller set it.
            if (A().files.front().second != 0)
                request->nFilterIndex = A().files.front().second;
            A().files.pop_front();
        }
    }
    lastError = 0;
    if (!chosen.empty()) {
        std::size_t slash = chosen.find_last_of(u"\\/");
        std::size_t nameAt = slash == std::u16string::npos ? 0 : slash + 1;
        std::size_t dot = chosen.find_last_of(u'.');
        // The default extension goes to a name typed without one.
        if ((dot == std::u16string::npos || dot < nameAt) && request->lpstrDefExt && *request->lpstrDefExt) {
            chosen += u'.';
            dot = chosen.size() - 1;
            chosen += request->lpstrDefExt;
        }
        // When the path doesn't fit, the queued answer is still used up, and the call is recorded
        // unanswered and returns FALSE.
        if (chosen.size() + 1 > request->nMaxFile) {
            // The size needed goes into the buffer's first unit, as Windows does.
            if (request->nMaxFile >= 1)
                request->lpstrFile[0] = static_cast<WCHAR>(std::min<std::size_t>(chosen.size() + 1, 0xFFFF));
            lastError = FNERR_BUFFERTOOSMALL;
        } else {
            CopyOut(chosen, request->lpstrFile, static_cast<int>(request->nMaxFile));
            request->nFileOffset = static_cast<WORD>(nameAt);
            // The index lands just past the dot (12 in the example above), or at the terminator
            // when the name has no extension.
            request->nFileExtension =
                static_cast<WORD>(dot == std::u16string::npos || dot < nameAt ? chosen.size() : dot + 1);
            if (request->lpstrFileTitle && request->nMaxFileTitle)
                CopyOut(std::u16string_view(chosen).substr(nameAt), request->lpstrFileTitle,
                        static_cast<int>(request->nMaxFileTitle));
            record.answered = true;
            record.file = chosen;
        }
    }
    // The lock is taken again to record the call, after the request fields have been written
    // without it.
    std::lock_guard g(A().lock);
    A().records.push_back(record);
    return record.answered ? TRUE : FALSE;
}

} // namespace

void ResetCommonDialogAnswers() {
    std::lock_guard g(A().lock);
    A().files.clear();
    A().colors.clear();
    A().records.clear();
}

} // namespace platform::windows

using namespace platform;
using namespace platform::windows;

BOOL GetOpenFileNameW(LPOPENFILENAMEW request) { return ChooseFile(request, u"open"); }

BOOL GetSaveFileNameW(LPOPENFILENAMEW request) { return ChooseFile(request, u"save"); }

BOOL ChooseColorW(LPCHOOSECOLORW request) {
    if (!request || request->lStructSize < sizeof(CHOOSECOLORW)) {
        lastError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    lastError = 0;
    CommonDialogRecord record;
    record.kind = u"color";
    record.owner = request->hwndOwner;
    record.flags = request->Flags;
    // The caller's starting colour is recorded only when CC_RGBINIT marks it as set.
    record.color = (request->Flags & CC_RGBINIT) ? request->rgbResult : 0;
    std::lock_guard g(A().lock);
    if (!A().colors.empty()) {
        // With no answer queued, rgbResult is left as the caller gave it.
        request->rgbResult = record.color = A().colors.front();
        A().colors.pop_front();
        record.answered = true;
    }
    A().records.push_back(record);
    return record.answered ? TRUE : FALSE;
}

DWORD CommDlgExtendedError() { return lastError; }

namespace platform {

void TestUser::AnswerFileDialog(std::u16string path, DWORD fileType) {
    std::lock_guard g(A().lock);
    // A file type of 0 keeps the filter index the dialog was offered.
    A().files.push_back({std::move(path), fileType});
}

void TestUser::AnswerColorDialog(COLORREF color) {
    std::lock_guard g(A().lock);
    A().colors.push_back(color);
}

std::vector<CommonDialogRecord> TestUser::CommonDialogs() const {
    std::lock_guard g(A().lock);
    return A().records;
}

} // namespace platform
