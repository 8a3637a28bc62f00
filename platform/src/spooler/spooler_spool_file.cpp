// Spool files: "<spool folder>\00001.SPL" per job.
#include "spooler_spool_file.h"

#include <cstdio>

#include "platform/files.h"
#include "platform/handles.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "spooler_internal.h"

namespace platform::spooler {

namespace {

// Keeps the caller's last error over the spooler's own file calls.
class KeepLastError {
  public:
    KeepLastError() : saved_(GetLastError()) {}
    ~KeepLastError() { SetLastError(saved_); }

  private:
    DWORD saved_;
};

// Others may read the file (and cancel may delete it) while a writer holds it.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

} // namespace

DWORD CreateSpoolFile(DWORD jobId) {
    KeepLastError keep;
    HANDLE file = CreateFileW(SpoolFilePathOf(jobId).c_str(), GENERIC_WRITE, kShareAll, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return ERROR_CANTWRITE;
    CloseHandle(file);
    return ERROR_SUCCESS;
}

DWORD AppendToSpoolFile(DWORD jobId, const void* bytes, DWORD count, DWORD& written, ULONGLONG& size) {
    KeepLastError keep;
    written = 0;
    HANDLE file = CreateFileW(SpoolFilePathOf(jobId).c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return ERROR_WRITE_FAULT;
    LARGE_INTEGER zero{}, end{};
    DWORD result = ERROR_SUCCESS;
    if (!SetFilePointerEx(file, zero, nullptr, FILE_END))
        result = ERROR_WRITE_FAULT;
    else if (count != 0 && !WriteFile(file, bytes, count, &written, nullptr))
        result = GetLastError(); // a full disk takes part of the bytes: `written` says how many
    else if (written != count)
        result = ERROR_WRITE_FAULT;
    // The size is the file's, whatever part of the bytes reached it.
    if (GetFileSizeEx(file, &end))
        size = static_cast<ULONGLONG>(end.QuadPart);
    else if (result == ERROR_SUCCESS)
        result = ERROR_WRITE_FAULT;
    CloseHandle(file);
    return result;
}

void RemoveSpoolFile(DWORD jobId) {
    KeepLastError keep;
    DeleteFileW(SpoolFilePathOf(jobId).c_str());
}

} // namespace platform::spooler

namespace platform {

std::u16string SpoolFilePathOf(DWORD jobId) {
    char name[16];
    std::snprintf(name, sizeof name, "%05u.SPL", static_cast<unsigned>(jobId));
    return spooler::SpoolDirectory() + u"\\" + ToUtf16(name);
}

} // namespace platform
