// A picture of the whole machine (every registry key and value, every file
// and folder of its drives) and the differences between two of them, for
// tests that must show what an operation changed or that it left nothing behind.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/win_types.h"

namespace platform {

struct RegistryValueState {
    std::u16string name;
    DWORD type = 0;
    std::vector<BYTE> data;
};

struct RegistryKeyState {
    std::u16string path; // "HKEY_LOCAL_MACHINE\SOFTWARE\..."
    std::vector<RegistryValueState> values;
};

struct FileState {
    std::u16string path; // "C:\Dir\file"
    bool directory = false;
    std::uint64_t size = 0;
    std::uint64_t hash = 0;  // of the content
    std::uint32_t mode = 0;  // host st_mode: read-only and hidden live in its bits
};

struct MachineSnapshot {
    // Not ERROR_SUCCESS when part of the machine could not be read; the
    // diff then says so instead of reporting a partial picture as the truth.
    DWORD error = 0;
    std::map<std::u16string, RegistryKeyState> keys; // by path folded for case
    std::map<std::u16string, FileState> files;       // by path folded for case
};

MachineSnapshot TakeMachineSnapshot();

// One line per difference from `before` to `after`, such as
// "added value "Name" in HKEY_LOCAL_MACHINE\SOFTWARE\X (REG_SZ, 8 bytes)" or
// "changed file C:\a.txt (content)"; empty when the machines are the same.
std::vector<std::string> DiffMachineSnapshots(const MachineSnapshot& before, const MachineSnapshot& after);

} // namespace platform
