// The About dialog (template 5002): the driver name, the version, the
// rights statement and the button that opens the maker's support web site.
#pragma once

#include "ui_dialog.h"

// The plug-in's file and product version, shown as it stands.
inline constexpr char16_t kFaxPropsVersion[] = u"1.0.0.2";

class CDevPropSheetAboutMFC : public CPropDlg {
public:
    CDevPropSheetAboutMFC(CUIApp* app, HWND parent);

    static const classlib::MessageMap* ClassMessageMap();
    const classlib::MessageMap* GetMessageMap() const override { return ClassMessageMap(); }

    BOOL OnInitDialog() override;
    void OnSupport();
};
