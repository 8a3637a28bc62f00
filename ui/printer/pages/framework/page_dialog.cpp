#include "pages/framework/page_dialog.h"

#include "platform/activation_context.h"
#include "platform/dialogs.h"
#include "plugin/sheet_act_ctx.h"
#include "plugin/ui_context.h"

INT_PTR OpenPageDialog(HWND owner, UI_CONTEXT* context, int templateId, DLGPROC proc) {
    if (context == nullptr) {
        return 0;
    }
    HANDLE actCtx = AcquireSheetActCtx();
    ULONG_PTR cookie = 0;
    bool active = actCtx != INVALID_HANDLE_VALUE && ActivateActCtx(actCtx, &cookie);
    const INT_PTR result = DialogBoxParamW(context->languageLibrary, MAKEINTRESOURCEW(templateId), owner, proc,
                                           reinterpret_cast<LPARAM>(context));
    if (active) {
        DeactivateActCtx(0, cookie);
    }
    ReleaseSheetActCtx();
    return result;
}
