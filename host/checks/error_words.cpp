#include "error_words.h"

#include <cstdio>

#include "platform/devices.h"
#include "platform/machine_database.h"
#include "platform/win_errors.h"

namespace zeruv_host {
namespace {

struct ErrorText {
    DWORD code;
    const char* words;
};

constexpr ErrorText kErrorTexts[] = {
    {ERROR_FILE_NOT_FOUND, "a file was not found"},
    {ERROR_PATH_NOT_FOUND, "a folder was not found"},
    {ERROR_ACCESS_DENIED, "access denied"},
    {ERROR_NOT_ENOUGH_MEMORY, "not enough memory"},
    {ERROR_OUTOFMEMORY, "not enough memory"},
    {ERROR_INVALID_DATA, "the data is not valid"},
    {ERROR_SHARING_VIOLATION, "the file is in use by another program"},
    {ERROR_NOT_SUPPORTED, "the request is not supported"},
    {ERROR_INVALID_PARAMETER, "a parameter is not valid"},
    {ERROR_WRITE_PROTECT, "the file is read-only"},
    {ERROR_DISK_FULL, "the disk is full"},
    {ERROR_MOD_NOT_FOUND, "a library could not be loaded"},
    {ERROR_PROC_NOT_FOUND, "a library lacks an entry point"},
    {ERROR_BADDB, "the file is not a database"},
    {ERROR_CANTREAD, "the database could not be read"},
    {ERROR_CANTWRITE, "the database could not be written"},
    {ERROR_REGISTRY_CORRUPT, "the database is damaged"},
    {ERROR_CANCELLED, "the operation was cancelled"},
    {ERROR_UNKNOWN_PRINTER_DRIVER, "the printer driver is unknown"},
    {ERROR_INVALID_PRINTER_NAME, "the printer name is not valid"},
    {ERROR_INVALID_DATATYPE, "the queue does not take this kind of data"},
    {ERROR_PRINTER_ALREADY_EXISTS, "a printer of that name exists already"},
    {ERROR_WRONG_INF_STYLE, "the driver package's INF file cannot be read"},
    {ERROR_NO_SUCH_DEVINST, "no such device is plugged in"},
};

// The setup calls' own errors (the customer bit set) read in hexadecimal,
// as Windows shows them: "error 0xE0000100".
std::string ErrorNumber(DWORD code) {
    if ((code & 0x20000000u) == 0)
        return "error " + std::to_string(code);
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(code));
    return std::string("error ") + hex;
}

} // namespace

std::string ErrorWords(DWORD code) {
    const std::string number = ErrorNumber(code);
    for (const ErrorText& text : kErrorTexts)
        if (text.code == code)
            return std::string(text.words) + " (" + number + ")";
    return number;
}

} // namespace zeruv_host
