// A printer interface library for the spooler's tests: it answers like a
// plug-in and records every call with its arguments. Tests read the record
// through its export TestPluginLog.
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/printer_interface.h"
#include "platform/registry.h"
#include "platform/spooler.h"

namespace {

std::mutex logMutex;
std::string log;

// A null pointer gives an empty string, and units above 127 become '?'.
std::string Narrow(const WCHAR* text) {
    std::string out;
    for (; text && *text; ++text)
        out += static_cast<char>(*text < 128 ? *text : '?');
    return out;
}

void Record(const std::string& line) {
    std::lock_guard lock(logMutex);
    log += line;
    log += '\n';
}

// Bytes of private data after the public DEVMODEW. kDevModeSize is the full size this driver
// reports and requires.
constexpr WORD kPrivateSize = 80;
constexpr LONG kDevModeSize = sizeof(DEVMODEW) + kPrivateSize;

// The caller must supply kDevModeSize bytes. The public part is zeroed, the name is truncated so
// it keeps its terminator, and copies and orientation get defaults. The private tail gets a
// non-zero fill.
void FillDefault(DEVMODEW* dm, const WCHAR* name) {
    std::memset(dm, 0, kDevModeSize);
    for (int i = 0; name && name[i] && i < CCHDEVICENAME - 1; ++i)
        dm->dmDeviceName[i] = name[i];
    dm->dmSpecVersion = 0x401;
    dm->dmSize = sizeof(DEVMODEW);
    dm->dmDriverExtra = kPrivateSize;
    dm->dmFields = DM_COPIES | DM_ORIENTATION;
    dm->dmCopies = 1;
    dm->dmOrientation = DMORIENT_PORTRAIT;
    std::memset(reinterpret_cast<BYTE*>(dm) + sizeof(DEVMODEW), 0xAB, kPrivateSize);
}

} // namespace

#define EXPORT extern "C" __attribute__((visibility("default")))

// A snapshot copied under the lock into a static string; the pointer is valid until the next call.
EXPORT const char* TestPluginLog() {
    std::lock_guard lock(logMutex);
    static std::string copy;
    copy = log;
    return copy.c_str();
}

EXPORT void TestPluginClearLog() {
    std::lock_guard lock(logMutex);
    log.clear();
}

EXPORT LONG DrvDocumentPropertySheets(PPROPSHEETUI_INFO info, LPARAM lParam) {
    auto* header = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(lParam);
    // Only the direct call with a header is answered; with a sheet this driver returns -1.
    if (info || !header)
        return -1;
    char line[256];
    std::snprintf(line, sizeof line,
                  "DrvDocumentPropertySheets cb=%u printer=%s mode=%u cbOut=%u in=%d out=%d", header->cbSize,
                  Narrow(header->pszPrinterName).c_str(), header->fMode, header->cbOut,
                  header->pdmIn ? header->pdmIn->dmCopies : -1, header->pdmOut ? 1 : 0);
    Record(line);
    // The size query stores the full size in cbOut and returns it. A real call with a smaller
    // cbOut is refused with -1.
    if (header->fMode == 0 || !header->pdmOut) {
        header->cbOut = kDevModeSize;
        return kDevModeSize;
    }
    if (header->cbOut < static_cast<DWORD>(kDevModeSize))
        return -1;
    FillDefault(header->pdmOut, header->pszPrinterName);
    // Of the input only copies is carried, and only when the mode and the input's fields allow it;
    // orientation always keeps its default.
    if ((header->fMode & DM_IN_BUFFER) && header->pdmIn && (header->pdmIn->dmFields & DM_COPIES))
        header->pdmOut->dmCopies = header->pdmIn->dmCopies;
    return IDOK;
}

EXPORT DWORD DrvDeviceCapabilities(HANDLE printer, LPWSTR device, WORD cap, PVOID output, PDEVMODEW devmode) {
    char line[256];
    std::snprintf(line, sizeof line, "DrvDeviceCapabilities handle=%d device=%s cap=%u output=%d devmode=%d",
                  printer ? 1 : 0, Narrow(device).c_str(), cap, output ? 1 : 0,
                  devmode ? devmode->dmCopies : -1);
    Record(line);
    // The count 2 is returned whether or not output is given, so a caller can size its buffer
    // first; the two entries are written only into a buffer. Every other capability returns -1.
    if (cap == DC_PAPERS) {
        if (output) {
            auto* papers = static_cast<WORD*>(output);
            papers[0] = DMPAPER_A4;
            papers[1] = DMPAPER_LETTER;
        }
        return 2;
    }
    return static_cast<DWORD>(-1);
}

namespace {
// Read by DrvConvertDevMode; a test turns it off through TestPluginDefaultFollowsData.
bool defaultFollowsData = true;
} // namespace

// Whether the driver's default reads the queue's data (on unless a test turns it off).
EXPORT void TestPluginDefaultFollowsData(BOOL on) {
    defaultFollowsData = on != FALSE;
}

EXPORT BOOL DrvConvertDevMode(LPWSTR printer, PDEVMODEW, PDEVMODEW out, PLONG size, DWORD mode) {
    Record("DrvConvertDevMode printer=" + Narrow(printer) + " mode=" + std::to_string(mode));
    // Only the driver-default request is handled. With no buffer, or one smaller than
    // kDevModeSize, the size needed is written back and FALSE is returned.
    if (mode != CDM_DRIVER_DEFAULT || !size)
        return FALSE;
    if (!out || *size < kDevModeSize) {
        *size = kDevModeSize;
        return FALSE;
    }
    FillDefault(out, printer);
    // A default that follows the queue's data, as a real driver's may.
    HANDLE queue = nullptr;
    // If the queue cannot be opened, or its DefaultCopies value is missing or not a REG_DWORD, the
    // plain default of 1 copy stays.
    if (defaultFollowsData && OpenPrinterW(printer, &queue, nullptr)) {
        DWORD copies = 0, type = 0, needed = 0;
        if (GetPrinterDataW(queue, u"DefaultCopies", &type, reinterpret_cast<LPBYTE>(&copies), sizeof copies,
                            &needed) == ERROR_SUCCESS &&
            type == REG_DWORD)
            out->dmCopies = static_cast<short>(copies);
        ClosePrinter(queue);
    }
    *size = kDevModeSize;
    return TRUE;
}

namespace {

// Turned on by TestPluginProbeEvents; while on, initialize events run ProbeQueue.
bool probeEvents = false;

// The copies of the queue's default device mode, as a plug-in reads them.
std::string CopiesShown(HANDLE queue, DWORD level) {
    DWORD needed = 0;
    GetPrinterW(queue, level, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    if (needed == 0 || !GetPrinterW(queue, level, buffer.data(), needed, &needed))
        return "-";
    const DEVMODEW* dm = level == 2 ? reinterpret_cast<PRINTER_INFO_2W*>(buffer.data())->pDevMode
                                    : reinterpret_cast<PRINTER_INFO_8W*>(buffer.data())->pDevMode;
    return dm ? std::to_string(dm->dmCopies) : "none";
}

// A queue's level 2 record without its device mode, as text.
std::string Describe(HANDLE queue) {
    DWORD needed = 0;
    GetPrinterW(queue, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    if (needed == 0 || !GetPrinterW(queue, 2, buffer.data(), needed, &needed))
        return "-";
    const auto& r = *reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
    std::string text;
    for (const WCHAR* field : {r.pPrinterName, r.pShareName, r.pPortName, r.pDriverName, r.pComment,
                               r.pLocation, r.pSepFile, r.pPrintProcessor, r.pDatatype, r.pParameters})
        text += Narrow(field) + "|";
    for (DWORD value :
         {r.Attributes, r.Priority, r.DefaultPriority, r.StartTime, r.UntilTime, r.Status, r.cJobs})
        text += std::to_string(value) + "|";
    return text;
}

// What a setup event does: reads the queue's record and default, writes the
// queue's data the driver's default follows, reads the default again, stores
// the queue's own default and reads it.
void ProbeQueue(LPWSTR printer) {
    HANDLE queue = nullptr;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(printer, &queue, &all))
        return;
    Record("event read record " + Describe(queue));
    std::string shown = CopiesShown(queue, 2) + " " + CopiesShown(queue, 8);
    DWORD copies = 7;
    SetPrinterDataW(queue, u"DefaultCopies", REG_DWORD, reinterpret_cast<const BYTE*>(&copies),
                    sizeof copies);
    shown += " " + CopiesShown(queue, 2) + " " + CopiesShown(queue, 8);
    // The queue's own default, stored, replaces the driver's.
    std::vector<BYTE> devmode(kDevModeSize);
    FillDefault(reinterpret_cast<DEVMODEW*>(devmode.data()), printer);
    reinterpret_cast<DEVMODEW*>(devmode.data())->dmCopies = 9;
    PRINTER_INFO_8W stored{reinterpret_cast<DEVMODEW*>(devmode.data())};
    SetPrinterW(queue, 8, reinterpret_cast<LPBYTE>(&stored), 0);
    shown += " " + CopiesShown(queue, 2);
    ClosePrinter(queue);
    Record("event read copies " + shown);
}

} // namespace

// Returns a static buffer that stays valid until the next call.
EXPORT const char* TestPluginDescribeQueue(HANDLE queue) {
    static std::string text;
    text = Describe(queue);
    return text.c_str();
}

// Events read and write the queue from inside while on.
EXPORT void TestPluginProbeEvents(BOOL on) {
    probeEvents = on != FALSE;
}

namespace {
// Set by TestPluginSetEventHook; while non-null it is called on each initialize event, after any
// probe.
void (*eventHook)(LPWSTR printer) = nullptr;
} // namespace

// A test's own work, run inside every setup event while set.
EXPORT void TestPluginSetEventHook(void (*hook)(LPWSTR printer)) {
    eventHook = hook;
}

EXPORT BOOL DrvPrinterEvent(LPWSTR printer, INT event, DWORD, LPARAM) {
    Record("DrvPrinterEvent printer=" + Narrow(printer) + " event=" + std::to_string(event));
    // The probe runs before the hook, both only for PRINTER_EVENT_INITIALIZE; every event returns
    // TRUE.
    if (probeEvents && event == PRINTER_EVENT_INITIALIZE)
        ProbeQueue(printer);
    if (eventHook && event == PRINTER_EVENT_INITIALIZE)
        eventHook(printer);
    return TRUE;
}

EXPORT INT DrvDocumentEvent(HANDLE printer, HDC, INT event, ULONG cbIn, PVOID in, ULONG, PVOID) {
    // The job is the first four bytes of the input when at least four were given, and 0 otherwise.
    DWORD job = (in && cbIn >= 4) ? *static_cast<DWORD*>(in) : 0;
    Record("DrvDocumentEvent handle=" + std::to_string(printer ? 1 : 0) + " event=" + std::to_string(event) +
           " job=" + std::to_string(job));
    // Only the post-start-document event reports success; all others are unsupported.
    return event == DOCUMENTEVENT_STARTDOCPOST ? DOCUMENTEVENT_SUCCESS : DOCUMENTEVENT_UNSUPPORTED;
}

EXPORT BOOL DrvUpgradePrinter(DWORD level, LPBYTE info) {
    auto* upgrade = reinterpret_cast<DRIVER_UPGRADE_INFO_1*>(info);
    Record("DrvUpgradePrinter level=" + std::to_string(level) +
           " printer=" + Narrow(upgrade ? upgrade->pPrinterName : nullptr));
    return TRUE;
}

// Refuses jobs whose device mode asks for 99 copies.
EXPORT BOOL DevQueryPrintEx(PDEVQUERYPRINT_INFO info) {
    Record("DevQueryPrintEx copies=" +
           std::to_string(info && info->pDevMode ? info->pDevMode->dmCopies : -1));
    if (!info || !info->pDevMode || info->pDevMode->dmCopies != 99)
        return TRUE;
    const char16_t message[] = u"too many copies";
    // Writes at most 15 characters of the message and then a terminator. With cchErrorStr 8 it
    // writes "too man" plus the terminator, and with 0 it writes nothing.
    std::size_t n = std::min<std::size_t>(info->cchErrorStr ? info->cchErrorStr - 1 : 0, 15);
    for (std::size_t i = 0; i < n; ++i)
        info->pszErrorStr[i] = message[i];
    if (info->cchErrorStr)
        info->pszErrorStr[n] = 0;
    // Always the full message plus terminator, whatever buffer was given.
    info->cchNeeded = 16;
    return FALSE;
}
