// DrvConvertDevMode: conversion between device-mode versions and the
// driver's default device mode.
#include <algorithm>

#include "devmode/devmode_layout.h"
#include "model/default_devmode.h"
#include "model/devmode_convert.h"
#include "model/language.h"
#include "model/process_state.h"
#include "platform/text.h"
#include "plugin/caller_devmode.h"
#include "plugin/export_guard.h"
#include "plugin/printer_info.h"
#include "plugin/printprops_exports.h"

using namespace devmode;

namespace {

constexpr LONG kDevmodeBytes = static_cast<LONG>(kDevmodeSize);
// The 3.51 form: 192 public and 112 private bytes.
constexpr WORD k351PublicSize = 192;
constexpr WORD k351PrivateSize = 112;
constexpr LONG k351Bytes = k351PublicSize + k351PrivateSize;

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

BOOL Convert(PDEVMODEW in, PDEVMODEW out, PLONG size) {
    if (out == nullptr || in == nullptr) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    Bytes target = CallerDevmode(out);
    if (*size < 0 || static_cast<std::size_t>(*size) < target.size() ||
        ConvertDevmode(target, CallerDevmode(in)) == 0) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    *size = static_cast<LONG>(target.size());
    return TRUE;
}

BOOL Convert351(PDEVMODEW in, PDEVMODEW out, PLONG size) {
    if (*size < k351Bytes || out == nullptr) {
        *size = k351Bytes;
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    if (in == nullptr) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    Bytes target(reinterpret_cast<std::uint8_t*>(out), static_cast<std::size_t>(k351Bytes));
    Set(target, pub::dmSpecVersion, static_cast<std::int16_t>(0x320));
    Set(target, pub::dmSize, static_cast<std::int16_t>(k351PublicSize));
    Set(target, pub::dmDriverVersion, static_cast<std::int16_t>(0x350));
    Set(target, pub::dmDriverExtra, static_cast<std::int16_t>(k351PrivateSize));
    ConvertDevmode(target, CallerDevmode(in));
    *size = k351Bytes;
    return TRUE;
}

BOOL DriverDefault(LPWSTR printerName, PDEVMODEW out, PLONG size) {
    if (*size < kDevmodeBytes || out == nullptr) {
        *size = kDevmodeBytes;
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    *size = kDevmodeBytes;
    OpenedPrinter printer(printerName, 0);
    if (!printer) {
        return FALSE;
    }
    RecordBlock info = GetPrinterDriverInfo(printer.get(), 2);
    if (info.size() < sizeof(DRIVER_INFO_2W)) {
        return FALSE;
    }
    const auto* driver = reinterpret_cast<const DRIVER_INFO_2W*>(info.data());
    std::u16string name = driver->pName != nullptr
                              ? std::u16string(driver->pName, platform::WideLength(driver->pName))
                              : std::u16string();
    // The spooler asks for these defaults before any UI context of the
    // process has named the driver (inside the first GetPrinter of a
    // printer event or a sheet): its name comes first, so that the defaults
    // speak the language installed for it, not the system's.
    SetDriverName(name);
    Bytes target(reinterpret_cast<std::uint8_t*>(out), kDevmodeSize);
    return InitDefaultDevmode(target, name);
}

} // namespace

BOOL DrvConvertDevMode(LPWSTR pPrinterName, PDEVMODEW pdmIn, PDEVMODEW pdmOut, PLONG pcbNeeded, DWORD fMode) {
    return GuardExport<BOOL>(FALSE, [&]() -> BOOL {
        LanguageLookupScope oneLookup;
        if (pcbNeeded == nullptr) {
            return Fail(ERROR_INVALID_PARAMETER);
        }
        switch (fMode) {
        case CDM_CONVERT:
            return Convert(pdmIn, pdmOut, pcbNeeded);
        case CDM_CONVERT351:
            return Convert351(pdmIn, pdmOut, pcbNeeded);
        case CDM_DRIVER_DEFAULT:
            return DriverDefault(pPrinterName, pdmOut, pcbNeeded);
        default:
            return FALSE;
        }
    });
}
