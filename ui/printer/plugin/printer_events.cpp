// The printer's life events: upgrade of its stored record, and the per-user
// device mode stored when the printer is set up or its cache refreshed.
#include <algorithm>

#include "model/language.h"
#include "model/os_helpers.h"
#include "model/printer_data.h"
#include "platform/libraries.h"
#include "platform/sized_record.h"
#include "plugin/export_guard.h"
#include "plugin/printer_info.h"
#include "plugin/printprops_exports.h"
#include "plugin/ui_context.h"

namespace {

using RevertProc = HANDLE (*)();
using ImpersonateProc = BOOL (*)(HANDLE);

BOOL UpgradePrinter(DWORD level, LPBYTE upgradeInfo) {
    auto* info = reinterpret_cast<DRIVER_UPGRADE_INFO_1*>(upgradeInfo);
    if (level != 1 || info == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    OpenedPrinter printer(info->pPrinterName, PRINTER_ALL_ACCESS);
    if (!printer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<BYTE> record = BuildPrinterDataRecord();
    if (auto stored = ReadPrinterDataValue(printer.get(), PrinterDataPairNames())) {
        std::optional<PrinterDataRecord> old = ParsePrinterDataRecord(*stored);
        if (old && old->version >= kPrinterDataVersion) {
            std::fill(record.begin(), record.end(), 0);
            std::copy_n(stored->begin(), std::min(stored->size(), record.size()), record.begin());
        } else if (old) {
            // An older record keeps what fits of it under the new version and size.
            std::size_t keep = std::min<std::size_t>({old->size, stored->size(), kPrinterDataRecordSize});
            std::fill(record.begin(), record.end(), 0);
            std::copy_n(stored->begin(), keep, record.begin());
            std::vector<BYTE> fresh = BuildPrinterDataRecord();
            std::copy_n(fresh.begin(), 4, record.begin());
        }
    }
    WritePrinterDataValue(printer.get(), record, PrinterDataPairNames());
    return TRUE;
}

// The context's device mode becomes the user's stored one and the printer's default.
void StoreDefaults(HANDLE printer, const std::u16string& userSuffix) {
    UiContextPtr context(CreateUiContext(printer, nullptr));
    if (!context) {
        return;
    }
    WritePrinterDataValue(printer, context->devmode, PrivateDevmodePairNames(userSuffix));
    RecordBlock block;
    auto read = [&](LPBYTE buffer, DWORD size, LPDWORD needed) {
        return GetPrinterW(printer, 8, buffer, size, needed);
    };
    if (ReadSizedRecord(read, block) != SizedRead::Read || block.size() < sizeof(PRINTER_INFO_8W)) {
        return;
    }
    auto* info8 = reinterpret_cast<PRINTER_INFO_8W*>(block.data());
    info8->pDevMode = reinterpret_cast<PDEVMODEW>(context->devmode.data());
    SetPrinterW(printer, 8, block.data(), 0);
}

// The spooler's own security context for the length of a cache refresh. The
// client's is restored on every path out.
class SpoolerSelf {
  public:
    SpoolerSelf() {
        library_ = LoadLibraryW(u"spoolss.dll");
        if (library_ == nullptr) {
            return;
        }
        // Through void(*)(): the function-pointer cast the compiler takes without a warning.
        auto revert = reinterpret_cast<RevertProc>(
            reinterpret_cast<void (*)()>(GetProcAddress(library_, "RevertToPrinterSelf")));
        impersonate_ = reinterpret_cast<ImpersonateProc>(
            reinterpret_cast<void (*)()>(GetProcAddress(library_, "ImpersonatePrinterClient")));
        if (revert == nullptr || impersonate_ == nullptr) {
            return;
        }
        token_ = revert();
        reverted_ = true;
    }
    ~SpoolerSelf() {
        if (reverted_) {
            impersonate_(token_);
        }
        if (library_ != nullptr) {
            FreeLibrary(library_);
        }
    }
    SpoolerSelf(const SpoolerSelf&) = delete;
    SpoolerSelf& operator=(const SpoolerSelf&) = delete;
    bool reverted() const { return reverted_; }

  private:
    HMODULE library_ = nullptr;
    ImpersonateProc impersonate_ = nullptr;
    HANDLE token_ = nullptr;
    bool reverted_ = false;
};

BOOL PrinterEvent(LPWSTR printerName, INT event) {
    // Whose settings these are: the calling user's, read before any revert.
    std::u16string user = UserNameSuffix();
    if (event == PRINTER_EVENT_INITIALIZE) {
        OpenedPrinter printer(printerName, PRINTER_ALL_ACCESS);
        if (!printer) {
            return FALSE;
        }
        StoreDefaults(printer.get(), user);
        return TRUE;
    }
    if (event == PRINTER_EVENT_CACHE_REFRESH) {
        SpoolerSelf self;
        if (!self.reverted()) {
            return FALSE;
        }
        OpenedPrinter printer(printerName, 0);
        if (!printer) {
            return FALSE;
        }
        StoreDefaults(printer.get(), user);
        return TRUE;
    }
    return TRUE;
}

} // namespace

BOOL DrvUpgradePrinter(DWORD Level, LPBYTE pDriverUpgradeInfo) {
    return GuardExport<BOOL>(FALSE, [&] { return UpgradePrinter(Level, pDriverUpgradeInfo); });
}

BOOL DrvPrinterEvent(LPWSTR pPrinterName, INT DriverEvent, DWORD, LPARAM) {
    return GuardExport<BOOL>(FALSE, [&] {
        LanguageLookupScope oneLookup;
        return PrinterEvent(pPrinterName, DriverEvent);
    });
}
