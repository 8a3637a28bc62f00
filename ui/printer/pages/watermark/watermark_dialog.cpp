#include "pages/watermark/watermark_dialog.h"

#include <memory>

#include "devmode/devmode_layout.h"
#include "model/public_values.h"
#include "pages/watermark/bitmap_watermark_dialog.h"
#include "pages/framework/page_bitmaps.h"
#include "pages/watermark/text_watermark_dialog.h"
#include "pages/watermark/watermark_preview.h"
#include "platform/activation_context.h"
#include "platform/bitmap_file.h"
#include "platform/dialogs.h"
#include "platform/records.h"
#include "plugin/sheet_act_ctx.h"
#include "plugin/ui_context.h"
#include "resources/printprops_ids.h"

using namespace devmode;

namespace {

constexpr short kPoster = 22;

} // namespace

int WatermarkOrientation(UI_CONTEXT* context) {
    SHORT orientation = 1;
    if (context == nullptr || GetPublicValue(&context->settings, DM_ORIENTATION, &orientation) != S_OK)
        return 1;
    return orientation;
}

void WatermarkDialog::LoadRecord(std::size_t templateRow) {
    record_ = WatermarkDefault(templateRow);
    if (editMode_ && Context() != nullptr) {
        ConstBytes chosen = Get(ConstBytes(Settings()->privatePart), priv::WatermarkData);
        if (chosen.size() == record_.size())
            std::copy(chosen.begin(), chosen.end(), record_.begin());
    }
}

void WatermarkDialog::ChoosePreviewBox() {
    const bool portrait = WatermarkOrientation(Context()) == 1;
    previewId_ = portrait ? IDC_WM_PREVIEW : IDC_WM_PREVIEW_LANDSCAPE;
    const int hidden = portrait ? IDC_WM_PREVIEW_LANDSCAPE : IDC_WM_PREVIEW;
    if (HWND box = Item(previewId_))
        ShowWindow(box, SW_SHOW);
    if (HWND box = Item(hidden)) {
        ShowWindow(box, SW_HIDE);
        EnableWindow(box, FALSE);
    }
}

void WatermarkDialog::RedrawPreview() const {
    if (HWND box = Item(previewId_))
        InvalidateRect(box, nullptr, TRUE);
}

bool WatermarkDialog::IsPoster() const {
    return Context() != nullptr && Get(Settings()->privatePart, priv::MultipleUp) == kPoster;
}

BOOL WatermarkDialog::DrawItem(const DRAWITEMSTRUCT& item, std::span<const Picture> pictures) const {
    if (static_cast<int>(item.CtlID) == previewId_) {
        DrawWatermarkPreview(item, WatermarkOrientation(Context()), record_);
        return TRUE;
    }
    for (const Picture& p : pictures) {
        if (static_cast<int>(item.CtlID) != p.controlId)
            continue;
        FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_3DFACE));
        HBITMAP picture = LoadBitmapW(BitmapLibrary(), MAKEINTRESOURCEW(p.bitmapId));
        if (std::shared_ptr<platform::DecodedBitmap> bits = platform::LookupBitmap(picture)) {
            RECT place{item.rcItem.left, item.rcItem.top, item.rcItem.left + bits->width,
                       item.rcItem.top + bits->height};
            DrawBitmapStretched(item.hDC, picture, place);
            platform::RemoveBitmap(picture);
        }
        return TRUE;
    }
    return FALSE;
}

void WatermarkDialog::FinishWithRecord() {
    if (Context() != nullptr) {
        Bytes target = Get(Bytes(Settings()->privatePart), priv::WatermarkData);
        std::copy(record_.begin(), record_.end(), target.begin());
    }
    EndDialog(Window(), 1);
}

INT_PTR OpenWatermarkDialog(HWND owner, UI_CONTEXT* context, int kind, bool editMode) {
    if (context == nullptr)
        return 0;
    const bool text = kind == wm::kKindText;
    WatermarkDialog* state =
        text ? static_cast<WatermarkDialog*>(GetPageStateOf<TextWatermarkDialog>(PageSlot::TextWatermark))
             : static_cast<WatermarkDialog*>(GetPageStateOf<BitmapWatermarkDialog>(PageSlot::BitmapWatermark));
    if (state == nullptr)
        return 0;
    state->SetEditMode(editMode);
    HANDLE actCtx = AcquireSheetActCtx();
    ULONG_PTR cookie = 0;
    bool active = actCtx != INVALID_HANDLE_VALUE && ActivateActCtx(actCtx, &cookie);
    INT_PTR result = DialogBoxParamW(context->languageLibrary,
                                     MAKEINTRESOURCEW(text ? IDD_TEXT_WATERMARK : IDD_BITMAP_WATERMARK), owner,
                                     text ? TextWatermarkDlgProc : BitmapWatermarkDlgProc,
                                     reinterpret_cast<LPARAM>(context));
    if (active)
        DeactivateActCtx(0, cookie);
    ReleaseSheetActCtx();
    return result == 1 ? 1 : 0;
}
