#include "core/pdev.h"
#include "core/page_output.h"
#include "devdata/backend_hooks.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/ddi_engine.h"
#include "platform/win_errors.h"
#include "trace/driver_trace.h"

namespace {

BYTE* Block(PDEV* pdev) { return reinterpret_cast<BYTE*>(pdev); }
const BYTE* Block(const PDEV* pdev) { return reinterpret_cast<const BYTE*>(pdev); }

} // namespace

PDEV* AllocPDEV() {
    void* block = std::calloc(1, kPdevSize);
    if (!block) {
        return nullptr;
    }
    // The block is larger than the fields: the record's size is part of its
    // identity, not the size of the structure.
    auto* pdev = new (block) PDEV{};
#if defined(ZERUV_FAX_BUILD) && ZERUV_FAX_BUILD
    new (Block(pdev) + kPrinterPdevSize) FAXBLOCK{};
#endif
    SetPdevIds(pdev);
    return pdev;
}

void FreePDEV(PDEV* pdev) {
    if (!pdev) {
        return;
    }
    // Pending pages and the back end's document buffer go with their record;
    // every other part is trivially destructible, so the block is freed as it is.
    DropPageOutput(pdev);
    ReleaseDocBuffer(pdev);
    std::free(pdev);
}

void SetPdevIds(PDEV* pdev) {
    pdev->beginId = kPdevBeginId;
    pdev->size = kPdevSize;
    std::memcpy(Block(pdev) + kPdevEndIdOffset, &kPdevEndId, sizeof kPdevEndId);
}

DWORD PdevEndId(const PDEV* pdev) {
    DWORD id;
    std::memcpy(&id, Block(pdev) + kPdevEndIdOffset, sizeof id);
    return id;
}

FAXBLOCK* FaxBlock(PDEV* pdev) {
#if defined(ZERUV_FAX_BUILD) && ZERUV_FAX_BUILD
    return std::launder(reinterpret_cast<FAXBLOCK*>(Block(pdev) + kPrinterPdevSize));
#else
    (void)pdev;
    return nullptr;
#endif
}

BOOL bValidatePDEV(const PDEV* pdev) {
    return pdev && pdev->beginId == kPdevBeginId && PdevEndId(pdev) == kPdevEndId;
}

PDEV* ValidatePDEVFromSurfObj(SURFOBJ* pso) {
    PDEV* pdev = pso ? reinterpret_cast<PDEV*>(pso->dhpdev) : nullptr;
    if (!pdev) {
        QV_TRACE(0, "! ValidatePDEVFromSurfObj: NULL pPDev");
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (pdev->beginId != kPdevBeginId) {
        QV_TRACE(0, "! ValidatePDEVFromSurfObj: Invalid PDEV Begin ID (%08lx)", static_cast<unsigned long>(pdev->beginId));
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Checked before the end identifier: a record of the other build is
    // smaller or larger than this build reads.
    if (pdev->size != kPdevSize) {
        QV_TRACE(0, "! ValidatePDEVFromSurfObj: Invalid PDEV size (%ld)", static_cast<long>(pdev->size));
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (PdevEndId(pdev) != kPdevEndId) {
        QV_TRACE(0, "! ValidatePDEVFromSurfObj: Invalid PDEV End ID (%08lx)",
                 static_cast<unsigned long>(PdevEndId(pdev)));
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    pdev->psoLast = pso;
    if (EngCheckAbort(pso)) {
        QV_TRACE(0, "! ValidatePDEVFromSurfObj: EngCheckAbort returns TRUE");
        return nullptr;
    }
    return pdev;
}
