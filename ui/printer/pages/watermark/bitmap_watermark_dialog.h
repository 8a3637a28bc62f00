// The bitmap watermark dialog: a name, the .bmp file chosen with the
// open-file dialog and the blend switch, with a live preview. OK checks the
// name and the file, stores the record and chooses it.
#pragma once

#include "pages/framework/control_wrappers.h"
#include "pages/watermark/watermark_dialog.h"

class BitmapWatermarkDialog : public WatermarkDialog {
protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(int id, int code, HWND control) override;
    BOOL OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& answer) override;

private:
    void OnNameChanged();
    void OnNameLeft();
    void Browse();
    // 1 or the negative code of CheckWatermarkName / CheckWatermarkPath.
    int CheckName() const;
    int CheckPath() const;
    // Shows the message of a code; for -3 the user's answer (IDYES / IDNO).
    int ReportError(int code) const;
    void CommitBitmapWatermark();

    CEditCtl nameEdit_;
    CEditCtl pathEdit_;
    std::u16string lastName_;
};

inline constexpr DLGPROC BitmapWatermarkDlgProc =
    PrintPage::DialogProc<BitmapWatermarkDialog, PageSlot::BitmapWatermark>;
