#include "model/os_helpers.h"

#include "model/system_calls.h"
#include "platform/codepages.h"
#include "platform/debug_log.h"
#include "platform/format.h"
#include "platform/machine_settings.h"
#include "platform/sized_record.h"
#include "platform/text.h"
#include "platform/win_errors.h"

int GetOsVersionClass() {
    platform::MachineSettings s = platform::GetMachineSettings();
    if (s.osMajor != 6) {
        return 0;
    }
    return s.osMinor == 0 ? 1 : 2;
}

BOOL WideToOem(char* out, int outBytes, LPCWSTR text) {
    if (out == nullptr || text == nullptr || outBytes <= 0) {
        return FALSE;
    }
    return WideCharToMultiByte(CP_OEMCP, 0, text, -1, out, outBytes, nullptr, nullptr) > 0 ? TRUE : FALSE;
}

namespace {

bool IsPathSeparator(WCHAR c) {
    return c == u'\\' || c == u'/';
}

} // namespace

std::u16string CutFileName(std::u16string_view path) {
    std::size_t cut = path.size();
    while (cut > 0 && !IsPathSeparator(path[cut - 1])) {
        --cut;
    }
    return std::u16string(path.substr(0, cut));
}

void CutFileName(WCHAR* path) {
    if (path == nullptr) {
        return;
    }
    std::size_t n = platform::WideLength(path);
    std::size_t keep = CutFileName(std::u16string_view(path, n)).size();
    path[keep] = 0;
}

std::u16string PluginFolder() {
    WCHAR path[MAX_PATH + 1] = {};
    DWORD n = SystemCalls().getModuleFileName(PluginModule(), path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) {
        return {};
    }
    path[n] = 0;
    CutFileName(path);
    return path;
}

BOOL IsCallingProgram(LPCWSTR fileName) {
    if (fileName == nullptr) {
        return FALSE;
    }
    WCHAR path[MAX_PATH + 1] = {};
    DWORD n = SystemCalls().getModuleFileName(nullptr, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) {
        return FALSE;
    }
    std::u16string_view whole(path, n);
    std::size_t start = whole.find_last_of(u"\\/:");
    std::u16string_view name = start == std::u16string_view::npos ? whole : whole.substr(start + 1);
    return platform::EqualsNoCase(name, std::u16string_view(fileName, platform::WideLength(fileName)));
}

std::u16string UserNameSuffix() {
    // Read whole (a logon name has at most 256 characters), then cut.
    WCHAR name[257] = {};
    DWORD chars = 257;
    if (!SystemCalls().getUserName(name, &chars)) {
        return {};
    }
    name[256] = 0;
    std::u16string text(name, platform::WideLength(name, 256));
    return text.substr(0, kUserNameSuffixChars - 1);
}

void GetUserNameSuffix(WCHAR (&out)[kUserNameSuffixChars]) {
    platform::CopyTruncated(UserNameSuffix(), out, kUserNameSuffixChars);
}

RecordBlock ReadPrinterInfo2(HANDLE printer) {
    constexpr DWORD kLevel = 2;
    ModelSystemCalls calls = SystemCalls();
    RecordBlock block;
    auto read = [&](LPBYTE buffer, DWORD size, LPDWORD needed) {
        return calls.getPrinter(printer, kLevel, buffer, size, needed);
    };
    if (ReadSizedRecord(read, block) != SizedRead::Read) {
        DWORD error = GetLastError();
        std::u16string line =
            platform::Format(u"Registry_GetHL fail, level:%d, error code is %d\n", kLevel, error);
        OutputDebugStringW(line.c_str());
        return {};
    }
    return block;
}
