// A code library for loader tests: logs each entry-point call into the
// machine (C:\dllmain.log) and exports one function.
#include <fstream>

#include "platform/libraries.h"
#include "platform/paths.h"

extern "C" __attribute__((visibility("default"))) BOOL DllMain(HINSTANCE, DWORD reason, LPVOID) {
    std::ofstream(platform::HostPath(u"C:\\dllmain.log"), std::ios::app) << reason << "\n";
    return TRUE;
}

extern "C" __attribute__((visibility("default"))) int AddNumbers(int a, int b) { return a + b; }
