#include "faxwatch/faxwatch_app.h"

#include <algorithm>

#include "faxcomn/fax_log.h"
#include "faxcomn/ui_resource.h"
#include "faxwatch/faxwatch_ids.h"
#include "platform/icons.h"
#include "platform/controls.h"
#include "platform/handles.h"
#include "platform/libraries.h"
#include "platform/processes.h"
#include "platform/resources.h"
#include "platform/spooler.h"
#include "platform/sync.h"
#include "platform/window.h"

namespace {

// Where the program's own trace lines say they come from.
constexpr char kFaxWatchSource[] = ".\\FaxWatch";
constexpr int kFirstParseLine = 77;
constexpr int kSecondParseLine = 48;
constexpr DWORD kWin95Classes = 0xFF;

HANDLE& MonitorMutex() {
    static HANDLE mutex = nullptr;
    return mutex;
}

struct MonitorSearch {
    const std::u16string* printerName;
    HWND found;
};

BOOL FindMonitorProc(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<MonitorSearch*>(param);
    WCHAR caption[kMessageChars + 2] = {};
    int chars = GetWindowTextW(window, caption, kMessageChars + 2);
    if (std::u16string_view(caption, static_cast<std::size_t>(chars)) != *search->printerName ||
        GetPropW(window, kMonitorWindowMark) == nullptr)
        return TRUE;
    search->found = window;
    return FALSE;
}

// The printer's fax language library, or null.
HMODULE LoadPrinterLibrary(const std::u16string& printerName) {
    HANDLE printer = nullptr;
    OpenPrinterW(printerName.c_str(), &printer, nullptr);
    HMODULE library = nullptr;
    LoadResourceDll(&library, printer, FaxResourceUser::Monitor);
    if (printer)
        ClosePrinter(printer);
    return library;
}

// A library whose texts are Arabic or Hebrew reads right to left: the
// window showing them is mirrored, as that library's fax pages are.
bool ReadsRightToLeft(HMODULE library) {
    constexpr WORD kArabic = 0x01, kHebrew = 0x0D;
    auto resources = platform::ModuleResources(library);
    if (!resources)
        return false;
    for (const platform::ResourceEntry& entry : resources->entries)
        if (!entry.type.isName && entry.type.number == 6 /* RT_STRING */)
            return PRIMARYLANGID(entry.language) == kArabic || PRIMARYLANGID(entry.language) == kHebrew;
    return false;
}

// The message of argument 2, or empty.
std::u16string MessageOf(LPCWSTR commandLine, HMODULE strings) {
    std::vector<std::u16string> arguments;
    if (!ParseFaxWatchCommandLine(commandLine, arguments)) {
        FaxLogWarning(GetFaxLog(), kFaxWatchSource, kSecondParseLine, u"Parse FaxWatch cmd line failed!");
        return {};
    }
    if (arguments.size() < 3)
        return {};
    int id = MessageIdOf(ArgumentValue(arguments[2]));
    WCHAR text[kMessageChars] = {};
    if (id <= 0 || LoadStringW(strings, static_cast<UINT>(id), text, kMessageChars) <= 0)
        return {};
    return text;
}

} // namespace

bool ParseFaxWatchCommandLine(LPCWSTR commandLine, std::vector<std::u16string>& arguments) {
    int count = 0;
    LPWSTR* list = CommandLineToArgvW(commandLine, &count);
    if (list == nullptr)
        return false;
    arguments.assign(list, list + count);
    LocalFree(list);
    return true;
}

std::u16string ArgumentValue(const std::u16string& argument) {
    return argument.empty() ? std::u16string() : argument.substr(1);
}

int MessageIdOf(const std::u16string& value) {
    std::size_t at = 0;
    while (at < value.size() && (value[at] == u' ' || value[at] == u'\t'))
        ++at;
    bool negative = at < value.size() && value[at] == u'-';
    if (at < value.size() && (value[at] == u'-' || value[at] == u'+'))
        ++at;
    long long id = 0;
    for (; at < value.size() && value[at] >= u'0' && value[at] <= u'9' && id <= 0x7FFFFFFF; ++at)
        id = id * 10 + (value[at] - u'0');
    id = std::min<long long>(id, 0x7FFFFFFF); // a number too long for an int is no string id
    return static_cast<int>(negative ? -id : id);
}

HWND FindMonitorWindow(const std::u16string& printerName) {
    MonitorSearch search{&printerName, nullptr};
    EnumWindows(FindMonitorProc, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

BOOL RunFaxWatch(HINSTANCE instance, LPCWSTR commandLine) {
    INITCOMMONCONTROLSEX controls{sizeof controls, kWin95Classes};
    InitCommonControlsEx(&controls);
    FaxWatchDialog dialog;
    dialog.m_hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDR_MAINFRAME));
    InitFaxLog(kMonitorLogTag);

    std::u16string printerName;
    std::vector<std::u16string> arguments;
    if (!ParseFaxWatchCommandLine(commandLine, arguments)) {
        FaxLogWarning(GetFaxLog(), kFaxWatchSource, kFirstParseLine, u"Parse FaxWatch cmd line failed!");
    } else {
        FaxLogInfo(GetFaxLog(), u"FaxWatch cmdLine: %s", commandLine);
        if (arguments.size() >= 2)
            printerName = ArgumentValue(arguments[1]);
    }

    HMODULE library = printerName.empty() ? nullptr : LoadPrinterLibrary(printerName);
    HMODULE strings = library ? library : GetModuleHandleW(nullptr);
    SetProcessDefaultLayout(library && ReadsRightToLeft(library) ? LAYOUT_RTL : 0);

    HANDLE mutex = CreateMutexW(nullptr, FALSE, kMonitorMutex);
    bool earlier = GetLastError() == ERROR_ALREADY_EXISTS;
    if (mutex && !MonitorMutex())
        MonitorMutex() = mutex; // held for the process's lifetime
    else if (mutex)
        CloseHandle(mutex);
    if (earlier && !printerName.empty())
        if (HWND older = FindMonitorWindow(printerName))
            SendMessageW(older, WM_CLOSE, 0, 0);

    dialog.m_strMessage = MessageOf(commandLine, strings);
    if (!printerName.empty())
        dialog.m_strTitle = printerName;
    RunFaxWatchDialog(instance, dialog);
    UninitFaxLog();
    if (library)
        FreeLibrary(library);
    return FALSE;
}

void ResetFaxWatchState() {
    if (MonitorMutex())
        CloseHandle(MonitorMutex());
    MonitorMutex() = nullptr;
}
