#include "setup_engine/cleanup.h"
#include "setup_engine/setup_system.h"

int RebootSystem() {
    SystemCalls& calls = SetupSystem();
    OsVersion version;
    if (!calls.GetVersion(version))
        return 0;
    if (version.platformId == VER_PLATFORM_WIN32_NT && !calls.EnablePrivilege(u"SeShutdownPrivilege"))
        return 0;
    // Running programs are closed without asking.
    calls.ExitWindows(EWX_REBOOT | EWX_FORCE, 0);
    return 1;
}
