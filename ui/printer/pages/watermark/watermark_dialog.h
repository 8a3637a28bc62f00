// What the text and bitmap watermark dialogs share: new or edit mode, the
// record being edited (kept in the dialog's own state, never process-wide),
// the preview box of the orientation, the pictures and the final store step.
#pragma once

#include <span>

#include "model/watermark_defaults.h"
#include "pages/framework/print_page.h"

class WatermarkDialog : public PrintPage {
public:
    // Set by the opener before the dialog starts.
    void SetEditMode(bool edit) { editMode_ = edit; }
    bool EditMode() const { return editMode_; }
    const WatermarkRecord& Record() const { return record_; }

protected:
    struct Picture {
        int controlId;
        UINT bitmapId;
    };
    // The starting record: the template row in new mode, else the device mode's watermark.
    void LoadRecord(std::size_t templateRow);
    // Shows the preview box of the orientation and hides (and disables) the other.
    void ChoosePreviewBox();
    void RedrawPreview() const;
    bool IsPoster() const;
    // The preview and the pictures (at their own size, top-left); FALSE for other items.
    BOOL DrawItem(const DRAWITEMSTRUCT& item, std::span<const Picture> pictures) const;
    // The record becomes the device mode's watermark and the dialog ends with OK.
    void FinishWithRecord();

    WatermarkRecord record_{};
    bool editMode_ = false;
    int previewId_ = 0;
};

// The orientation of the context's device mode, 1 (portrait) when unreadable.
int WatermarkOrientation(UI_CONTEXT* context);

// Opens the text (kind 1) or bitmap (other kinds) watermark dialog over
// `owner` in the pages' activation context; 1 for OK, else 0.
INT_PTR OpenWatermarkDialog(HWND owner, UI_CONTEXT* context, int kind, bool editMode);
