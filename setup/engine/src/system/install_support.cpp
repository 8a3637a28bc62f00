/*
 * Shared helpers for the setup engine: configuration texts read into strings, Windows folder and
 * path names, and spooler records for printer drivers and raw queues. Each configuration reader
 * goes through a fixed buffer of kConfigTextChars characters, so longer texts come back cut. The
 * spooler calls report failures through NoteWriteFault and then restore the last error for the
 * caller. EnumLocalQueues hands back queue records that point into the returned list's own buffer.
 */
#include "system/install_support.h"

#include <algorithm>

#include "platform/debug_log.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/system_info.h"
#include "setup_engine/build_variant.h"
#include "setup_engine/file_copy.h"
#include "setup_engine/lang_string.h"
#include "setup_engine/message_box.h"
#include "setup_engine/setup_config.h"

// The readers end what they write with a zero and leave the buffer as it
// was when they write nothing: only its first character needs clearing.
std::u16string ConfigText(std::u16string_view path) {
    WCHAR buffer[kConfigTextChars];
    buffer[0] = 0;
    // Nothing selected, or no document loaded, gives an empty string.
    XmlGetText(path, buffer);
    return buffer;
}

std::u16string ConfigTextBy(std::u16string_view path, std::u16string_view selector) {
    WCHAR buffer[kConfigTextChars];
    buffer[0] = 0;
    XmlGetTextByAttr(path, selector, buffer);
    return buffer;
}

std::u16string ConfigTextBit(std::u16string_view path) {
    std::u16string text = ConfigText(path);
    ReplaceSystembit(text);
    return text;
}

std::u16string ConfigTextByBit(std::u16string_view path, std::u16string_view selector) {
    std::u16string text = ConfigTextBy(path, selector);
    ReplaceSystembit(text);
    return text;
}

void DebugOut(std::u16string_view text) {
    std::u16string line(text);
    OutputDebugStringW(line.c_str());
}

std::u16string CutText(std::u16string text, std::size_t chars) {
    if (text.size() > chars)
        text.resize(chars);
    return text;
}

std::u16string SystemFolder() {
    WCHAR folder[MAX_PATH] = {};
    UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    // The call returns the length without terminator when it fits, the size needed when it does
    // not and zero on failure; the last two give an empty string.
    return length < MAX_PATH ? std::u16string(folder, length) : std::u16string();
}

std::u16string WindowsFolder() {
    WCHAR folder[MAX_PATH] = {};
    UINT length = GetWindowsDirectoryW(folder, MAX_PATH);
    return length < MAX_PATH ? std::u16string(folder, length) : std::u16string();
}

// For example C:\Windows gives C:; a folder with no backslash is returned whole.
std::u16string SystemDrive() {
    std::u16string folder = WindowsFolder();
    std::size_t cut = folder.find_last_of(u'\\');
    return cut == std::u16string::npos ? folder : folder.substr(0, cut);
}

std::u16string PrinterDriverFolder(std::u16string_view environment) {
    std::u16string env(environment);
    WCHAR folder[MAX_PATH] = {};
    DWORD needed = 0;
    // An empty environment passes null; the size is in bytes, and any failure, a too small buffer
    // included, gives an empty string.
    if (!GetPrinterDriverDirectoryW(nullptr, env.empty() ? nullptr : env.data(), 1, reinterpret_cast<LPBYTE>(folder),
                                    sizeof folder, &needed))
        return {};
    return folder;
}

std::u16string FirstMatchName(const std::u16string& pattern) {
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileW(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return {};
    FindClose(find);
    // Only the first match's name, without its folder; empty when nothing matches.
    return data.cFileName;
}

std::u16string LangText(UINT id) {
    WCHAR text[1024] = {};
    LoadLangString(id, text);
    return text;
}

void CreateFolderIfMissing(const std::u16string& folder) {
    // Making it tells whether it was there: whatever lies at the path stays as it is.
    if (CreateDirectoryW(folder.c_str(), nullptr)) {
        // Only a folder this call made is reset to normal attributes and recorded; an existing one
        // is neither changed nor noted.
        SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
        NoteCreatedFolder(folder);
    }
}

std::u16string JoinPath(std::u16string_view folder, std::u16string_view name) {
    std::u16string path(folder);
    const bool folderHas = !path.empty() && path.back() == u'\\';
    const bool nameHas = !name.empty() && name.front() == u'\\';
    if (folderHas && nameHas)
        name.remove_prefix(1);
    else if (!folderHas && !nameHas && !path.empty())
        path += u'\\';
    return path += name;
}

BOOL AddDriverRecord(const DriverRecordTexts& texts) {
    // Copied because the record needs writable buffers and the list is rewritten in place.
    DriverRecordTexts t = texts;
    // "a#b#" becomes the spooler's list "a\0b\0\0".
    std::replace(t.dependentFiles.begin(), t.dependentFiles.end(), u'#', u'\0');
    // Closes the list even without a final '#': a#b becomes a\0b\0, and the string's terminator
    // adds the last zero.
    t.dependentFiles += u'\0';
    std::u16string raw = u"RAW";
    DRIVER_INFO_3W record{};
    record.cVersion = 3;
    record.pName = t.name.data();
    record.pEnvironment = t.environment.data();
    record.pDriverPath = t.driverPath.data();
    record.pDataFile = t.dataFile.data();
    record.pConfigFile = t.configFile.data();
    record.pDependentFiles = t.dependentFiles.data();
    record.pMonitorName = t.monitorName.data();
    record.pDefaultDataType = raw.data();
    const BOOL added = AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&record));
    if (!added) {
        const DWORD error = GetLastError();
        NoteWriteFault(error);
        // Restored so the caller's GetLastError still reads the spooler's code after
        // NoteWriteFault.
        SetLastError(error);
    }
    return added;
}

// Taken by value so data() gives writable buffers; the returned handle, null on failure, is the
// caller's to close with ClosePrinter.
HANDLE AddRawQueue(std::u16string queue, std::u16string port, std::u16string driver, std::u16string processor) {
    std::u16string raw = u"RAW";
    PRINTER_INFO_2W info{};
    info.pPrinterName = queue.data();
    info.pPortName = port.data();
    info.pDriverName = driver.data();
    info.pPrintProcessor = processor.data();
    info.pDatatype = raw.data();
    HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    if (!added) {
        const DWORD error = GetLastError();
        NoteWriteFault(error);
        SetLastError(error);
    }
    return added;
}

std::vector<std::u16string> SourceFolders() {
    ConfigEntryList entries;
    // The first matching element and every element sibling after it; the empty attribute name
    // gives each entry an empty attribute.
    XmlGetElementList(u"/SERTUP_INFO/FOLDER/sourcefolder2temp", "", entries);
    std::vector<std::u16string> folders;
    for (const ConfigEntry& entry : entries) {
        folders.emplace_back(entry.text);
        ReplaceSystembit(folders.back());
    }
    return folders;
}

// The "Common Programs" folder on the drive Windows lies on.
bool CommonProgramsFolder(std::u16string& folder) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", 0,
                      KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    WCHAR value[128] = {};
    DWORD size = sizeof value - sizeof(WCHAR);
    // The result is not checked: a failed read leaves the folder empty; the size leaves room for a
    // terminator in the zeroed buffer.
    RegQueryValueExW(key, u"Common Programs", nullptr, nullptr, reinterpret_cast<LPBYTE>(value), &size);
    RegCloseKey(key);
    folder = value;
    const std::u16string windows = WindowsFolder();
    // With no backslash, npos+1 wraps to zero and the whole folder is taken.
    const std::u16string last = windows.substr(windows.find_last_of(u'\\') + 1);
    std::u16string direct = u"C:\\" + last, lower = windows;
    for (auto* text : {&direct, &lower})
        for (char16_t& c : *text)
            if (c >= u'A' && c <= u'Z')
                c = static_cast<char16_t>(c + 32);
    // When Windows is not directly in the root of C:, the drive comes from the Windows folder:
    // D:\Windows with C:\All\Programs gives D:\All\Programs.
    if (lower != direct) {
        const std::size_t colon = folder.find_last_of(u':');
        folder = windows.substr(0, 1) + (colon == std::u16string::npos ? folder : folder.substr(colon));
    }
    return true;
}

LocalQueueList EnumLocalQueues() {
    LocalQueueList list;
    DWORD needed = 0, count = 0;
    EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
    // Eight-byte elements keep the records aligned; a failed second call returns the list without
    // queues or count set.
    list.buffer.assign(needed / 8 + 1, 0);
    if (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, reinterpret_cast<LPBYTE>(list.buffer.data()), needed, &needed,
                       &count))
        return list;
    list.queues = reinterpret_cast<const PRINTER_INFO_2W*>(list.buffer.data());
    list.count = count;
    return list;
}
