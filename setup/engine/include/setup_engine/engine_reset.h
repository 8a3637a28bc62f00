// Puts the engine's process-wide state back as it is at program start
// (no document, empty heading, 64-bit build, program's own resources, the
// machine's system calls). For tests.
#pragma once

void ResetSetupEngine();
