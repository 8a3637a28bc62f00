#include "driver_trace.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

#include "platform/codepages.h"
#include "platform/debug_log.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/paths.h"

namespace {

struct TraceState {
    std::mutex lock;
    bool enabled = false;
    std::string marker;   // Windows path of the marker file
    std::string folder;   // its folder, ending in a separator
    std::atomic<int> dumpCount{0};
};

TraceState& State() {
    static TraceState state;
    return state;
}

std::filesystem::path HostOf(const std::string& windowsPath) {
    return platform::HostPath(platform::AnsiToWide(windowsPath));
}

// The trace is on while the marker is a file, as for the fax plug-in.
bool MarkerExists(const std::string& marker) {
    DWORD attributes = GetFileAttributesW(platform::AnsiToWide(marker).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Through the file system, as the plug-in writes its log: a read-only marker
// switches the trace on but is never written to.
void AppendToMarker(const std::string& marker, const std::string& line) {
    HANDLE file = CreateFileW(platform::AnsiToWide(marker).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return;
    }
    DWORD written = 0;
    if (SetFilePointer(file, 0, nullptr, FILE_END) != INVALID_SET_FILE_POINTER) {
        WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    }
    CloseHandle(file);
}

// The page dumps this thread wrote (a document is drawn on one thread).
thread_local std::vector<std::filesystem::path> tDumps;

} // namespace

std::string TraceMarkerPath(std::u16string_view folder) {
    std::string path = platform::WideToAnsi(folder);
    if (path.empty() || (path.back() != '\\' && path.back() != '/')) {
        path += '\\';
    }
    path += kTraceMarkerName;
    if (path.size() >= kTracePathSize) {
        return {};
    }
    return path;
}

void DrvTraceSetupFromValue(const std::optional<std::u16string>& folder) {
    TraceState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.enabled = false;
    s.marker.clear();
    s.folder.clear();
    if (!folder) {
        return;
    }
    std::string marker = TraceMarkerPath(*folder);
    if (marker.empty() || !MarkerExists(marker)) {
        return;
    }
    s.enabled = true;
    s.marker = marker;
    s.folder = marker.substr(0, marker.size() - (sizeof(kTraceMarkerName) - 1));
}

bool DrvTraceEnabled() {
    TraceState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.enabled;
}

std::string DrvTraceMarkerFile() {
    TraceState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.marker;
}

std::string TraceLine(const char* message) {
    char line[kTraceLineSize];
    std::snprintf(line, sizeof line, "[FaxRender===]%s\n", message);
    return line;
}

void DrvTrace(int /*level*/, const char* format, ...) {
    std::string marker;
    {
        TraceState& s = State();
        std::lock_guard<std::mutex> guard(s.lock);
        if (!s.enabled) {
            return;
        }
        marker = s.marker;
    }
    char message[kTraceLineSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    // Each line goes to the debugger as well as to the marker file.
    const std::string line = TraceLine(message);
    OutputDebugStringA(line.c_str());
    AppendToMarker(marker, line);
}

void DrvTraceDumpPage(const void* data, std::size_t length) {
    TraceState& s = State();
    std::string folder;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        if (!s.enabled) {
            return;
        }
        folder = s.folder;
    }
    if (data == nullptr || length == 0) {
        return;
    }
    int n = ++s.dumpCount;
    std::filesystem::path host = HostOf(folder + "page" + std::to_string(n) + ".raw");
    if (host.empty()) {
        return;
    }
    std::FILE* f = std::fopen(host.c_str(), "wb");
    if (f == nullptr) {
        return;
    }
    std::fwrite(data, 1, length, f);
    std::fclose(f);
    tDumps.push_back(host);
}

void DrvTraceRemoveDumps() {
    for (const std::filesystem::path& dump : tDumps) {
        std::error_code ignored;
        std::filesystem::remove(dump, ignored);
    }
    tDumps.clear();
}
