// A network port monitor in the manner of the ones printer packages carry:
// the machine's stand-in for the package's own monitor, which lies outside
// the package. Installed with AddMonitor under any name; it finds that name
// by its library's file name. Its ports live where the spooler lists them
// (Monitors\<name>\Ports\<port>), each with the records it was configured
// with, kept as sent ("PortData", "ConfigEx") so that tests can read them.
//   "AddPort": input the port name, zero-terminated UTF-16; ERROR_ALREADY_EXISTS
//     for a name in use.
//   "ConfigurePort": a 964-byte PORT_DATA_1 naming an existing port.
//   "SetConfigExData": the 424-byte extra record naming an existing port.
//   "DeletePort": input the port name.
//   "GetConfigInfo": on a port's handle, with the standard 132-byte request
//     (version 1), the port's PORT_DATA_1 as configured (the name alone when
//     it never was), by the size protocol; network fax queues read their
//     printer's address from it.
#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/win_errors.h"
#include "platform/xcv.h"

namespace {

constexpr const char16_t* kMonitorsKey = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors";
constexpr std::size_t kConfigExSize = 424;
constexpr std::size_t kConfigExVersion = 128, kConfigExSizeField = 132;

struct Session {
    std::u16string object;
    std::u16string monitor; // the name the monitor had when the handle opened
};

// This library's file name: it stays while the library is loaded.
const std::u16string& OwnFile() {
    static const std::u16string file = [] {
        Dl_info info{};
        if (!::dladdr(reinterpret_cast<void*>(&OwnFile), &info) || !info.dli_fname)
            return std::u16string();
        return platform::ToUtf16(std::filesystem::path(info.dli_fname).filename().string());
    }();
    return file;
}

// Whether the monitor key `name` under `monitors` has this file as its library.
bool NamesOwnFile(HKEY monitors, const WCHAR* name) {
    HKEY monitor = nullptr;
    if (RegOpenKeyExW(monitors, name, 0, KEY_READ, &monitor) != ERROR_SUCCESS)
        return false;
    WCHAR driver[MAX_PATH] = {};
    DWORD size = sizeof driver - sizeof(WCHAR);
    bool ours = RegQueryValueExW(monitor, u"Driver", nullptr, nullptr, reinterpret_cast<LPBYTE>(driver),
                                 &size) == ERROR_SUCCESS &&
                platform::EqualsNoCase(driver, OwnFile());
    RegCloseKey(monitor);
    return ours;
}

// The name found at the last open, looked at again before it is used: the
// monitor may have been deleted and added under another name meanwhile.
std::mutex g_nameLock;
std::u16string g_lastName;

// The name the monitor was added under: the monitor key whose library is this file.
std::u16string OwnName() {
    if (OwnFile().empty())
        return {};
    HKEY monitors = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kMonitorsKey, 0, KEY_READ, &monitors) != ERROR_SUCCESS)
        return {};
    std::u16string found;
    {
        std::lock_guard g(g_nameLock);
        found = g_lastName;
    }
    if (found.empty() || !NamesOwnFile(monitors, found.c_str())) {
        found.clear();
        WCHAR name[256];
        for (DWORD i = 0;; ++i) {
            DWORD chars = 256;
            if (RegEnumKeyExW(monitors, i, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            if (NamesOwnFile(monitors, name)) {
                found = name;
                break;
            }
        }
        std::lock_guard g(g_nameLock);
        g_lastName = found;
    }
    RegCloseKey(monitors);
    return found;
}

std::u16string PortKey(const Session& session, const std::u16string& port) {
    return std::u16string(kMonitorsKey) + u"\\" + session.monitor + u"\\Ports\\" + port;
}

// A text of at most `units` units at `offset`, ending within them.
bool Text(std::span<const BYTE> bytes, std::size_t offset, std::size_t units, std::u16string& out) {
    out.clear();
    for (std::size_t i = 0; i < units && offset + 2 * i + 1 < bytes.size(); ++i) {
        char16_t c = platform::GetU16LE(bytes, offset + 2 * i);
        if (c == u'\0')
            return !out.empty() && out.find(u'\\') == std::u16string::npos;
        out += c;
    }
    return false;
}

DWORD StoreRecord(const Session& session, const std::u16string& port, const char16_t* value, std::span<const BYTE> record) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, PortKey(session, port).c_str(), 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return ERROR_UNKNOWN_PORT;
    LONG rc = RegSetValueExW(key, value, 0, REG_BINARY, record.data(), static_cast<DWORD>(record.size()));
    RegCloseKey(key);
    return static_cast<DWORD>(rc);
}

DWORD AddPort(const Session& session, const std::u16string& port) {
    // Creating a key that is there already only opens it: the disposition tells a name in use.
    HKEY key = nullptr;
    DWORD disposition = 0;
    LONG rc = RegCreateKeyExW(HKEY_LOCAL_MACHINE, PortKey(session, port).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, &disposition);
    if (rc != ERROR_SUCCESS)
        return static_cast<DWORD>(rc);
    RegCloseKey(key);
    return disposition == REG_OPENED_EXISTING_KEY ? static_cast<DWORD>(ERROR_ALREADY_EXISTS) : ERROR_SUCCESS;
}

DWORD GetConfigInfo(const Session& session, std::span<const BYTE> in, PBYTE output, DWORD outputSize,
                    PDWORD outputNeeded) {
    if (session.object.empty() || in.size() != xcv_layout::kConfigInfoSize ||
        platform::GetU32LE(in, xcv_layout::kConfigInfoVersion) != 1)
        return ERROR_INVALID_PARAMETER;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, PortKey(session, session.object).c_str(), 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS)
        return ERROR_UNKNOWN_PORT;
    std::vector<BYTE> record(xcv_layout::kPortDataSize, 0);
    DWORD size = static_cast<DWORD>(record.size());
    if (RegQueryValueExW(key, u"PortData", nullptr, nullptr, record.data(), &size) != ERROR_SUCCESS ||
        size != record.size()) {
        std::fill(record.begin(), record.end(), 0);
        const std::u16string& name = session.object;
        for (std::size_t i = 0; i < name.size() && i + 1 < MAX_PORTNAME_LEN; ++i)
            platform::PutU16LE(record, xcv_layout::kPortName + 2 * i, name[i]);
        platform::PutU32LE(record, xcv_layout::kVersion, 1);
    }
    RegCloseKey(key);
    if (outputNeeded)
        *outputNeeded = static_cast<DWORD>(record.size());
    if (!output || outputSize < record.size())
        return ERROR_INSUFFICIENT_BUFFER;
    std::copy(record.begin(), record.end(), output);
    return ERROR_SUCCESS;
}

} // namespace

#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT BOOL XcvOpenPort(LPCWSTR object, ACCESS_MASK, HANDLE* xcv) {
    if (!xcv)
        return FALSE;
    // Its own name is looked up once per handle, not per command.
    *xcv = reinterpret_cast<HANDLE>(new Session{object ? object : u"", OwnName()});
    return TRUE;
}

EXPORT DWORD XcvDataPort(HANDLE xcv, LPCWSTR dataName, PBYTE input, DWORD inputSize, PBYTE output, DWORD outputSize,
                         PDWORD outputNeeded) {
    if (outputNeeded)
        *outputNeeded = 0;
    const std::u16string command = dataName ? dataName : u"";
    std::span<const BYTE> in(input, input ? inputSize : 0);
    if (!xcv)
        return ERROR_INVALID_HANDLE;
    const Session& session = *reinterpret_cast<const Session*>(xcv);
    std::u16string port;
    if (command == u"AddPort" || command == u"DeletePort") {
        if (in.size() % 2 != 0 || !Text(in, 0, in.size() / 2, port) || 2 * (port.size() + 1) != in.size())
            return ERROR_INVALID_PARAMETER;
        if (command == u"AddPort")
            return AddPort(session, port);
        return static_cast<DWORD>(RegDeleteKeyW(HKEY_LOCAL_MACHINE, PortKey(session, port).c_str()));
    }
    if (command == u"ConfigurePort") {
        if (in.size() != xcv_layout::kPortDataSize || platform::GetU32LE(in, xcv_layout::kVersion) != 1 ||
            !Text(in, xcv_layout::kPortName, MAX_PORTNAME_LEN, port))
            return ERROR_INVALID_PARAMETER;
        return StoreRecord(session, port, u"PortData", in);
    }
    if (command == u"GetConfigInfo")
        return GetConfigInfo(session, in, output, outputSize, outputNeeded);
    if (command == u"SetConfigExData") {
        if (in.size() != kConfigExSize || platform::GetU32LE(in, kConfigExVersion) != 1 ||
            platform::GetU32LE(in, kConfigExSizeField) != kConfigExSize || !Text(in, 0, MAX_PORTNAME_LEN, port))
            return ERROR_INVALID_PARAMETER;
        return StoreRecord(session, port, u"ConfigEx", in);
    }
    return ERROR_NOT_SUPPORTED;
}

EXPORT BOOL XcvClosePort(HANDLE xcv) {
    delete reinterpret_cast<Session*>(xcv);
    return TRUE;
}
