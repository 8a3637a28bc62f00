// The job stream's chunks handed to the core's SendToSpooler with the
// record's replay state.
#pragma once

#include "core/pdev.h"
#include "printer/job_stream.h"

StreamSink SpoolSink(PDEV* pdev);
// Page chunks kept for replay as replay page `page` (written after the
// record's count moved on).
StreamSink SpoolSink(PDEV* pdev, DWORD page);
