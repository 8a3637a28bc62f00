// Trace sources of the property sheets and their dialogs, as the log has
// always named them.
#pragma once

#include "fax_trace.h"

inline constexpr char kPropSheetSource[] = ".\\PropSheet.cpp";
inline constexpr char kDocPropSheetSource[] = ".\\DocPropSheet.cpp";
inline constexpr char kDevPropSheetSource[] = ".\\DevPropSheet.cpp";
inline constexpr char kUserInterfaceSource[] = ".\\UserInterface.cpp";
inline constexpr char kUiDialogSource[] = ".\\UIDialoag.cpp";
inline constexpr char kDocBaseSource[] = ".\\DocBaseMFC.cpp";
inline constexpr char kDevBaseSource[] = ".\\DevBaseMFC.cpp";
