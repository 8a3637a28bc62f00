// The lines that report a finished job: its pages and its spool file, as
// Windows names it and where it lies on this computer.
#pragma once

#include <ostream>

#include "platform/win_types.h"

namespace zeruv_print {

void ReportJob(std::ostream& out, DWORD jobId, DWORD pages);

} // namespace zeruv_print
