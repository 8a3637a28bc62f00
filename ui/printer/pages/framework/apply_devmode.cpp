#include "pages/framework/apply_devmode.h"

#include "cfgfile/change_tracker.h"
#include "devmode/devmode_layout.h"
#include "model/devmode_convert.h"
#include "pages/basic/basic_page.h"
#include "platform/debug_log.h"
#include "platform/win_errors.h"
#include "platform/property_sheets.h"
#include "plugin/ui_context.h"

using namespace devmode;

namespace {

constexpr std::int16_t kManualDuplex = 5;
constexpr std::int16_t kSimplex = 1;

// A settings change the user made since the last snapshot makes the Basic
// page's favourite untitled; the snapshot then follows the committed settings.
void FollowChanges(UI_CONTEXT& context) {
    auto* basic = static_cast<BasicPage*>(FindPageState(PageSlot::Basic));
    if (basic == nullptr || !basic->changeWatch) {
        return;
    }
    printprops::ChangeWatch& watch = *basic->changeWatch;
    watch.ownerPage = static_cast<std::int32_t>(context.snapshotPage);
    if (watch.ownerPage != kNoPage && !watch.tracker) {
        return;
    }
    if (printprops::CheckSettingsChanged(watch, watch.ownerPage, context.settings) == 4) {
        basic->MarkUntitled();
        watch.tracker->Snapshot(context.settings);
    }
}

// False when the caller asked for the settings and they could not be
// copied into its output.
bool CopyOut(UI_CONTEXT& context) {
    DOCUMENTPROPERTYHEADER* header = context.documentHeader;
    if (header == nullptr || (header->fMode & (DM_UPDATE | DM_COPY)) == 0 || header->pdmOut == nullptr) {
        return true;
    }
    Bytes out(reinterpret_cast<std::uint8_t*>(header->pdmOut), header->cbOut);
    return CopyDevmodeOut(context.devmode, out) != FALSE;
}

} // namespace

int ApplyDevmode(HWND page, UI_CONTEXT* context) {
    if (context == nullptr) {
        return 0;
    }
    FollowChanges(*context);
    // Manual duplex prints one side at a time: the driver sees simplex.
    if (Get(context->settings.publicPart, pub::dmDuplex) == kManualDuplex) {
        Set(context->settings.privatePart, priv::Duplex, kManualDuplex);
        Set(context->settings.publicPart, pub::dmDuplex, kSimplex);
    }
    context->changed = 1;
    if (page != nullptr) {
        SetLastError(0);
        if (SetWindowLongPtrW(page, DWLP_MSGRESULT, PSNRET_NOERROR) == 0 && GetLastError() != 0) {
            return 1;
        }
        SendMessageW(GetParent(page), PSM_UNCHANGED, reinterpret_cast<WPARAM>(page), 0);
    }
    if (context->deviceSheet) {
        return 1;
    }
    if (!CopyOut(*context)) {
        // The application must not take an output it never got for OK.
        context->copyOutFailed = true;
        OutputDebugStringW(u"PrintProps: the settings could not be copied to the caller's device mode\n");
        return 1;
    }
    if (context->pfnComPropSheet != nullptr && !context->settingResult) {
        context->settingResult = true;
        context->pfnComPropSheet(context->hComPropSheet, CPSFUNC_SET_RESULT,
                                 reinterpret_cast<LPARAM>(context->hComPropSheet), CPSUI_OK);
        context->settingResult = false;
    }
    return 1;
}
