// What DrvResetPDEV carries of a running job from the old record to the new.
#pragma once

#include "platform/win_types.h"

struct PDEV;

// The N-up store and the replay spool move to the new record; FALSE when the
// old record's pending output cannot be flushed.
BOOL CarryRunningJob(PDEV* oldPdev, PDEV* newPdev);
