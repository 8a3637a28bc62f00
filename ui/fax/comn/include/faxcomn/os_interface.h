// The operating-system layer of the fax common library: printer records, the
// driver's language code, the printer's port and network address, the
// metric-country test, and starting the address book and the fax monitor as
// the logged-on user. Failures are reported by trace lines and a FALSE,
// empty or zero result; nothing here sets the last-error code or shows UI.
#pragma once

#include <string>
#include <vector>

#include "platform/processes.h"
#include "platform/sized_record.h"
#include "platform/spooler.h"
#include "platform/xcv.h"

// A PRINTER_INFO_1W or PRINTER_INFO_2W in the block GetPrinterW filled (the
// record at the start, its texts behind it); empty when it could not be read.
template <class Record> class PrinterInfoBlock {
  public:
    PrinterInfoBlock() = default;
    explicit PrinterInfoBlock(RecordBlock block) : block_(std::move(block)) {}
    explicit operator bool() const { return block_.size() >= sizeof(Record); }
    const Record* operator->() const { return reinterpret_cast<const Record*>(block_.data()); }

  private:
    RecordBlock block_;
};

// Port kinds of GetPortType: network for the standard TCP/IP and WSD
// monitors and for any other monitor that answers "GetConfigInfo" with an
// address (a package's own network monitor), USB for the dynamic monitor.
inline constexpr int kPortUsb = 0;
inline constexpr int kPortNetwork = 1;
inline constexpr int kPortOther = 2;

inline constexpr char16_t kFaxContactsProgram[] = u"FaxContacts.exe";
inline constexpr char16_t kFaxWatchProgram[] = u"FaxWatch.exe";
inline constexpr int kFaxWatchOversizeMessage = 49;

PrinterInfoBlock<PRINTER_INFO_1W> GetPrinterInfo1(HANDLE printer);
PrinterInfoBlock<PRINTER_INFO_2W> GetPrinterInfo2(HANDLE printer);
BOOL GetDriverName(LPCWSTR printerName, std::u16string& driverName);
// TRUE when HKLM "Software\<driver name>" exists; `buffer` (of `bufferBytes`)
// then gets the value "Suffix", cut to fit and terminated, when there is one,
// and keeps its contents when there is none.
BOOL GetResFileSuffix(HANDLE printer, LPWSTR buffer, DWORD bufferBytes);
// `countryChars`: the size of the user's LOCALE_ICOUNTRY as the size query
// of GetLocaleInfoW answers it. FALSE for the Letter countries of the
// Americas (1, 2, 50..59, 500..599) and when the country cannot be read.
BOOL IsMetricLocale(int countryChars);
int GetPortType(HANDLE printer);
BOOL GetPrinterPortInfo(HANDLE printer, PORT_DATA_1& portData);
// The port's IP address, else its host name; `address` is unchanged on failure.
BOOL GetPortAddress(HANDLE printer, std::u16string& address);

// The first "explorer.exe" of the caller's session, or 0. Another session's
// shell belongs to another user, whose desktop and profile are not ours.
DWORD GetProcessIdByName();
// A primary token of the process with the rights a process start needs, or null.
HANDLE DuplicateProcessToken(DWORD processId);
BOOL CreateProcessAsUserMode(LPCWSTR applicationName, LPWSTR commandLine, STARTUPINFOW& startup,
                             PROCESS_INFORMATION& process);

// A companion program's start: its file and the command line it receives.
struct CompanionCommand {
    std::u16string application;
    std::u16string commandLine;
};
// "<driver directory>\3\FaxContacts.exe -<printer> -<resolution> -<paper> -<job id> -<address>",
// the address being the network address of a network port and "USB" for any other.
BOOL BuildFaxContactsCommand(HANDLE printer, LPCWSTR jobId, int resolutionIndex, int paperIndex,
                             CompanionCommand& command);
// "<driver directory>\3\FaxWatch.exe -"<printer>" -49".
BOOL BuildFaxWatchCommand(HANDLE printer, CompanionCommand& command);

// Starts the address book and waits for it; TRUE whenever it ran, whatever its exit code.
BOOL CallFaxContacts(HANDLE printer, LPCWSTR jobId, int resolutionIndex, int paperIndex);
// Starts the fax monitor without waiting.
void CallFaxWatch(HANDLE printer);
