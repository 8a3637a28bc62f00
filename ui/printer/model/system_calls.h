// The spooler, library and user calls of the settings model, each behind one
// small function with its Windows signature. The model reaches the system only
// through these, so its logic is tested with plain bytes as well as against
// the machine; the defaults are the machine's calls.
#pragma once

#include "platform/libraries.h"
#include "platform/win_types.h"

struct ModelSystemCalls {
    DWORD (*getPrinterData)(HANDLE printer, LPCWSTR valueName, LPDWORD type, LPBYTE data, DWORD size,
                            LPDWORD needed);
    DWORD (*setPrinterData)(HANDLE printer, LPCWSTR valueName, DWORD type, const BYTE* data, DWORD size);
    BOOL (*getPrinter)(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed);
    BOOL (*getUserName)(LPWSTR buffer, LPDWORD chars);
    // module null: the program of the calling process.
    DWORD (*getModuleFileName)(HMODULE module, LPWSTR buffer, DWORD chars);
    HMODULE (*loadLibraryEx)(LPCWSTR file, HANDLE reserved, DWORD flags);
    BOOL (*freeLibrary)(HMODULE module);
    int (*loadString)(HINSTANCE module, UINT id, LPWSTR buffer, int chars);
};

// The calls in use.
ModelSystemCalls SystemCalls();
// Tests replace the calls; ResetSystemCalls puts the defaults back.
void SetSystemCalls(const ModelSystemCalls& calls);
void ResetSystemCalls();
ModelSystemCalls DefaultSystemCalls();

// The plug-in's own module, as DllMain receives it.
void SetPluginModule(HMODULE module);
HMODULE PluginModule();
