// Plays a second process of the machine for the synchronisation, clock and
// debug-log tests.
//   machine_probe mutex <name>      exit code: 1 = it existed, + 2 = could own it within 10 s
//   machine_probe clock             logs the local time and tick count it sees
//   machine_probe log <tag> <count> logs <count> numbered lines
//   machine_probe remove <library> <call or -> <0|1>
//                                   takes a system library's call (or, for -, the
//                                   whole library) away or gives it back
//   machine_probe unplug <instance id>
//                                   unplugs a device (exit code 0 when it was there)
#include <cstdlib>
#include <string>

#include "platform/clock.h"
#include "platform/debug_log.h"
#include "platform/devices.h"
#include "platform/format.h"
#include "platform/libraries.h"
#include "platform/sync.h"
#include "platform/text.h"
#include "platform/win_errors.h"

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "mutex" && argc == 3) {
        std::u16string name = platform::ToUtf16(argv[2]);
        HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
        if (!mutex)
            return 100;
        int result = GetLastError() == ERROR_ALREADY_EXISTS ? 1 : 0;
        ULONGLONG before = GetTickCount64();
        if (WaitForSingleObject(mutex, 10'000) == WAIT_OBJECT_0) {
            result |= 2;
            ReleaseMutex(mutex);
        }
        OutputDebugStringA(platform::Format("mutex waited %llu ms", GetTickCount64() - before).c_str());
        CloseHandle(mutex);
        return result;
    }
    if (mode == "remove" && argc == 5) {
        std::string call = argv[3];
        return platform::SetSystemLibraryRemoved(platform::ToUtf16(argv[2]), call == "-" ? "" : call,
                                                 std::string(argv[4]) == "1")
                   ? 0
                   : 1;
    }
    if (mode == "unplug" && argc == 3)
        return platform::UnplugDevice(platform::ToUtf16(argv[2])) == ERROR_SUCCESS ? 0 : 1;
    if (mode == "clock") {
        SYSTEMTIME now;
        GetLocalTime(&now);
        OutputDebugStringA(platform::Format("clock %04d-%02d-%02d %02d:%02d:%02d.%03d tick %llu", now.wYear,
                                            now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond,
                                            now.wMilliseconds, GetTickCount64())
                               .c_str());
        return 0;
    }
    if (mode == "log" && argc == 4) {
        int count = std::atoi(argv[3]);
        for (int i = 0; i < count; ++i)
            OutputDebugStringA(platform::Format("%s line %d of a process", argv[2], i).c_str());
        return 0;
    }
    return 99;
}
