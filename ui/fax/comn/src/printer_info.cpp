// Printer records, the driver name and the driver's language code.
#include <algorithm>

#include "faxcomn/os_interface.h"
#include "os_trace.h"
#include "platform/registry.h"
#include "platform/sized_record.h"

namespace {

constexpr std::size_t kDriverKeyChars = 128; // "Software\<driver>" is cut to this, terminator included
// Room for the registry value in bytes; the array below adds one zeroed unit behind it.
constexpr DWORD kSuffixBytes = 256;

// Trace texts for one printer level, so both levels share ReadPrinterLevel and keep their own
// wording.
struct LevelTexts {
    const char16_t* sizeZero;
    const char16_t* allocationFailed;
    const char16_t* readFailed;
    // Level 1 logs an invalid handle as a warning, level 2 as information.
    bool invalidHandleAsWarning;
};

RecordBlock ReadPrinterLevel(HANDLE printer, DWORD level, const LevelTexts& texts) {
    RecordBlock block;
    auto read = [&](LPBYTE buffer, DWORD size, LPDWORD needed) {
        return GetPrinterW(printer, level, buffer, size, needed);
    };
    // Each failure is traced and gives an empty block; only Read returns data.
    switch (ReadSizedRecord(read, block)) {
    case SizedRead::Read:
        return block;
    case SizedRead::Refused: {
        // Read at once, before tracing can change the last error.
        DWORD error = GetLastError();
        OS_LOG_WARNING(texts.sizeZero, error);
        if (error == ERROR_INVALID_HANDLE) {
            const char16_t* line = u"ERROR_INVALID_HANDLE hPrinter=0x%08lX\n";
            // Only the handle's low 32 bits are shown, to fit %08lX.
            auto shown = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(printer));
            if (texts.invalidHandleAsWarning)
                OS_LOG_WARNING(line, shown);
            else
                OS_LOG_INFO(line, shown);
        }
        return {};
    }
    case SizedRead::NoMemory:
        OS_LOG_WARNING(texts.allocationFailed);
        return {};
    case SizedRead::FillFailed:
        break;
    }
    // FillFailed lands here and traces the block's size with the last error.
    DWORD error = GetLastError();
    OS_LOG_WARNING(texts.readFailed, static_cast<LONG>(block.size()), error);
    return {};
}

} // namespace

PrinterInfoBlock<PRINTER_INFO_1W> GetPrinterInfo1(HANDLE printer) {
    static const LevelTexts texts{u"GetPrinterDriver(PRINTER_INFO_1) failed.  size=0.",
                                  u"malloc(PRINTER_INFO_1) failed.",
                                  u" GetPrinter(PRINTER_INFO_1) failed.  size=%ld  error=%d", true};
    return PrinterInfoBlock<PRINTER_INFO_1W>(ReadPrinterLevel(printer, 1, texts));
}

PrinterInfoBlock<PRINTER_INFO_2W> GetPrinterInfo2(HANDLE printer) {
    static const LevelTexts texts{u"GetPrinterDriver(PRINTER_INFO_2) failed.  size=0. err:%d",
                                  u"malloc(PRINTER_INFO_2) failed.",
                                  u" GetPrinter(PRINTER_INFO_2) failed.  size=%ld  error=%d", false};
    return PrinterInfoBlock<PRINTER_INFO_2W>(ReadPrinterLevel(printer, 2, texts));
}

// Opens the printer by name, reads level 2 and closes the handle before using the copy. On any
// failure, driverName keeps its old value.
BOOL GetDriverName(LPCWSTR printerName, std::u16string& driverName) {
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (printerName == nullptr || !OpenPrinterW(printerName, &printer, &defaults))
        return FALSE;
    auto info = GetPrinterInfo2(printer);
    ClosePrinter(printer);
    if (!info || info->pDriverName == nullptr)
        return FALSE;
    driverName = info->pDriverName;
    return TRUE;
}

// Goes from the handle to its name (level 1), from the name to its driver (level 2), then reads
// that driver's key under HKEY_LOCAL_MACHINE.
BOOL GetResFileSuffix(HANDLE printer, LPWSTR buffer, DWORD bufferBytes) {
    auto info = GetPrinterInfo1(printer);
    std::u16string driver;
    if (!info || !GetDriverName(info->pName, driver)) {
        OS_LOG_WARNING(u"GetResFileSuffix GetDriverName failed!");
        return FALSE;
    }
    std::u16string keyPath = u"Software\\" + driver;
    // "Software\" takes 9 units, so a driver name longer than 118 units is cut to leave 127 units
    // plus the terminator.
    keyPath.resize(std::min(keyPath.size(), kDriverKeyChars - 1));
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return FALSE;
    // The installer stores the code without a terminator: keep room for one.
    WCHAR suffix[kSuffixBytes / sizeof(WCHAR) + 1] = {};
    DWORD type = 0;
    DWORD size = kSuffixBytes;
    // Returns TRUE once the key opens, even when the value is missing or buffer is null; buffer is
    // then left as it was.
    if (RegQueryValueExW(key, u"Suffix", nullptr, &type, reinterpret_cast<LPBYTE>(suffix), &size) ==
            ERROR_SUCCESS &&
        buffer != nullptr && bufferBytes >= sizeof(WCHAR))
        platform::CopyTruncated(suffix, buffer, bufferBytes / sizeof(WCHAR));
    RegCloseKey(key);
    return TRUE;
}
