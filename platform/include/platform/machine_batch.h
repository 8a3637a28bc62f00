// Writes to the machine's registry and spooler state made together: while a
// MachineWriteBatch lives on a thread, that thread's writes are committed to
// the machine's database together instead of one by one. Each write still
// succeeds or fails by itself, and reads on the thread see it at once; other
// processes see the writes once committed. The batch commits early when
// another thread of the process needs the database, and before its thread
// waits, sleeps, starts a process or messages another process's window.
#pragma once

#include "platform/win_types.h"

namespace platform {

class MachineWriteBatch {
  public:
    MachineWriteBatch();
    ~MachineWriteBatch();
    MachineWriteBatch(const MachineWriteBatch&) = delete;
    MachineWriteBatch& operator=(const MachineWriteBatch&) = delete;

    // Ends the batch now: ERROR_SUCCESS when every commit of the batch held,
    // else the fault of the first that did not (its writes are lost).
    DWORD End();

  private:
    bool ended_ = false;
};

} // namespace platform
