#include "platform/machine_batch.h"

#include "machine_db.h"
#include "platform/win_errors.h"

namespace platform {

MachineWriteBatch::MachineWriteBatch() {
    machine_db::BeginThreadBatch();
}

MachineWriteBatch::~MachineWriteBatch() {
    End();
}

DWORD MachineWriteBatch::End() {
    if (ended_)
        return ERROR_SUCCESS;
    ended_ = true;
    return machine_db::EndThreadBatch();
}

} // namespace platform
