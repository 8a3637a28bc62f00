// The guide as a program of the machine: a second start raises the open
// guide and ends; message 0x478 ends the open one.
#include <sched.h>

#include "flipsheet/flipsheet_app.h"
#include "flipsheet/guide_dialog.h"
#include "flipsheet_fixture.h"
#include "platform/handles.h"
#include "platform/processes.h"
#include "platform/sync.h"
#include "platform/window.h"

using namespace flipsheet_test;

namespace {

const std::u16string kProgram = kGuideFolder + u"Flipsheet.exe";

class GuideProgram : public GuideMachine {
protected:
    void SetUp() override {
        GuideMachine::SetUp();
        platform_testing::InstallProgram("Flipsheet", kProgram);
        InstallLanguages({"enus", "he"});
    }
    // Starts the guide as the printer plug-in does: the driver name unquoted.
    static PROCESS_INFORMATION Start(const std::u16string& driver) {
        std::u16string line = u"\"" + kProgram + u"\" " + driver;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        EXPECT_TRUE(CreateProcessW(kProgram.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                   &startup, &process));
        return process;
    }
    // The guide window once the process shows it; null when it ended first.
    static HWND WaitForGuide(const PROCESS_INFORMATION& process) {
        DWORD code = STILL_ACTIVE;
        HWND guide = nullptr;
        while (!(guide = FindOpenGuide()) && GetExitCodeProcess(process.hProcess, &code) && code == STILL_ACTIVE)
            sched_yield();
        return guide;
    }
    static DWORD Finish(PROCESS_INFORMATION& process) {
        EXPECT_EQ(WaitForSingleObject(process.hProcess, INFINITE), WAIT_OBJECT_0);
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return code;
    }
};

} // namespace

TEST_F(GuideProgram, ASecondStartRaisesTheOpenGuideWhichKeepsItsLanguage) {
    SetLanguageValue(kDriver7306, u"Hebrew");
    PROCESS_INFORMATION first = Start(kDriver7306);
    HWND guide = WaitForGuide(first);
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(GetPropW(guide, kGuideProperty), reinterpret_cast<HANDLE>(100));
    WCHAR caption[64] = {};
    GetWindowTextW(guide, caption, 64);
    const std::u16string hebrew = caption;
    EXPECT_EQ(hebrew, u"מדריך הדפסה דו-צדדית");
    // Another window in front, which the second start must pass.
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"GuideTestFront";
    RegisterClassExW(&wc);
    HWND front = CreateWindowExW(0, u"GuideTestFront", u"front", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr,
                                 nullptr, nullptr, nullptr);
    ASSERT_TRUE(SetForegroundWindow(front));

    PROCESS_INFORMATION second = Start(kOtherDriver);
    EXPECT_EQ(Finish(second), 0u);
    EXPECT_EQ(FindOpenGuide(), guide) << "still the one guide";
    EXPECT_EQ(GetForegroundWindow(), guide);
    GetWindowTextW(guide, caption, 64);
    EXPECT_EQ(std::u16string(caption), hebrew);

    DestroyWindow(front);
    EXPECT_TRUE(PostMessageW(guide, kCloseGuideMessage, 0, 0));
    EXPECT_EQ(Finish(first), 0u);
    EXPECT_EQ(FindOpenGuide(), nullptr);
}

TEST_F(GuideProgram, AnEmptyCommandLineEndsAtOnce) {
    PROCESS_INFORMATION process = Start(u"");
    EXPECT_EQ(Finish(process), 0u);
    EXPECT_EQ(FindOpenGuide(), nullptr);
}
