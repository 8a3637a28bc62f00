// The machine's local queues and the jobs in each, as a user sees them in
// the queues' windows.
#pragma once

#include <functional>
#include <string>

#include "platform/spooler.h"

namespace zeruv_run {

// Calls `each` with every job of every local queue, the queue opened with
// `access` (the printer's record and its handle given too).
void ForEachQueuedJob(ACCESS_MASK access,
                      const std::function<void(const PRINTER_INFO_2W& queue, HANDLE handle, const JOB_INFO_2W& job)>& each);

} // namespace zeruv_run
