// The Windows machine this process plays: a folder (the machine root) that
// holds the registry database and the file system of its drives.
//
//   <root>/machine.db       registry and spooler state (SQLite)
//   <root>/fs/c/...         drive C:, and so on for other drive letters
//
// ZERUV_MACHINE names the root; child processes inherit it.
#pragma once

#include <filesystem>
#include <functional>

namespace platform {

constexpr const char* kMachineEnv = "ZERUV_MACHINE";

// Root of the machine; from ZERUV_MACHINE, else "machine" in the current directory.
std::filesystem::path MachineRoot();

// Switches this process (and the children it starts) to another machine and
// runs every registered reset hook, so no state of the old machine survives.
void SetMachineRoot(const std::filesystem::path& root);

// Modules that cache machine state register a hook to drop it on a switch.
// Returns an id for RemoveMachineResetHook.
int AddMachineResetHook(std::function<void()> hook);
void RemoveMachineResetHook(int id);

// Host folder holding drive `letter` ('c' for C:), created on demand.
std::filesystem::path DriveRoot(char letter);

} // namespace platform
