// The text watermark dialog: text, font, size, style, angle, position and
// darkness of a text watermark, with a live preview. The name follows the
// text and is made unique; OK stores the record and chooses it.
#pragma once

#include "pages/framework/control_wrappers.h"
#include "pages/watermark/watermark_dialog.h"

class TextWatermarkDialog : public WatermarkDialog {
protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(int id, int code, HWND control) override;
    BOOL OnNotify(NMHDR* header, LRESULT& result) override;
    BOOL OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& answer) override;

private:
    void AttachControls();
    void FillLists();
    void RefreshControls();
    void OnTextChanged();
    void CommitText();
    void OnNameChanged();
    void OnComboChange(int id);
    void OnPercentLeft(CIntEdit& edit, const devmode::I16Field& field);
    void OnAngleTyping();
    void OnAngleLeft();
    void SelectPosition(int id);
    void ChooseColour();
    void CommitTextWatermark();
    void SetAngle(int angle);
    void MakeCheckBoxFonts();
    void DeleteCheckBoxFonts();

    CIntEdit xEdit_;
    CIntEdit yEdit_;
    CIntEdit angleEdit_;
    CIntSpin xSpin_;
    CIntSpin ySpin_;
    CIntSpin angleSpin_;
    CTextEdit nameEdit_;
    CTextEdit textEdit_;
    CCtlWnd sizeBox_;
    CCtlWnd darknessBox_;
    CRadioGroup positionGroup_;
    CRadioCtl centreRadio_;
    CRadioCtl customRadio_;
    std::u16string lastName_; // the last name text accepted in the name field
    HFONT boldFont_ = nullptr;
    HFONT italicFont_ = nullptr;
    bool wired_ = false;
};

inline constexpr DLGPROC TextWatermarkDlgProc = PrintPage::DialogProc<TextWatermarkDialog, PageSlot::TextWatermark>;
