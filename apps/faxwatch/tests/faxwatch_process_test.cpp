// Fax monitors as programs of the machine: a newer monitor of a printer
// closes the older one, and only monitor windows; the fax plug-in's start.
#include <sched.h>

#include "fax_test_machine.h"
#include "faxcomn/os_interface.h"
#include "faxwatch/faxwatch_app.h"
#include "platform/handles.h"
#include "platform/processes.h"
#include "platform/sync.h"
#include "platform/window.h"
#include "platform_testing/programs.h"

using namespace fax_test;

namespace {

const std::u16string kProgram = kProgramDir + u"\\FaxWatch.exe";

int WindowsCaptioned(const std::u16string& caption) {
    struct Count {
        const std::u16string* caption;
        int n;
    } count{&caption, 0};
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto* c = reinterpret_cast<Count*>(param);
            WCHAR text[64] = {};
            GetWindowTextW(window, text, 64);
            c->n += *c->caption == text ? 1 : 0;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&count));
    return count.n;
}

class MonitorProgram : public FaxMachine {
protected:
    void SetUp() override {
        FaxMachine::SetUp();
        platform_testing::InstallProgram("FaxWatch", kProgram);
        platform_testing::InstallProgram("faxcomn/7306faxenus.dll", kProgramDir + u"\\7306faxenus.dll");
        ASSERT_NE(AddFaxPrinter(u"Fax 1"), nullptr);
        ASSERT_NE(AddFaxPrinter(u"Fax 2"), nullptr);
    }
    void TearDown() override {
        for (auto& p : started_) {
            if (WaitForSingleObject(p.hProcess, 0) != WAIT_OBJECT_0)
                TerminateProcess(p.hProcess, 1);
            CloseHandle(p.hThread);
            CloseHandle(p.hProcess);
        }
        FaxMachine::TearDown();
    }
    // Starts a monitor as the fax plug-in does and waits for its window.
    std::pair<PROCESS_INFORMATION, HWND> StartMonitor(const std::u16string& printer) {
        std::u16string line = kProgram + u" -\"" + printer + u"\" -49";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        EXPECT_TRUE(CreateProcessW(kProgram.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                   &startup, &process));
        started_.push_back(process);
        return {process, WaitForWindow(process, printer)};
    }
    static HWND WaitForWindow(const PROCESS_INFORMATION& process, const std::u16string& printer) {
        DWORD code = STILL_ACTIVE;
        for (;;) {
            HWND window = FindMonitorWindow(printer);
            DWORD owner = 0;
            if (window && GetWindowThreadProcessId(window, &owner) && owner == process.dwProcessId)
                return window;
            if (!GetExitCodeProcess(process.hProcess, &code) || code != STILL_ACTIVE)
                return nullptr;
            sched_yield();
        }
    }
    static bool Ends(const PROCESS_INFORMATION& process) {
        return WaitForSingleObject(process.hProcess, INFINITE) == WAIT_OBJECT_0;
    }
    std::vector<PROCESS_INFORMATION> started_;
};

} // namespace

TEST_F(MonitorProgram, OnlyTheNewestMonitorOfAPrinterStaysOpen) {
    auto [first, firstWindow] = StartMonitor(u"Fax 1");
    ASSERT_NE(firstWindow, nullptr);
    auto [other, otherWindow] = StartMonitor(u"Fax 2");
    ASSERT_NE(otherWindow, nullptr);
    auto [second, secondWindow] = StartMonitor(u"Fax 1");
    ASSERT_NE(secondWindow, nullptr);
    EXPECT_TRUE(Ends(first)) << "the older monitor of the printer closed";
    EXPECT_EQ(WindowsCaptioned(u"Fax 1"), 1);
    EXPECT_EQ(FindMonitorWindow(u"Fax 1"), secondWindow);
    EXPECT_EQ(WindowsCaptioned(u"Fax 2"), 1) << "another printer's monitor stays";
    EXPECT_TRUE(IsWindow(otherWindow));
    for (HWND window : {secondWindow, otherWindow})
        PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(Ends(second));
    EXPECT_TRUE(Ends(other));
}

TEST_F(MonitorProgram, AnotherProgramsWindowWithThePrintersNameIsLeftAlone) {
    auto [first, firstWindow] = StartMonitor(u"Fax 1");
    ASSERT_NE(firstWindow, nullptr);
    // Newer than the monitor: the first window a search by caption alone finds.
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"NotAMonitor";
    RegisterClassExW(&wc);
    HWND foreign = CreateWindowExW(0, u"NotAMonitor", u"Fax 1", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr,
                                   nullptr, nullptr);
    ASSERT_NE(foreign, nullptr);
    auto [second, secondWindow] = StartMonitor(u"Fax 1");
    ASSERT_NE(secondWindow, nullptr);
    EXPECT_TRUE(Ends(first));
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
    EXPECT_TRUE(IsWindow(foreign)) << "no WM_CLOSE reached it";
    PostMessageW(secondWindow, WM_CLOSE, 0, 0);
    EXPECT_TRUE(Ends(second));
    DestroyWindow(foreign);
}

TEST_F(MonitorProgram, TheFaxPluginsStartShowsTheRealMonitor) {
    StartTrace(u"FaxProps");
    platform_testing::ExplorerProcess shell;
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(u"Fax 1", &printer, nullptr));
    CallFaxWatch(printer);
    ClosePrinter(printer);
    HWND window = nullptr;
    while (!(window = FindMonitorWindow(u"Fax 1")))
        sched_yield();
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, owner);
    ASSERT_NE(process, nullptr);
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForSingleObject(process, INFINITE), WAIT_OBJECT_0);
    CloseHandle(process);
    EXPECT_TRUE(TraceHas("[FaxWatch: FaxWatch.exe] FaxWatch cmdLine: " + platform::ToUtf8(kProgram) +
                         " -\"Fax 1\" -49\r\n"));
}
