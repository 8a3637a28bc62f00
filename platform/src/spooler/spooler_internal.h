// What the spooler's API families share: the handle table, environments,
// the machine's built-in monitors, the size protocol and the error idiom
// (internal functions return a Windows error code; the exported edge turns
// it into BOOL plus last error once).
#pragma once

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/spooler.h"
#include "spooler_registry.h"

namespace platform::spooler {

// ---- handles ----------------------------------------------------------

enum class HandleKind { Server, Printer, XcvMonitor, XcvPort };

struct PrinterHandle {
    HandleKind kind = HandleKind::Printer;
    std::u16string name; // printer, monitor or port name
    ACCESS_MASK access = 0;
    std::vector<BYTE> devmode; // from PRINTER_DEFAULTS, for this handle's jobs
    std::u16string datatype;
    DWORD jobId = 0; // the document open on this handle
    // A package monitor's own Xcv handle behind an Xcv handle; closed with it.
    std::shared_ptr<class MonitorXcv> monitorXcv;
};

HANDLE InsertPrinterHandle(std::shared_ptr<PrinterHandle> handle);
std::shared_ptr<PrinterHandle> LookupPrinterHandle(HANDLE handle);
std::shared_ptr<PrinterHandle> TakePrinterHandle(HANDLE handle);

// Opens the package monitor behind a new Xcv handle, if the handle's
// monitor is one (spooler_xcv.cpp); `monitorKey`, when given, is the
// monitor's key the caller already opened.
DWORD OpenXcv(PrinterHandle& handle, const RegKey* monitorKey = nullptr);

// The handle of a queue, or ERROR_INVALID_HANDLE.
DWORD QueueHandle(HANDLE handle, std::shared_ptr<PrinterHandle>& out, ACCESS_MASK needed = 0);

// ---- names and places -------------------------------------------------

struct Environment {
    std::u16string name;   // "Windows x64"
    std::u16string folder; // "x64"
};
// A null or empty environment is the machine's own.
DWORD ResolveEnvironment(LPCWSTR name, Environment& env);
// A null or empty server name, or this computer's ("\\NAME"), is this machine.
bool IsLocalServer(LPCWSTR name);

std::u16string PrinterKey(const std::u16string& printer);
std::u16string DriverKey(const Environment& env, const std::u16string& driver);
std::u16string DriversKey(const Environment& env);
std::u16string PrintProcessorKey(const Environment& env, const std::u16string& processor);
std::u16string MonitorKey(const std::u16string& monitor);

// "C:\Windows\System32\spool\drivers\x64" and its host folder.
std::u16string DriverDirectory(const Environment& env);
std::u16string PrintProcessorDirectory(const Environment& env);
std::u16string SpoolDirectory();

bool PrinterExists(const std::u16string& name);
// The key of the queue `name` names; false when there is no such queue.
bool OpenPrinterKey(const std::u16string& name, RegKey& key);
// The stored name of a printer (the case it was added with).
std::u16string StoredPrinterName(const std::u16string& name);
// The stored name of the queue `name` names; false when there is none.
bool FindStoredPrinterName(const std::u16string& name, std::u16string& stored);
std::vector<std::u16string> PrinterNames();

// ---- the machine's built-in monitors and ports ------------------------

inline constexpr const char16_t* kLocalMonitor = u"Local Port";
inline constexpr const char16_t* kTcpMonitor = u"Standard TCP/IP Port";
inline constexpr const char16_t* kUsbMonitor = u"USB Monitor";
inline constexpr const char16_t* kUsbPortClass =
    u"SYSTEM\\CurrentControlSet\\Control\\DeviceClasses\\{28d78fad-5a12-11d1-ae5b-0000f803a8c2}";

// Writes the monitors, local ports and print processor every Windows
// machine has, once per machine.
void EnsureSpoolerState();

struct PortEntry {
    std::u16string name;
    std::u16string monitor;       // monitor key name
    std::u16string monitorReport; // the name EnumPorts reports
    std::u16string description;
};
std::vector<PortEntry> AllPorts();
bool FindPort(const std::u16string& name, PortEntry& port);
// Printers whose port is `port`.
bool PortInUse(const std::u16string& port);

// ---- records into a caller's buffer -----------------------------------

// Lays out records the Windows way: the fixed records first, then their
// strings and device modes. Run once with no buffer to measure, then again
// into the caller's buffer.
class RecordPacker {
  public:
    RecordPacker(LPBYTE buffer, std::size_t fixedSize) : buffer_(buffer), used_(fixedSize) {}
    bool measuring() const { return buffer_ == nullptr; }
    std::size_t size() const { return used_; }

    LPWSTR Str(const std::u16string& text);
    // Zero-terminated names followed by an empty one.
    LPWSTR MultiStr(const std::vector<std::u16string>& texts);
    LPDEVMODEW DevMode(const std::vector<BYTE>& devmode);
    template <class T> void Put(std::size_t index, const T& record) {
        if (buffer_)
            std::memcpy(buffer_ + index * sizeof(T), &record, sizeof(T));
    }

  private:
    BYTE* Take(std::size_t bytes);
    LPBYTE buffer_;
    std::size_t used_;
};

// The size protocol around `fill` (which packs into the given packer).
DWORD PackInto(LPBYTE buffer, DWORD cbBuf, LPDWORD pcbNeeded, std::size_t fixedSize,
               const std::function<DWORD(RecordPacker&)>& fill);

// ---- small helpers ----------------------------------------------------

std::u16string FromWide(LPCWSTR text, std::size_t max = 32767);
// Exact bytes of a caller's device mode (public and private part); empty
// when the record's sizes are not those of a device mode.
std::vector<BYTE> CopyDevMode(const DEVMODEW* devmode);

// The exported edge: TRUE for success (the last error untouched), else
// FALSE with the last error set.
inline BOOL Finish(DWORD error) {
    if (error == ERROR_SUCCESS)
        return TRUE;
    SetLastError(error);
    return FALSE;
}
// Runs `work` in one write transaction of the machine; exceptions become errors.
DWORD Change(const std::function<DWORD()>& work);
DWORD Guard(const std::function<DWORD()>& work) noexcept;

} // namespace platform::spooler

namespace platform::spooler {

// ---- jobs (spooler_jobs.cpp) ------------------------------------------
DWORD JobCount(const std::u16string& printer);
// Removes a deleted queue's jobs and their spool files.
void DeleteJobsOf(const std::u16string& printer);

// ---- a queue's stored settings (spooler_printers.cpp) -----------------
struct PrinterRecord {
    std::u16string name, share, port, driver, comment, location, sepFile, printProcessor, datatype,
        parameters;
    DWORD attributes = 0, priority = 1, defaultPriority = 0, startTime = 0, untilTime = 0, status = 0;
    std::vector<BYTE> devmode; // the queue's default device mode, empty when none was set
};
bool LoadPrinter(const std::u16string& name, PrinterRecord& record);
// What a read of a queue's record shows beyond its stored settings.
struct KeptQueue {
    PrinterRecord record;
    bool isDefault = false;
    std::optional<DWORD> jobs;
};

// The Windows path of a queue's printer interface library (its driver's
// configuration file), empty when unknown (spooler_drivers.cpp). `driver`,
// when given, is the queue's driver as its record read in this state of the
// machine names it: the queue's key is then not read for it again.
std::u16string ConfigFileOf(const std::u16string& printer, const std::u16string* driver = nullptr);

} // namespace platform::spooler
