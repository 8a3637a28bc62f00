/*
 * Runs the configured Wi-Fi tool and reads back its fixed-size binary result. LaunchWifiTool
 * builds a quoted command line and starts the tool with one anonymous pipe as its standard input
 * and output; ReadWifiToolOutput then takes only the bytes already waiting in that pipe, and
 * ParseWifiToolResult turns them into a WifiToolResult. WifiToolHandles keeps the pipe, process
 * and thread handles between these calls, and Close releases them. StopRunningWifiTool kills a
 * tool still running, by the process name the configuration gives.
 */
#include "setup_wizard/wifi_tool.h"

#include <algorithm>
#include <cstring>

#include "platform/bytes.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/processes.h"
#include "setup_engine/build_variant.h"
#include "setup_engine/cleanup.h"
#include "setup_engine/setup_config.h"

namespace {

// Longest command line accepted, in UTF-16 units; a longer one gives an empty result.
constexpr std::size_t kMaxCommandLine = 1023;

// The handle is set to null afterwards, so calling Close twice closes nothing a second time.
void closeHandle(HANDLE& handle) {
    if (handle)
        CloseHandle(handle);
    handle = nullptr;
}

// A tool path stays inside the installer folder: relative, without "..".
bool isSafeToolPath(std::u16string_view path) {
    if (path.empty() || path.find(u"..") != std::u16string_view::npos)
        return false;
    // A rooted path, a drive letter or any colon would leave the installer folder.
    if (path[0] == u'\\' || path[0] == u'/' || path.find(u':') != std::u16string_view::npos)
        return false;
    return true;
}

void appendQuoted(std::u16string& line, std::u16string_view value) {
    line += u'"';
    line += value;
    line += u'"';
}

} // namespace

std::string WifiToolResult::PrinterAddress() const {
    // A nonzero address kind selects the IPv4 field; strnlen stops at the field's size, so an
    // unterminated field gives at most the whole field.
    const char* field = addressKind ? address : addressV6;
    std::size_t size = addressKind ? sizeof address : sizeof addressV6;
    return std::string(field, strnlen(field, size));
}

WifiToolResult ParseWifiToolResult(std::span<const std::uint8_t> bytes) {
    // Shorter input is padded with zeros and longer input cut at kWifiToolResultSize; the code is
    // read at offset 0, the kind at 4, the IPv4 text at 8 and the IPv6 text at 24, all integers
    // little-endian.
    std::uint8_t record[kWifiToolResultSize] = {};
    std::copy_n(bytes.begin(), std::min(bytes.size(), kWifiToolResultSize), record);
    WifiToolResult result;
    result.code = static_cast<LONG>(platform::GetU32LE(record, 0));
    result.addressKind = platform::GetU32LE(record, 4);
    std::memcpy(result.address, record + 8, sizeof result.address);
    std::memcpy(result.addressV6, record + 24, sizeof result.addressV6);
    return result;
}

void WifiToolHandles::Close() {
    closeHandle(readPipe);
    closeHandle(writePipe);
    closeHandle(process);
    closeHandle(thread);
}

std::u16string WifiToolCommandLine(std::u16string_view installerFolder, std::u16string_view toolPath,
                                   std::u16string_view model, std::u16string_view language, int mode) {
    // Any double quote in an input would end its quoting early, so the line is refused. Example:
    // folder "C:\Inst", tool "w.exe", model "M", language "en", mode 2 give "C:\Inst\w.exe" "M"
    // "en" "2", each part in quotes.
    if (!isSafeToolPath(toolPath))
        return {};
    for (std::u16string_view value : {installerFolder, toolPath, model, language})
        if (value.find(u'"') != std::u16string_view::npos)
            return {};
    std::u16string program(installerFolder);
    if (program.empty() || program.back() != u'\\')
        program += u'\\';
    program += toolPath;
    std::u16string line;
    appendQuoted(line, program);
    for (std::u16string_view argument : {model, language}) {
        line += u' ';
        appendQuoted(line, argument);
    }
    // The mode's digits are ASCII, so widening them one by one gives the same text in UTF-16.
    std::string number = std::to_string(mode);
    line += u' ';
    appendQuoted(line, std::u16string(number.begin(), number.end()));
    return line.size() <= kMaxCommandLine ? line : std::u16string();
}

int LaunchWifiTool(WifiToolHandles& tool, std::u16string_view model, std::u16string_view language, int mode) {
    // Handles from an earlier run are closed before new ones are made.
    tool.Close();
    WCHAR toolPath[MAX_PATH] = {};
    XmlGetText(u"/SERTUP_INFO/CreateFolder/wifiexe", toolPath);
    std::u16string path = toolPath;
    ReplaceSystembit(path);
    std::u16string line = WifiToolCommandLine(InstallerFolder(), path, model, language, mode);
    if (line.empty())
        return 0;

    // The pipe's handles are inheritable, and CreateProcessW inherits handles, so the tool
    // receives both ends.
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    if (!CreatePipe(&tool.readPipe, &tool.writePipe, &inheritable, 0))
        return 0;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = tool.readPipe;
    startup.hStdOutput = tool.writePipe;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION info{};
    BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info);
    // The tool holds its own write end now; keeping ours would leave the
    // read end open for ever.
    closeHandle(tool.writePipe);
    if (!started) {
        tool.Close();
        return 0;
    }
    tool.process = info.hProcess;
    tool.thread = info.hThread;
    return 1;
}

bool ReadWifiToolOutput(const WifiToolHandles& tool, WifiToolResult& result) {
    std::uint8_t bytes[kWifiToolResultSize] = {};
    std::size_t got = 0;
    // Only what is there: a child the tool left may hold the pipe open.
    DWORD available = 0;
    while (got < sizeof bytes && PeekNamedPipe(tool.readPipe, nullptr, 0, nullptr, &available, nullptr) &&
           available > 0) {
        DWORD chunk = 0;
        DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(available, sizeof bytes - got));
        if (!ReadFile(tool.readPipe, bytes + got, wanted, &chunk, nullptr) || chunk == 0)
            break;
        got += chunk;
    }
    // When nothing was read, `result` is left untouched; a partial record is parsed with zero
    // padding.
    if (got == 0)
        return false;
    result = ParseWifiToolResult(std::span<const std::uint8_t>(bytes, got));
    return true;
}

void StopRunningWifiTool() {
    WCHAR name[MAX_PATH] = {};
    // Nothing is killed unless the configuration names a process under the "Wi-Fi" attribute.
    if (XmlGetTextByAttr(u"/SERTUP_INFO/STOPPROCESS/files", u"Wi-Fi", name) && name[0])
        KillProcessByName(name);
}
