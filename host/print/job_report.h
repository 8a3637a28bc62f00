// The lines that report a job: its pages and its spool file, as Windows
// names it and where it lies on this computer, or why it failed.
#pragma once

#include <ostream>
#include <string>

#include "platform/win_types.h"

namespace zeruv_print {

void ReportJob(std::ostream& out, DWORD jobId, DWORD pages);

// Why a page or the document's end failed: GDI answers
// ERROR_PRINT_CANCELLED whenever the driver gave up.
std::string PrintFailure(DWORD error);

} // namespace zeruv_print
