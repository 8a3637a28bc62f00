// Developer trace of the fax rendering driver. Off unless the folder named by
// HKLM "SOFTWARE\Quenlo" "faxtrace" holds the marker file "qvFaxLog.mark";
// then every line is appended to the marker file and page dumps are written
// beside it. The printer build has no trace: QV_TRACE compiles to nothing.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

inline constexpr std::size_t kTraceLineSize = 768;
inline constexpr std::size_t kTracePathSize = 260;
inline constexpr char kTraceMarkerName[] = "qvFaxLog.mark";

// Run at the start of every DrvEnableDriver: reads the switch.
void DrvTraceSetup();
// The switch from the "faxtrace" value as read (nullopt: key or value missing).
void DrvTraceSetupFromValue(const std::optional<std::u16string>& folder);
// Marker file path (ANSI, Windows form) for a "faxtrace" folder; empty when it
// would not fit the 260-character path.
std::string TraceMarkerPath(std::u16string_view folder);

bool DrvTraceEnabled();
std::string DrvTraceMarkerFile();

// printf-style; nothing is formatted while the trace is off. The level (0..5)
// is not used.
void DrvTrace(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The line as written for a message: "[FaxRender===]%s\n", cut to 768 bytes.
std::string TraceLine(const char* message);

// Writes a raw image "page<n>.raw" beside the marker file (n = 1, 2, ... for
// the life of the process). Nothing while the trace is off or for no data.
void DrvTraceDumpPage(const void* data, std::size_t length);
// Removes the page dumps this thread wrote, once the job they show was sent.
void DrvTraceRemoveDumps();

#if defined(ZERUV_FAX_BUILD) && ZERUV_FAX_BUILD
#define QV_TRACE(...) DrvTrace(__VA_ARGS__)
#else
#define QV_TRACE(...) ((void)0)
#endif
