// The print command: page images or the built-in test page printed to a
// queue of the machine through GDI and the queue's rendering driver.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "platform/win_types.h"

namespace zeruv_print {

// Runs the command with its arguments (without the program name); reports
// to `out` and `err`. Exit code 0 on success, 1 when printing failed, 2 for
// a bad command line. On success `printedJob`, when given, receives the job's id.
int RunPrintCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                    DWORD* printedJob = nullptr);

} // namespace zeruv_print
