#include "pages/framework/page_messages.h"

#include "cfgfile/settings_store.h"
#include "model/listed_values.h"
#include "model/process_state.h"
#include "model/res_string.h"
#include "platform/codepages.h"
#include "platform/debug_log.h"
#include "platform/dialogs.h"
#include "platform/format.h"
#include "platform/window.h"
#include "plugin/ui_context.h"

namespace {

constexpr int kTextChars = 260;

HINSTANCE LibraryOf(const UI_CONTEXT* context) { return context != nullptr ? context->languageLibrary : nullptr; }

std::u16string Text(const UI_CONTEXT* context, UINT id) { return LoadResText(LibraryOf(context), id, kTextChars); }

int Box(HWND owner, const UI_CONTEXT* context, const std::u16string& text, UINT captionId, UINT style) {
    if (IsRightToLeft()) {
        style |= MB_RTLREADING | MB_RIGHT;
    }
    std::u16string caption = Text(context, captionId);
    return MessageBoxW(owner, text.c_str(), caption.c_str(), style);
}

} // namespace

UI_CONTEXT* ContextOf(HWND window) {
    return window != nullptr ? reinterpret_cast<UI_CONTEXT*>(GetWindowLongPtrW(window, DWLP_USER)) : nullptr;
}

int GetUntitledName(std::u16string& out, const UI_CONTEXT* context) {
    // Stored as the favourite's name, so never the "missing" marker.
    out = LoadStoredResText(LibraryOf(context), IDS_UNTITLED, kTextChars);
    return static_cast<int>(out.size());
}

std::u16string UntitledNameOr(const UI_CONTEXT* context) {
    std::u16string name;
    if (context == nullptr || GetUntitledName(name, context) == 0) {
        return u"Untitled";
    }
    return name;
}

bool IsNewEntryName(std::u16string_view name, const UI_CONTEXT* context) {
    return name == Text(context, IDS_NEW_ENTRY);
}

void ShowWarning(HWND owner, UINT textId) {
    const UI_CONTEXT* context = ContextOf(owner);
    Box(owner, context, Text(context, textId), IDS_WARNING_CAPTION, MB_ICONWARNING | MB_OK);
}

void ShowError(HWND owner, UINT textId) {
    const UI_CONTEXT* context = ContextOf(owner);
    Box(owner, context, Text(context, textId), IDS_ERROR_CAPTION, MB_ICONERROR | MB_OK);
}

int AskYesNo(HWND owner, UINT textId) {
    const UI_CONTEXT* context = ContextOf(owner);
    return Box(owner, context, Text(context, textId), IDS_WARNING_CAPTION, MB_ICONWARNING | MB_YESNO);
}

UINT MediaNameId(int mediaType) {
    for (const ListedMedium& row : ListedMedia()) {
        if (row.type == static_cast<DWORD>(mediaType)) {
            return row.nameId;
        }
    }
    return 0;
}

void ShowMediaWarning(HWND owner, int mediaType) {
    const UI_CONTEXT* context = ContextOf(owner);
    UINT nameId = MediaNameId(mediaType);
    // A type without a name warns with the sentence alone.
    std::u16string name = nameId != 0 ? Text(context, nameId) : std::u16string();
    std::u16string text =
        platform::Format(u"%s%s%s%s", name, Text(context, IDS_MEDIA_WARNING_1), Text(context, IDS_MEDIA_WARNING_3),
                         Text(context, IDS_MEDIA_WARNING_2));
    Box(owner, context, text, IDS_CONFLICT_CAPTION, MB_ICONWARNING);
}

void ShowOneSidedPaperNotice(HWND owner, std::u16string_view paperName) {
    const UI_CONTEXT* context = ContextOf(owner);
    std::u16string text = platform::Format(u"%s%s%s", std::u16string(paperName), Text(context, IDS_MEDIA_WARNING_1),
                                           Text(context, IDS_MEDIA_WARNING_3));
    Box(owner, context, text, IDS_CONFLICT_CAPTION, MB_ICONWARNING);
}

void ShowPosterDuplexConflict(HWND owner, const UI_CONTEXT* context) {
    Box(owner, context, Text(context, IDS_POSTER_DUPLEX), IDS_CONFLICT_CAPTION, MB_ICONWARNING);
}

void ShowWatermarkConflict(HWND owner, int kind, const UI_CONTEXT* context) {
    Box(owner, context, Text(context, kind == 1 ? IDS_WATERMARK_CONFLICT_1 : IDS_WATERMARK_CONFLICT_2), IDS_CONFLICT_CAPTION, MB_ICONWARNING);
}

void ShowWatermarkConflict2(HWND owner, const UI_CONTEXT* context) {
    Box(owner, context, Text(context, IDS_WATERMARK_CONFLICT_2), IDS_CONFLICT_CAPTION, MB_ICONWARNING);
}

void TellOfDamagedSettings(HWND sheet, const UI_CONTEXT* context) {
    if ((context && context->settingsDamageTold) || !printprops::IsSettingsFileDamaged())
        return;
    if (context)
        context->settingsDamageTold = true;
    Box(sheet, context, Text(context, IDS_SETTINGS_DAMAGED), IDS_WARNING_CAPTION, MB_ICONWARNING | MB_OK);
    printprops::RepairSettingsFile();
}

bool DebugTraceText(const std::u16string& text) {
    std::string narrow = platform::WideToAnsi(text);
    OutputDebugStringA(narrow.c_str());
    return true;
}
