// A queue's printer data: values of its PrinterDriverData key, kept with
// their exact type and bytes.
#include "spooler_internal.h"
#include "spooler_plugin.h"

using namespace platform;
using namespace platform::spooler;

DWORD GetPrinterDataW(HANDLE hPrinter, LPCWSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize,
                      LPDWORD pcbNeeded) {
    return Guard([&]() -> DWORD {
        // Noted first: a missing value is an answer a later write changes too.
        plugin::NotePrinterDataRead();
        std::shared_ptr<PrinterHandle> handle;
        if (DWORD rc = QueueHandle(hPrinter, handle); rc != ERROR_SUCCESS)
            return rc;
        if (!pcbNeeded)
            return RPC_X_NULL_REF_POINTER_VALUE;
        if (!pData && nSize != 0)
            return ERROR_INVALID_USER_BUFFER;
        RegKey key;
        if (!RegKey::Open(JoinKey(PrinterKey(handle->name), kPrinterDataKey), key))
            return ERROR_FILE_NOT_FOUND;
        DWORD type = 0;
        std::vector<BYTE> data;
        // A null value name reads the key's unnamed value. Type and bytes come back exactly as
        // stored, with no conversion by type.
        if (!key.Raw(pValueName ? pValueName : u"", type, data))
            return ERROR_FILE_NOT_FOUND;
        if (pType)
            *pType = type;
        *pcbNeeded = static_cast<DWORD>(data.size());
        if (nSize < data.size())
            return ERROR_MORE_DATA;
        std::copy(data.begin(), data.end(), pData);
        return ERROR_SUCCESS;
    });
}

DWORD SetPrinterDataW(HANDLE hPrinter, LPCWSTR pValueName, DWORD Type, const BYTE* pData, DWORD cbData) {
    return Guard([&]() -> DWORD {
        std::shared_ptr<PrinterHandle> handle;
        if (DWORD rc = QueueHandle(hPrinter, handle, PRINTER_ACCESS_ADMINISTER); rc != ERROR_SUCCESS)
            return rc;
        if (!pData && cbData != 0)
            return ERROR_INVALID_PARAMETER;
        // Made before the write, so it captures the running event's kept answers and the state
        // before the change. Written is called only when Change succeeded, to keep those answers
        // under the new state.
        plugin::PrinterDataWrite write(handle->name);
        DWORD rc = Change([&]() -> DWORD {
            RegKey key;
            LONG rc = ERROR_SUCCESS;
            if (RegKey::Create(JoinKey(PrinterKey(handle->name), kPrinterDataKey), key, &rc))
                rc = key.SetRaw(pValueName ? pValueName : u"", Type, pData, cbData);
            return static_cast<DWORD>(rc);
        });
        if (rc == ERROR_SUCCESS)
            write.Written();
        return rc;
    });
}
