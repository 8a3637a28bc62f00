// Spooler records the exports read, each in a block the caller owns.
#pragma once

#include <string>
#include <vector>

#include "platform/opened_printer.h"
#include "platform/sized_record.h"
#include "platform/spooler.h"

// GetPrinterDriverW of the current environment; empty when the spooler
// cannot give it.
RecordBlock GetPrinterDriverInfo(HANDLE printer, DWORD level);
// GetJobW level 2 into a zeroed block; empty on failure.
std::vector<BYTE> GetJobInfo2(HANDLE printer, DWORD jobId);
