/*
 * Keeps a process-wide trace log that is on only when a marker file, named by a machine registry
 * value, exists at start. InitFaxLog builds the logger and a critical section under a mutex and
 * publishes both through atomics. GetFaxLog starts the log on first use and falls back to an
 * always-off logger when none could be made. FaxLogLine adds the module tag and program name to a
 * line and passes it to FaxLog::Write, which sends it to the debugger and appends one record to
 * the marker file under the section. UninitFaxLog frees both, so a later start reads the switch
 * again.
 */
#include "faxcomn/fax_log.h"

#include <atomic>
#include <mutex>
#include <new>
#include <string>

#include "platform/codepages.h"
#include "platform/debug_log.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "platform/sync.h"

namespace {

// Process-wide state of the log: the logger and the lock around its writes,
// both made when the log starts and only read until it ends.
struct FaxLogContext {
    std::mutex startLock;   // guards starting and ending, not writing
    bool started = false;   // a start that could not make a logger still counts
    // Read without the mutex by GetFaxLog and Write. InitFaxLog stores the section before the
    // logger, both with release order, so a thread that acquires the logger also sees its section.
    std::atomic<FaxLog*> logger{nullptr};
    std::atomic<CRITICAL_SECTION*> section{nullptr};
};

// A function-local static is built once, thread-safely, on the first call from whichever entry
// point runs first.
FaxLogContext& Context() {
    static FaxLogContext context;
    return context;
}

// What GetFaxLog hands out when no logger could be made: always off.
FaxLog& OffLog() {
    static FaxLog off;
    return off;
}

// The marker path the switch names, or empty when the key or value is missing.
std::u16string ReadMarkerPath() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quenlo", 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return {};
    // Zero-filled with room behind the value: the stored text may lack its terminator.
    WCHAR value[kFaxTraceValueBytes / sizeof(WCHAR) + 1] = {};
    DWORD type = 0;
    // The size passed leaves out the spare unit, so the zero behind the value is never
    // overwritten. A longer value fails and yields empty.
    DWORD size = kFaxTraceValueBytes;
    LONG rc = RegQueryValueExW(key, u"faxtrace", nullptr, &type, reinterpret_cast<LPBYTE>(value), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS)
        return {};
    // Joined as they stand: the value is meant to end in a separator.
    return platform::Format(u"%s%s", value, kFaxLogMarkerName);
}

// A directory of that name counts as missing, so it leaves the log off.
bool IsExistingFile(const std::u16string& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::u16string CutText(std::u16string text) {
    if (text.size() > kFaxLogTextChars)
        text.resize(kFaxLogTextChars);
    return text;
}

std::u16string SourcePath(const char* sourceFile) {
    if (sourceFile == nullptr)
        return {};
    return CutText(platform::AnsiToWide(sourceFile));
}

// Only backslashes split: a\b\c.cpp gives c.cpp, and a path without one comes back whole.
std::u16string BaseName(std::u16string_view path) {
    std::size_t slash = path.rfind(u'\\');
    return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

// One record: CR LF 0, the line in the thread's ANSI code page, 0.
std::string Record(std::u16string_view line) {
    std::string record("\r\n\0", 3);
    int chars = static_cast<int>(line.size());
    // The size is measured first, then filled. An empty line skips both calls, since a zero-length
    // conversion fails. For "ab" in a single-byte code page the record is 3 + 2 + 1 = 6 bytes.
    int bytes = chars == 0 ? 0 : WideCharToMultiByte(CP_THREAD_ACP, 0, line.data(), chars, nullptr, 0, nullptr, nullptr);
    std::size_t start = record.size();
    record.resize(start + static_cast<std::size_t>(bytes));
    if (bytes > 0)
        WideCharToMultiByte(CP_THREAD_ACP, 0, line.data(), chars, record.data() + start, bytes, nullptr, nullptr);
    record.push_back('\0');
    return record;
}

class SectionLock {
public:
    // A null section, as before a start or after UninitFaxLog, takes no lock.
    explicit SectionLock(CRITICAL_SECTION* section) : section_(section) {
        if (section_)
            EnterCriticalSection(section_);
    }
    ~SectionLock() {
        if (section_)
            LeaveCriticalSection(section_);
    }
    SectionLock(const SectionLock&) = delete;
    SectionLock& operator=(const SectionLock&) = delete;

private:
    CRITICAL_SECTION* section_;
};

} // namespace

BOOL FaxLog::Write(std::u16string_view line) {
    if (enabled == 0)
        return FALSE;
    // Held across both sinks, so the debugger and the file see lines in the same order.
    SectionLock lock(Context().section.load(std::memory_order_acquire));
    std::u16string text(line);
    OutputDebugStringW(text.c_str());
    // The file is opened and closed for every line and never held between writes. OPEN_ALWAYS
    // recreates it if it was removed after start.
    HANDLE file = CreateFileW(markerPath.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    // One write per record, so that no other writer's bytes land inside it.
    std::string record = Record(line);
    DWORD written = 0;
    BOOL ok = SetFilePointer(file, 0, nullptr, FILE_END) != INVALID_SET_FILE_POINTER &&
              WriteFile(file, record.data(), static_cast<DWORD>(record.size()), &written, nullptr) &&
              written == record.size();
    CloseHandle(file);
    return ok;
}

void InitFaxLog(std::u16string_view moduleTag) {
    FaxLogContext& context = Context();
    {
        std::lock_guard<std::mutex> guard(context.startLock);
        // Only the first start counts: its module tag and switch reading stay until UninitFaxLog,
        // whatever later callers pass.
        if (context.started)
            return;
        context.started = true;
        std::u16string marker = ReadMarkerPath();
        LONG enabled = !marker.empty() && IsExistingFile(marker) ? 1 : 0;
        auto* section = new (std::nothrow) CRITICAL_SECTION{};
        auto* logger = section ? new (std::nothrow) FaxLog{enabled, marker, std::u16string(moduleTag)} : nullptr;
        if (logger == nullptr) {
            // Stay off rather than try again: every later call sees the off logger.
            delete section;
            return;
        }
        InitializeCriticalSection(section);
        context.section.store(section, std::memory_order_release);
        context.logger.store(logger, std::memory_order_release);
    }
    // Called outside the lock, since std::mutex is not recursive and the banner goes through
    // GetFaxLog. A failed start returns above and prints no banner.
    FaxLogVersion();
}

void UninitFaxLog() {
    FaxLogContext& context = Context();
    std::lock_guard<std::mutex> guard(context.startLock);
    if (CRITICAL_SECTION* section = context.section.exchange(nullptr)) {
        DeleteCriticalSection(section);
        delete section;
    }
    if (FaxLog* logger = context.logger.exchange(nullptr)) {
        logger->enabled = 0;
        delete logger;
    }
    // Lets the next start read the switch and tag afresh.
    context.started = false;
}

FaxLog* GetFaxLog() {
    FaxLogContext& context = Context();
    if (FaxLog* logger = context.logger.load(std::memory_order_acquire))
        return logger;
    // Never returns null. After a failed start, each call comes here, finds the start already done
    // and gets the off logger.
    InitFaxLog(kFaxLogUnstartedTag);
    FaxLog* logger = context.logger.load(std::memory_order_acquire);
    return logger ? logger : &OffLog();
}

void FaxLogVersion() {
    FaxLog* log = GetFaxLog();
    FaxLogInfo(log, u"*********** ZE-RUV V%00000s *************", kFaxLogVersion);
    FaxLogInfo(log, u"*-- FaxRender: v%00000s, FaxProps: v%00000s --*", kFaxLogVersion, kFaxLogVersion);
    FaxLogInfo(log, u"*-- FaxContacts:v%00000s, FaxWatch:v%00000s --*", kFaxLogVersion, kFaxLogVersion);
    FaxLogInfo(log, u"*-- FaxPages: v%00000s               --*", kFaxLogVersion);
    FaxLogInfo(log, u"*****************************************");
}

// The base name of the first command-line argument, parsed again for every line. It is empty when
// parsing fails or there is no argument.
std::u16string GetExeFileName() {
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr)
        return {};
    std::u16string program = count > 0 ? BaseName(arguments[0]) : std::u16string();
    LocalFree(arguments);
    return program;
}

void FaxLogLine(FaxLog& log, FaxLogKind kind, const char* sourceFile, int line, std::u16string_view format,
                std::span<const platform::FormatArg> args) {
    // The caller's text is cut before the prefix is added, so the prefix is never cut.
    std::u16string text = CutText(platform::FormatArgs(format, args));
    std::u16string program = GetExeFileName();
    // Warnings show the source path in full, errors only its base name. For Info, tag M, program
    // a.exe and text x give "[M: a.exe] x" followed by CR LF.
    switch (kind) {
    case FaxLogKind::Info:
        log.Write(platform::Format(u"[%s: %s] %s\r\n", log.moduleTag, program, text));
        break;
    case FaxLogKind::Warning:
        log.Write(platform::Format(u"[%s: %s] <WARNING> :%s, line:%d >>> %s\r\n", log.moduleTag, program,
                                   SourcePath(sourceFile), line, text));
        break;
    case FaxLogKind::Error:
        log.Write(platform::Format(u"[%s: %s] <ERROR> :%s, line:%d >>>> %s  \r\n", log.moduleTag, program,
                                   BaseName(SourcePath(sourceFile)), line, text));
        break;
    }
}
