// The outside Wi-Fi configuration tool: its start with a pipe as its
// standard input and output, and the 88-byte result it writes there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/win_types.h"

inline constexpr std::size_t kWifiToolResultSize = 88;

// What the tool reports. Bytes it did not write stay zero.
struct WifiToolResult {
    LONG code = 0;
    DWORD addressKind = 0; // non-zero: `address` is the printer's, else `addressV6`
    char address[16] = {};
    char addressV6[64] = {};

    // The printer's address text for the search the address kind asks for,
    // never reading past its field (the tool may leave it unterminated).
    std::string PrinterAddress() const;
};

// Reads the little-endian result from the first `bytes` (fewer than 88 leave
// the rest zero).
WifiToolResult ParseWifiToolResult(std::span<const std::uint8_t> bytes);

// The pipe ends and the process of one run of the tool. Closing them is
// the owner's job (Close, or the destructor).
struct WifiToolHandles {
    HANDLE readPipe = nullptr;
    HANDLE writePipe = nullptr;
    HANDLE process = nullptr;
    HANDLE thread = nullptr;

    WifiToolHandles() = default;
    WifiToolHandles(const WifiToolHandles&) = delete;
    WifiToolHandles& operator=(const WifiToolHandles&) = delete;
    ~WifiToolHandles() { Close(); }
    void Close();
};

// The tool's command line: the program path (installer folder + tool path)
// and each argument in double quotes. Empty when the tool path is absolute
// or holds "..", when any value holds a double quote (it would end its
// quotes and add arguments), or when the line would pass 1,023 characters.
std::u16string WifiToolCommandLine(std::u16string_view installerFolder, std::u16string_view toolPath,
                                   std::u16string_view model, std::u16string_view language, int mode);

// Starts the tool named by "/SERTUP_INFO/CreateFolder/wifiexe" from the
// installer folder in `mode` (0: set-up only, 1: one-step installation).
// Handles of an earlier run are closed first. The tool's standard input and
// output are a new pipe, its standard error ours; our write end is closed
// once the tool holds its own, so the read end ends when the tool (and any
// child it left) does. 1 when it started; 0 otherwise, with nothing held.
int LaunchWifiTool(WifiToolHandles& tool, std::u16string_view model, std::u16string_view language, int mode);

// After the tool ended: reads what it left in the pipe, at most 88 bytes,
// without waiting for writers that outlive it. False when nothing was there
// (`result` then stays as it was).
bool ReadWifiToolOutput(const WifiToolHandles& tool, WifiToolResult& result);

// Ends a running copy of the tool named by the "Wi-Fi" entry of
// "/SERTUP_INFO/STOPPROCESS/files".
void StopRunningWifiTool();
