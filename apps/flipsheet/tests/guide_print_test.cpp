// The guide started by a real print job: the print command prints a
// two-sided document through GDI to a queue of PrintRender with PrintProps,
// PrintProps starts the guide from the driver's "3" folder, and the user
// sees it in the driver's language and closes it. The print command runs as
// an application the user starts in the test's run: the guide it brings up
// outlives it, for as long as the run lasts.
#include <sched.h>

#include <string>

#include "flipsheet/flipsheet_app.h"
#include "flipsheet/flipsheet_ids.h"
#include "flipsheet/guide_dialog.h"
#include "flipsheet_fixture.h"
#include "platform/controls.h"
#include "platform/handles.h"
#include "platform/processes.h"
#include "platform/sync.h"
#include "platform/window.h"
#include "platform_testing/programs.h"
#include "platform_testing/spooler_fixture.h"

using namespace flipsheet_test;

namespace {

const std::string kQueue = "Office Printer";
constexpr char16_t kPrintCommand[] = u"C:\\Tools\\zeruv-print.exe";

class GuideFromAPrintJob : public GuideMachine {
protected:
    void SetUp() override {
        GuideMachine::SetUp();
        const auto bin = platform_testing::BuildBinDir();
        platform_testing::DriverAndQueue request;
        request.driverName = kDriver7306;
        request.queueName = platform::ToUtf16(kQueue);
        request.driver = {bin / "PrintRender.so", u"PrintRender.dll"};
        request.data = {bin / "printprops" / "7306ResBmp.dll", u"PrintRender.dat"};
        request.config = {bin / "PrintProps.so", u"PrintProps.dll"};
        // The guide and the printer's language libraries are the driver's
        // dependent files: they land in its "3" folder with it.
        request.dependent = {{bin / "Flipsheet", u"Flipsheet.exe"}};
        for (const char* library : {"7306enus.dll", "7306he.dll", "7306ResBmp.dll"})
            request.dependent.push_back({bin / "printprops" / library, {}});
        ASSERT_EQ(platform_testing::InstallDriverAndQueue(request, bin), static_cast<DWORD>(ERROR_SUCCESS));
        platform_testing::InstallProgram("zeruv-print", kPrintCommand);
    }

    // A guide process the print jobs left behind other than `except`,
    // opened for waiting; null when none runs.
    static HANDLE GuideProcess(DWORD except = 0) {
        HANDLE found = nullptr;
        HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        PROCESSENTRY32W entry{};
        entry.dwSize = sizeof entry;
        for (BOOL more = Process32FirstW(snapshot, &entry); more && !found; more = Process32NextW(snapshot, &entry))
            if (platform::EqualsNoCase(entry.szExeFile, u"Flipsheet.exe") && entry.th32ProcessID != except)
                found = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
        CloseHandle(snapshot);
        return found;
    }
    // The exit code of a guide process once it ended.
    static DWORD Finish(HANDLE process) {
        EXPECT_EQ(WaitForSingleObject(process, INFINITE), WAIT_OBJECT_0);
        DWORD code = STILL_ACTIVE;
        GetExitCodeProcess(process, &code);
        CloseHandle(process);
        return code;
    }
    // The guide window once its process shows it; null when it ended first.
    static HWND WaitForGuide(HANDLE process) {
        DWORD code = STILL_ACTIVE;
        HWND guide = nullptr;
        while (!(guide = FindOpenGuide()) && GetExitCodeProcess(process, &code) && code == STILL_ACTIVE)
            sched_yield();
        return guide;
    }
    static DWORD Print(const std::u16string& duplex) {
        return platform_testing::RunMachineCommand(u"\"" + std::u16string(kPrintCommand) + u"\" -p \"" +
                                                   platform::ToUtf16(kQueue) +
                                                   u"\" --test-page --paper A4 --duplex " + duplex + u" --title Report");
    }
};

} // namespace

TEST_F(GuideFromAPrintJob, ATwoSidedJobShowsTheGuideInTheDriversLanguageUntilTheUserClosesIt) {
    SetLanguageValue(kDriver7306, u"Hebrew");
    ASSERT_EQ(Print(u"long"), 0u);
    HANDLE process = GuideProcess();
    ASSERT_NE(process, nullptr) << "the two-sided job started no guide";
    HWND guide = WaitForGuide(process);
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(GetPropW(guide, kGuideProperty), reinterpret_cast<HANDLE>(kGuidePropertyValue));
    WCHAR caption[64] = {};
    GetWindowTextW(guide, caption, 64);
    EXPECT_EQ(std::u16string(caption), u"מדריך הדפסה דו-צדדית") << "the driver's Hebrew library";

    // A second two-sided job starts the guide again, which raises the open
    // one and ends: still one guide.
    ASSERT_EQ(Print(u"short"), 0u);
    if (HANDLE second = GuideProcess(GetProcessId(process)))
        EXPECT_EQ(Finish(second), 0u);
    EXPECT_EQ(FindOpenGuide(), guide);

    // The user clicks the close button; the guide's process ends.
    EXPECT_TRUE(PostMessageW(guide, WM_COMMAND, MAKEWPARAM(IDC_CLOSE_GUIDE, BN_CLICKED), 0));
    EXPECT_EQ(Finish(process), 0u);
    EXPECT_EQ(FindOpenGuide(), nullptr);
}

TEST_F(GuideFromAPrintJob, AOneSidedJobStartsNoGuide) {
    ASSERT_EQ(Print(u"simplex"), 0u);
    EXPECT_EQ(GuideProcess(), nullptr);
}
