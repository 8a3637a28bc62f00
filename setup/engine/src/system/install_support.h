// Small helpers the install steps share: configuration texts as strings,
// the system's folders, file look-ups and the language library's texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/spooler_records.h"
#include "platform/win_types.h"

// XmlGetText / XmlGetTextByAttr into a string; empty when nothing matches.
std::u16string ConfigText(std::u16string_view path);
std::u16string ConfigTextBy(std::u16string_view path, std::u16string_view selector);
// The same with "%Systembit%" replaced.
std::u16string ConfigTextBit(std::u16string_view path);
std::u16string ConfigTextByBit(std::u16string_view path, std::u16string_view selector);

// OutputDebugStringW of a string view.
void DebugOut(std::u16string_view text);

// `text` cut to at most `chars` characters.
std::u16string CutText(std::u16string text, std::size_t chars);

std::u16string SystemFolder();
std::u16string WindowsFolder();
// The Windows folder cut before its last "\" ("C:" for C:\Windows).
std::u16string SystemDrive();
// The spooler's printer driver directory of this computer for `environment`.
std::u16string PrinterDriverFolder(std::u16string_view environment);

// The name of the first file that matches `pattern` (wildcards allowed);
// empty when none does.
std::u16string FirstMatchName(const std::u16string& pattern);

// The language library's text; empty when it lacks the id.
std::u16string LangText(UINT id);

// Creates the folder when it is missing (one level); the folder it makes is normal.
void CreateFolderIfMissing(const std::u16string& folder);

// The all-users Start-menu programs folder ("Common Programs") moved onto
// the drive Windows lies on; false when the value cannot be read.
bool CommonProgramsFolder(std::u16string& folder);

// `folder` and `name` with one "\" between them, whether or not either
// already brings it.
std::u16string JoinPath(std::u16string_view folder, std::u16string_view name);

// A level-3 printer driver of the installer, RAW by default; the dependent
// files come "#"-separated as the configuration lists them.
struct DriverRecordTexts {
    std::u16string name, environment, driverPath, dataFile, configFile, dependentFiles, monitorName;
};
BOOL AddDriverRecord(const DriverRecordTexts& texts);
// AddPrinterW at level 2 with only these fields and "RAW"; the handle or null.
HANDLE AddRawQueue(std::u16string queue, std::u16string port, std::u16string driver, std::u16string processor);

// FOLDER/sourcefolder2temp values, "%Systembit%" replaced.
std::vector<std::u16string> SourceFolders();

// The local queues at level 2; the records point into `buffer`. No queues
// when the spooler cannot list them.
struct LocalQueueList {
    std::vector<std::uint64_t> buffer;
    const PRINTER_INFO_2W* queues = nullptr;
    DWORD count = 0;
};
LocalQueueList EnumLocalQueues();
