// The advanced options dialog the Layout page opens: toner saving, negative
// image, rotation by 180 degrees, mirror image and print density, with a
// preview of the combination. The choices are written only by OK.
#pragma once

#include <string>

#include "pages/framework/control_wrappers.h"
#include "pages/framework/print_page.h"

class AdvancedDialog : public PrintPage {
public:
    // The preview picture of negative, rotate and mirror.
    static UINT PreviewBitmapId(int negative, int rotate, int mirror);
    UINT PreviewBitmapId() const { return PreviewBitmapId(negative_, rotate_, mirror_); }
    // The tip of an information icon (1448 or 1449), as it would show now.
    std::u16string TipText(int iconId) const;

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(int id, int code, HWND control) override;
    BOOL OnNotify(NMHDR* header, LRESULT& result) override;
    BOOL OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& answer) override;

private:
    void ReadSettings();
    void ShowIcon(int id, bool shown) const;
    void SetDensityPosition(int position) const;
    int DensityPosition() const;
    bool NegativeBlockedByLayout() const; // 2, 4 or 9 pages per sheet, or a zoom other than 100
    short Zoom() const;
    short MultipleUp() const;
    void OnTonerSaving();
    void OnNegative();
    void OnDensity(int code, int position);
    void OnDefaults();
    void OnOk();
    void Changed() const; // repaints the preview and tells the owner page
    void DrawPreview(const DRAWITEMSTRUCT& item) const;

    CRadioCtl tonerBox_;
    CRadioCtl negativeBox_;
    CRadioCtl rotateBox_;
    CRadioCtl mirrorBox_;
    CCtlWnd densitySlider_;
    int densityMaximum_ = 2;
    int densityMinimum_ = 0;
    short tonerSaving_ = 0;
    short density_ = 1;
    short negative_ = 0;
    short rotate_ = 0;
    short mirror_ = 0;
    HWND tonerTip_ = nullptr;
    HWND negativeTip_ = nullptr;
    std::u16string tipText_; // what the last tip asked for points at
};

inline constexpr DLGPROC AdvancedDialogProc = PrintPage::DialogProc<AdvancedDialog, PageSlot::Advanced>;

// Opens the dialog modally over `owner` inside the pages' activation context; 0.
INT_PTR OpenAdvancedDialog(HWND owner, UI_CONTEXT* context);
