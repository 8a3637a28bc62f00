#include "plugin/flipsheet_launch.h"

#include <string>

#include "platform/debug_log.h"
#include "platform/processes.h"
#include "platform/spooler.h"
#include "platform/text.h"

namespace {

constexpr DWORD kFolderChars = 260;
constexpr std::size_t kMaxPathChars = 259;

} // namespace

void LaunchFlipsheet(LPCWSTR parameters) {
    WCHAR folder[kFolderChars] = {};
    DWORD needed = 0;
    if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder), sizeof folder, &needed)) {
        OutputDebugStringW(u"PrintProps: no printer driver directory for Flipsheet\n");
        return;
    }
    std::u16string path(folder, platform::WideLength(folder, kFolderChars - 1));
    path += u"\\3\\Flipsheet.exe";
    if (path.size() > kMaxPathChars) {
        return;
    }
    ShellExecuteW(nullptr, nullptr, path.c_str(), parameters, nullptr, SW_SHOWNORMAL);
}
