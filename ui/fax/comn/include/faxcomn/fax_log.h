// The fax trace log: a developer switch for FaxProps and FaxWatch. Off unless
// HKLM "SOFTWARE\Quenlo" "faxtrace" followed directly by "qvFaxLog.mark"
// names an existing file when the log starts; then every line goes to the
// debugger output and is appended to that marker file, each record framed as
// CR LF 0, the line in the thread's ANSI code page, 0.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/format.h"
#include "platform/win_types.h"

inline constexpr std::size_t kFaxLogTextChars = 511;  // formatted text and source path
inline constexpr DWORD kFaxTraceValueBytes = 520;     // "faxtrace" is read into this much
inline constexpr char16_t kFaxLogMarkerName[] = u"qvFaxLog.mark";
inline constexpr char16_t kFaxLogUnstartedTag[] = u"Not Initialize!";
inline constexpr char16_t kFaxLogVersion[] = u"1.0.0.2";

// The process-wide logger. `enabled` is fixed when the log starts.
struct FaxLog {
    LONG enabled = 0;
    std::u16string markerPath;
    std::u16string moduleTag;

    // Emits one whole line (its own CR LF included); FALSE while off or when
    // the marker file cannot be opened or written.
    BOOL Write(std::u16string_view line);
};

// Starts the log once per process (a second call, or a call after the first
// logging call started it, changes nothing) and writes the version banner.
void InitFaxLog(std::u16string_view moduleTag);
// Ends it; the next logging call starts it again.
void UninitFaxLog();
// The logger, starting the log with the tag "Not Initialize!" when it has not
// started. Never null: when no logger can be made the log stays off.
FaxLog* GetFaxLog();
void FaxLogVersion();
// The first element of the process's command line after its last backslash;
// empty when the command line cannot be split.
std::u16string GetExeFileName();

enum class FaxLogKind { Info, Warning, Error };

// Formats and writes one line of `kind`; `sourceFile` (the calling unit's own
// path in the ANSI code page) and `line` are shown by warnings and errors.
void FaxLogLine(FaxLog& log, FaxLogKind kind, const char* sourceFile, int line, std::u16string_view format,
                std::span<const platform::FormatArg> args);

// Returns before formatting anything while the log is off.
template <class... Args>
void FaxLogAt(FaxLog* log, FaxLogKind kind, const char* sourceFile, int line, std::u16string_view format,
              const Args&... args) {
    if (log == nullptr || log->enabled == 0)
        return;
    const platform::FormatArg list[] = {platform::MakeFormatArg(args)..., platform::FormatArg{}};
    FaxLogLine(*log, kind, sourceFile, line, format, std::span<const platform::FormatArg>(list, sizeof...(Args)));
}

// The three line kinds.
template <class... Args> void FaxLogInfo(FaxLog* log, std::u16string_view format, const Args&... args) {
    FaxLogAt(log, FaxLogKind::Info, nullptr, 0, format, args...);
}
template <class... Args>
void FaxLogWarning(FaxLog* log, const char* sourceFile, int line, std::u16string_view format, const Args&... args) {
    FaxLogAt(log, FaxLogKind::Warning, sourceFile, line, format, args...);
}
template <class... Args>
void FaxLogError(FaxLog* log, const char* sourceFile, int line, std::u16string_view format, const Args&... args) {
    FaxLogAt(log, FaxLogKind::Error, sourceFile, line, format, args...);
}
