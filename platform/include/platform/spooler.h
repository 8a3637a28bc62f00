// The machine's print spooler. Its state lies where Windows keeps it, in the
// registry under HKLM\SYSTEM\CurrentControlSet\Control\Print (Printers,
// Environments\<env>\Drivers\Version-3, Environments\<env>\Print Processors,
// Monitors), so every process of the machine sees the same queues. Each
// job's bytes lie in C:\Windows\System32\spool\PRINTERS\<id>.SPL.
//
// Calls that fill a caller's buffer follow the two-call size protocol: a
// buffer that is too small (or none) fails with ERROR_INSUFFICIENT_BUFFER and
// reports the size needed; nothing is written to it.
#pragma once

#include <string>

#include "platform/spooler_records.h"

// Printers
BOOL OpenPrinterW(LPCWSTR pPrinterName, HANDLE* phPrinter, LPPRINTER_DEFAULTSW pDefault);
BOOL ClosePrinter(HANDLE hPrinter);
HANDLE AddPrinterW(LPCWSTR pName, DWORD Level, LPBYTE pPrinter);
BOOL DeletePrinter(HANDLE hPrinter);
BOOL GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded);
BOOL SetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command);
BOOL EnumPrintersW(DWORD Flags, LPWSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf, LPDWORD pcbNeeded,
                   LPDWORD pcReturned);
BOOL GetDefaultPrinterW(LPWSTR pszBuffer, LPDWORD pcchBuffer);
BOOL SetDefaultPrinterW(LPCWSTR pszPrinter);
DWORD GetPrinterDataW(HANDLE hPrinter, LPCWSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize,
                      LPDWORD pcbNeeded);
DWORD SetPrinterDataW(HANDLE hPrinter, LPCWSTR pValueName, DWORD Type, const BYTE* pData, DWORD cbData);

// Drivers and print processors. A null environment is the machine's own
// ("Windows x64"); "Windows NT x86" is the other one known.
BOOL AddPrinterDriverW(LPCWSTR pName, DWORD Level, LPBYTE pDriverInfo);
BOOL GetPrinterDriverW(HANDLE hPrinter, LPCWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo, DWORD cbBuf,
                       LPDWORD pcbNeeded);
BOOL GetPrinterDriverDirectoryW(LPCWSTR pName, LPCWSTR pEnvironment, DWORD Level, LPBYTE pDriverDirectory,
                                DWORD cbBuf, LPDWORD pcbNeeded);
BOOL GetPrinterDriverDirectoryA(LPCSTR pName, LPCSTR pEnvironment, DWORD Level, LPBYTE pDriverDirectory,
                                DWORD cbBuf, LPDWORD pcbNeeded);
BOOL DeletePrinterDriverExW(LPCWSTR pName, LPCWSTR pEnvironment, LPCWSTR pDriverName, DWORD dwDeleteFlag,
                            DWORD dwVersionFlag);
// Every driver of the environment, at level 2, 3 or 6, in one buffer.
BOOL EnumPrinterDriversW(LPCWSTR pName, LPCWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo, DWORD cbBuf,
                         LPDWORD pcbNeeded, LPDWORD pcReturned);
BOOL AddPrintProcessorW(LPCWSTR pName, LPCWSTR pEnvironment, LPCWSTR pPathName, LPCWSTR pPrintProcessorName);
// ERROR_UNKNOWN_PRINTPROCESSOR when there is none of that name; a processor
// a queue uses stays (ERROR_CAN_NOT_COMPLETE). Its file stays either way.
BOOL DeletePrintProcessorW(LPCWSTR pName, LPCWSTR pEnvironment, LPCWSTR pPrintProcessorName);
// Installs the printer driver `pszDriverName` (a model's description) of a
// driver package in the driver store, copying its files into the driver
// directory. Looked up at run time, so exported under its plain name.
extern "C" HRESULT InstallPrinterDriverFromPackageW(LPCWSTR pszServer, LPCWSTR pszInfPath, LPCWSTR pszDriverName,
                                                    LPCWSTR pszEnvironment, DWORD dwFlags);
BOOL GetPrintProcessorDirectoryW(LPCWSTR pName, LPCWSTR pEnvironment, DWORD Level, LPBYTE pPrintProcessorInfo,
                                 DWORD cbBuf, LPDWORD pcbNeeded);

// Ports and monitors
BOOL EnumPortsW(LPCWSTR pName, DWORD Level, LPBYTE pPort, DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned);
BOOL AddMonitorW(LPCWSTR pName, DWORD Level, LPBYTE pMonitors);
BOOL DeleteMonitorW(LPCWSTR pName, LPCWSTR pEnvironment, LPCWSTR pMonitorName);
// A handle opened on ",XcvMonitor <monitor>" or ",XcvPort <port>" with
// SERVER_ACCESS_ADMINISTER. TRUE when the monitor was reached; its answer
// is *pdwStatus.
BOOL XcvDataW(HANDLE hXcv, LPCWSTR pszDataName, PBYTE pInputData, DWORD cbInputData, PBYTE pOutputData,
              DWORD cbOutputData, PDWORD pcbOutputNeeded, PDWORD pdwStatus);

// Jobs
DWORD StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo);
BOOL StartPagePrinter(HANDLE hPrinter);
BOOL EndPagePrinter(HANDLE hPrinter);
BOOL WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten);
BOOL EndDocPrinter(HANDLE hPrinter);
BOOL AbortPrinter(HANDLE hPrinter);
BOOL GetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf, LPDWORD pcbNeeded);
BOOL SetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD Command);
BOOL EnumJobsW(HANDLE hPrinter, DWORD FirstJob, DWORD NoJobs, DWORD Level, LPBYTE pJob, DWORD cbBuf,
               LPDWORD pcbNeeded, LPDWORD pcReturned);

namespace platform {

// The spooler's security context for code it loads. The package reaches
// them as exports of "spoolss.dll" (the machine's stand-in library forwards
// here). Every call is recorded (spooler_testing.h) so tests can check they pair.
HANDLE RevertToPrinterSelf();
BOOL ImpersonatePrinterClient(HANDLE hToken);

// The Windows path of a job's spool file ("...\spool\PRINTERS\00001.SPL").
std::u16string SpoolFilePathOf(DWORD jobId);

} // namespace platform
