// Finding and ending processes by their program file name.
#include <string>

#include "platform/handles.h"
#include "platform/processes.h"
#include "platform/text.h"
#include "setup_engine/cleanup.h"

namespace {

// The id of the first process in the list whose program file name equals
// `name` without regard to case; 0 when none does.
DWORD FindProcessByName(std::u16string_view name) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE || snapshot == nullptr)
        return 0;
    DWORD found = 0;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !found; more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID != 0 && platform::EqualsNoCase(entry.szExeFile, name))
            found = entry.th32ProcessID;
    }
    CloseHandle(snapshot);
    return found;
}

} // namespace

void KillProcessByName(std::u16string_view name) {
    DWORD id = FindProcessByName(name);
    if (id == 0)
        return;
    HANDLE process = OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_INFORMATION, FALSE, id);
    if (process == nullptr)
        return;
    TerminateProcess(process, 0);
    CloseHandle(process);
}

int IsProcessRunning(std::u16string_view name) { return FindProcessByName(name) != 0 ? 0 : 3; }
