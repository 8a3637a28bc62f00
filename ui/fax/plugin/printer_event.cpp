// DrvPrinterEvent: when the fax queue is set up, its default fax device mode
// becomes the printer's global default.
#include <array>
#include <vector>

#include "cfg_file.h"
#include "fax_export_guard.h"
#include "faxprops_exports.h"
#include "platform/opened_printer.h"
#include "platform/registry.h"
#include "platform/sized_record.h"
#include "ui_app.h"

namespace {

void StoreDefaultDevmode(HANDLE printer) {
    std::array<std::uint8_t, kFaxDevmodeSize> devmode{};
    CUIApp app;
    CDevmode* object = app.GetUIData(printer)->GetDevmode();
    if (object == nullptr || !object->GetDefDevmode(devmode)) {
        FAX_WARNING(kFaxPropsSource, u"DrvPrinterEvent GetDefDevmode failed!");
        return;
    }
    if (SetPrinterDataW(printer, u"PrivateData", REG_BINARY, devmode.data(), kFaxDevmodeSize) !=
        ERROR_SUCCESS)
        FAX_WARNING(kFaxPropsSource, u"DrvPrinterEvent SetPrinterData failed!");
    RecordBlock block;
    auto read = [&](LPBYTE buffer, DWORD size, LPDWORD needed) {
        return GetPrinterW(printer, 8, buffer, size, needed);
    };
    SizedRead got = ReadSizedRecord(read, block);
    if (got == SizedRead::NoMemory) {
        FAX_WARNING(kFaxPropsSource, u"DrvPrinterEvent malloc failed!");
        return;
    }
    if (got != SizedRead::Read || block.size() < sizeof(PRINTER_INFO_8W)) {
        FAX_WARNING(kFaxPropsSource, u"DrvPrinterEvent GetPrinter failed! err:%d", GetLastError());
        return;
    }
    reinterpret_cast<PRINTER_INFO_8W*>(block.data())->pDevMode = reinterpret_cast<PDEVMODEW>(devmode.data());
    if (!SetPrinterW(printer, 8, block.data(), 0))
        FAX_WARNING(kFaxPropsSource, u"DrvPrinterEvent SetPrinter failed! err:%d", GetLastError());
}

} // namespace

BOOL DrvPrinterEvent(LPWSTR pPrinterName, INT DriverEvent, DWORD, LPARAM) {
    BOOL result = GuardFaxExport<BOOL>(FALSE, [&]() -> BOOL {
        // One parse of the configuration file for the whole event, the
        // conversions the spooler asks for meanwhile included.
        CfgParseScope oneParse;
        FAX_INFO(u"DrvPrinterEvent event:%d------------->", DriverEvent);
        if (DriverEvent != PRINTER_EVENT_INITIALIZE)
            return TRUE;
        FAX_INFO(u"DrvPrinterEvent Initialize");
        OpenedPrinter printer(pPrinterName, PRINTER_ALL_ACCESS);
        if (!printer)
            return FALSE;
        StoreDefaultDevmode(printer.get());
        return TRUE;
    });
    FAX_INFO(u"<----------- DrvPrinterEvent return=%d\n\n", result);
    return result;
}
