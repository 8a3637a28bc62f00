// The uninstall controller's frame; opens empty until its pages exist.
#pragma once

#include "platform/win_types.h"

class CDlg_UnistallMainManage {
public:
    INT_PTR DoModal();
};
