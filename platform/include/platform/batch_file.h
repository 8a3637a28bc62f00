// The machine's batch interpreter: what the shell runs for a ".bat" or
// ".cmd" file. It knows the commands small clean-up batches use: labels and
// goto, del (erase), if [not] exist, echo and rem; "%%" stands for "%" and
// "%NAME%" for an environment variable. Wildcards are not expanded: a del
// with one deletes nothing. A batch that deletes its own file ends there.
#pragma once

#include <string_view>

#include "platform/win_types.h"

namespace platform {

// Runs the batch file (text in the ANSI code page); 0 when it ran to its
// end, 1 when it could not be read or named a label it lacks.
DWORD RunBatchFile(std::u16string_view path);

} // namespace platform
