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

// A page of the job `jobId` on `queue` failed with `error`: when the queue no
// longer holds the job, it was cancelled there, and the words say so (on a
// fax queue, in the address book, whose cancel makes the fax driver delete
// the job at its first page); else empty.
std::string CancelledInQueue(const std::u16string& queue, DWORD jobId, DWORD error);

} // namespace zeruv_print
