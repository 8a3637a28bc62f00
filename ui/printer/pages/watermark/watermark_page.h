// The Watermark page: the watermark printed on the pages, chosen from the
// user's watermarks, which the page lists, creates, edits and deletes; the
// first-page-only switch, a preview and the overlay form's name.
#pragma once

#include <vector>

#include "model/watermark_defaults.h"
#include "pages/framework/control_wrappers.h"
#include "pages/framework/print_page.h"

class WatermarkPage : public PrintPage {
public:
    // The device mode's watermark; built-in row 0 when it cannot be read.
    WatermarkRecord Chosen() const;
    int PreviewId() const { return previewId_; }

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(int id, int code, HWND control) override;
    BOOL OnNotify(NMHDR* header, LRESULT& result) override;
    void OnApply() override;
    BOOL OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& answer) override;

private:
    void InitPage();
    void FixPreviewSizes() const;
    void SetChosen(const WatermarkRecord& record);
    void FillList();
    bool SelectById(int id);
    int ApplySelection(int currentId);
    void FallBackToFirst();
    void EnableControls(int id);
    void Refresh();
    void ShowOverlayName() const;
    void MarkUntitled();
    void OnSelectionChange();
    void OpenDialog(bool newOne, int kind);
    void OnDelete();
    void OnFirstPageOnly();
    void OnDefaults();
    void InvalidatePreview() const;
    short PrivateShort(const devmode::I16Field& field) const;
    bool Locked() const;

    CCtlWnd list_;
    std::vector<WatermarkRecord> stored_; // in list order
    int previewId_ = 0;
    bool localPrinter_ = true;
};

inline constexpr DLGPROC WatermarkPageProc = PrintPage::PageProc<WatermarkPage, PageSlot::Watermark>;

// The page's defaults in a private part: no watermark on every page, no
// overlay, the default forms folder.
bool ResetWatermarkSettings(devmode::Bytes privatePart);
