#include "error_words.h"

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
};

} // namespace

std::string ErrorWords(DWORD code) {
    const std::string number = "error " + std::to_string(code);
    for (const ErrorText& text : kErrorTexts)
        if (text.code == code)
            return std::string(text.words) + " (" + number + ")";
    return number;
}

} // namespace zeruv_host
