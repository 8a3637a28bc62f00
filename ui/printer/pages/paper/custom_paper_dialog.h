// The custom paper dialog the Paper page opens: a width and length in
// millimetres or inches, up to 16 named sizes kept in the user's settings
// file, picking and deleting them. It works on the working device mode at
// once; Cancel puts back the paper that was in force.
#pragma once

#include <string>
#include <vector>

#include "pages/framework/control_wrappers.h"
#include "pages/paper/custom_paper_session.h"
#include "pages/framework/print_page.h"
#include "platform/controls.h"

class CustomPaperDialog : public PrintPage {
public:
    const CustomPaperSession& Session() const { return session_; }

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(int id, int code, HWND control) override;
    BOOL OnNotify(NMHDR* header, LRESULT& result) override;
    BOOL OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& answer) override;

private:
    void SetTexts() const;
    void FillNames();
    void SelectWorkingEntry();
    void ShowWorking();
    void SetUnitControls(PaperUnit unit);
    void SetFieldLimits(PaperUnit unit);
    void ShowSizes();
    void RaiseToMinimum(CFloatEdit& field);
    void SwitchUnit(PaperUnit unit);
    void EnableButtons(bool save, bool remove) const;
    void ShowUntitledName() const;
    std::u16string NameText() const;
    void SizeEdited();
    void OnSizeLeft(CFloatEdit& field, bool isWidth);
    void OnStep(const NMUPDOWN& step);
    void OnPick();
    void OnNameTyped();
    SaveOutcome OnSave();
    // OK: a typed size is stored under a name before the dialog closes;
    // false while the name is still asked for.
    bool SaveOnOk();
    void OnDelete();
    void OnDefaults();
    std::vector<std::u16string> FixedPaperNames() const;

    CFloatEdit width_;
    CFloatEdit length_;
    CFloatSpin widthSpin_;
    CFloatSpin lengthSpin_;
    CCtlWnd names_;
    CustomPaperSession session_;
    std::u16string untitled_;
    bool opened_ = false; // the settings file was prepared
};

inline constexpr DLGPROC CustomPaperDialogProc = PrintPage::DialogProc<CustomPaperDialog, PageSlot::CustomPaper>;

// Opens the dialog modally over `owner` inside the pages' activation
// context; 1 after OK, 0 after Cancel.
INT_PTR OpenCustomPaperDialog(HWND owner, UI_CONTEXT* context);

// "Initialize paper error." under the caption "Paper": the settings file
// has no custom paper section and cannot be given one.
void ShowPaperInitError(HWND owner);
