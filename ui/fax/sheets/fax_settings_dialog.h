// The fax settings dialog (template 5001): paper, orientation and
// resolution. The choice lives in the controls until SaveToFeatures; each
// change lights the sheet's Apply button.
#pragma once

#include <string>

#include "ui_dialog.h"

// The logo: a picture that opens the maker's support web site when clicked
// (when its template lets it report clicks).
class CLogoCtrl : public CWnd {
public:
    CLogoCtrl();

    static const classlib::MessageMap* ClassMessageMap();
    const classlib::MessageMap* GetMessageMap() const override { return ClassMessageMap(); }

    void OnClicked();

    std::u16string m_link;
};

class CDocPropSheetBaseMFC : public CPropDlg {
public:
    CDocPropSheetBaseMFC(CUIApp* app, HWND parent);

    static const classlib::MessageMap* ClassMessageMap();
    const classlib::MessageMap* GetMessageMap() const override { return ClassMessageMap(); }

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    // Each accepted choice becomes the current entry of its feature; TRUE
    // only when all three were accepted.
    BOOL SaveToFeatures();

    void OnPortrait();
    void OnLandscape();
    void OnSelChange(UINT id);

    int OrientationIndex() const { return m_orientation; }

private:
    void FillPaperList();
    void FillResolutionList();
    void ShowOrientationPicture(int index);
    // PSM_CHANGED to the sheet for the page this dialog lies in.
    void NotifyChange();

    CWnd m_paperList;
    CWnd m_resolutionList;
    CLogoCtrl m_logo;
    int m_orientation = 0; // 0 portrait, 1 landscape, -1 neither button checked
};
