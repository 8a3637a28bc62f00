// A port monitor of the package: a code library in System32 exporting the
// Xcv calls of xcv.h. Each ",XcvMonitor"/",XcvPort" handle on such a monitor
// holds one open Xcv handle of the library, closed when the handle goes; the
// library itself stays loaded in the spooler, and while a handle is open.
#pragma once

#include <memory>
#include <string>

#include "platform/libraries.h"
#include "platform/xcv.h"
#include "registry/reg_key.h"

namespace platform::spooler {

// One reference to a loaded library, freed when the last holder lets it go.
struct LibraryReference {
    explicit LibraryReference(HMODULE loaded) : module(loaded) {}
    ~LibraryReference() { FreeLibrary(module); }
    LibraryReference(const LibraryReference&) = delete;
    LibraryReference& operator=(const LibraryReference&) = delete;
    HMODULE module;
};

class MonitorXcv {
  public:
    // Loads the library of `monitor` (its key's "Driver" value) and opens
    // `object`: a port name, or empty for the monitor itself. `monitorKey`,
    // when given, is the monitor's key already open.
    static DWORD Open(const std::u16string& monitor, const std::u16string& object, ACCESS_MASK access,
                      std::shared_ptr<MonitorXcv>& out, const RegKey* monitorKey = nullptr);
    ~MonitorXcv();
    MonitorXcv(const MonitorXcv&) = delete;
    MonitorXcv& operator=(const MonitorXcv&) = delete;

    // The monitor's status for one command.
    DWORD Data(const std::u16string& command, PBYTE input, DWORD inputSize, PBYTE output, DWORD outputSize,
               DWORD& needed);

  private:
    MonitorXcv() = default;
    HANDLE xcv_ = nullptr;
    PFN_XcvDataPort data_ = nullptr;
    PFN_XcvClosePort close_ = nullptr;
    std::shared_ptr<const LibraryReference> library_; // released after the Xcv handle is closed
};

// The monitors every machine has, which the spooler answers for itself.
bool IsBuiltInMonitor(const std::u16string& monitor);

} // namespace platform::spooler
