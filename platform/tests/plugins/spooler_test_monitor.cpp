// A port monitor library for the spooler's tests. It keeps its ports where
// the spooler lists them (Monitors\<its name>\Ports) and records every Xcv
// call it receives; tests read the record through TestMonitorLog.
//   "AddPort", "DeletePort": input is the port name, zero-terminated UTF-16.
//   "GetConfigInfo": on a port's handle, writes that port's name (size protocol).
#include <mutex>
#include <string>

#include "platform/bytes.h"
#include "platform/registry.h"
#include "platform/win_errors.h"
#include "platform/xcv.h"

namespace {

// Ends with a backslash so that appending a port name gives that port's key under
// HKEY_LOCAL_MACHINE.
constexpr const char16_t* kPortsKey =
    u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\ZE-RUV Test Port\\Ports\\";

std::mutex logMutex;
std::string log;

// Non-ASCII units become '?', which keeps the log plain ASCII.
std::string Narrow(const std::u16string& text) {
    std::string out;
    for (char16_t c : text)
        out += static_cast<char>(c < 128 ? c : '?');
    return out;
}

void Record(const std::string& line) {
    std::lock_guard lock(logMutex);
    log += line;
    log += '\n';
}

// The object name given to XcvOpenPort; it is empty when none was given, and then GetConfigInfo is
// not supported.
struct Session {
    std::u16string object;
};

// A port name sent as input: whole UTF-16 units, ending in its terminator.
bool PortName(const BYTE* input, DWORD size, std::u16string& name) {
    name.clear();
    if (!input || size < 4 || size % 2 != 0 || size > 2 * 64)
        return false;
    std::span<const BYTE> bytes(input, size);
    for (DWORD i = 0; i + 1 < size; i += 2) {
        char16_t c = platform::GetU16LE(bytes, i);
        if (c == u'\0')
            return i + 2 == size && !name.empty() && name.find(u'\\') == std::u16string::npos;
        name += c;
    }
    return false;
}

} // namespace

#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT const char* TestMonitorLog() {
    std::lock_guard lock(logMutex);
    static std::string copy;
    copy = log;
    return copy.c_str();
}

EXPORT BOOL XcvOpenPort(LPCWSTR object, ACCESS_MASK access, HANDLE* xcv) {
    std::u16string name = object ? object : u"";
    Record("XcvOpenPort object=" + Narrow(name) + " access=" + std::to_string(access));
    // The call is recorded before the handle pointer is checked, so refused opens appear in the
    // log too.
    if (!xcv)
        return FALSE;
    *xcv = reinterpret_cast<HANDLE>(new Session{name});
    return TRUE;
}

EXPORT DWORD XcvDataPort(HANDLE xcv, LPCWSTR dataName, PBYTE input, DWORD inputSize, PBYTE output,
                         DWORD outputSize, PDWORD outputNeeded) {
    const auto* session = reinterpret_cast<Session*>(xcv);
    std::u16string command = dataName ? dataName : u"";
    Record("XcvDataPort object=" + Narrow(session->object) + " command=" + Narrow(command) +
           " in=" + std::to_string(inputSize) + " out=" + std::to_string(outputSize));
    std::u16string port;
    // The registry status is returned as the Win32 result. Adding a port that already exists opens
    // its key and succeeds.
    if (command == u"AddPort" || command == u"DeletePort") {
        if (!PortName(input, inputSize, port))
            return ERROR_INVALID_PARAMETER;
        std::u16string key = kPortsKey + port;
        if (command == u"DeletePort")
            return static_cast<DWORD>(RegDeleteKeyW(HKEY_LOCAL_MACHINE, key.c_str()));
        HKEY created = nullptr;
        LONG rc = RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &created, nullptr);
        if (rc == ERROR_SUCCESS)
            RegCloseKey(created);
        return static_cast<DWORD>(rc);
    }
    if (command == u"GetConfigInfo" && !session->object.empty()) {
        // Bytes for the name plus terminator; "LPT1:" needs 2 * 6 = 12. The needed size is
        // reported before the buffer check, so a caller can retry with enough room.
        DWORD size = static_cast<DWORD>(2 * (session->object.size() + 1));
        *outputNeeded = size;
        if (!output || outputSize < size)
            return ERROR_INSUFFICIENT_BUFFER;
        std::span<BYTE> out(output, size);
        // Index object.size() writes the terminator after the last character.
        for (std::size_t i = 0; i <= session->object.size(); ++i)
            platform::PutU16LE(out, 2 * i, i < session->object.size() ? session->object[i] : u'\0');
        return ERROR_SUCCESS;
    }
    // Any other command, or GetConfigInfo on a handle with no object, is unsupported.
    return ERROR_NOT_SUPPORTED;
}

EXPORT BOOL XcvClosePort(HANDLE xcv) {
    auto* session = reinterpret_cast<Session*>(xcv);
    Record("XcvClosePort object=" + Narrow(session->object));
    delete session;
    return TRUE;
}
