// The application object: start and end of a program, and the resource
// module dialogs and strings come from.
#include <string>

#include "classlib/dialog.h"
#include "classlib_fixture.h"
#include "platform/resources.h"

using ClassLibApp = ClassLibFixture;

namespace {

std::u16string CurrentString(UINT id) {
    char16_t buffer[128] = {};
    int n = LoadStringW(AfxGetResourceHandle(), id, buffer, 128);
    return std::u16string(buffer, static_cast<size_t>(n > 0 ? n : 0));
}

} // namespace

TEST_F(ClassLibApp, ResourceHandleSwitchLoadsFromTheLibraryAndPutsThePreviousBack) {
    AfxSetResourceHandle(nullptr); // back to the program's own module
    EXPECT_EQ(AfxGetResourceHandle(), AfxGetInstanceHandle());
    EXPECT_EQ(CurrentString(IDS_GREETING), u"");
    CDialog dialog(IDD_FORM);
    EXPECT_EQ(dialog.DoModal(), -1);
    {
        ResourceHandleSwitch language(module);
        EXPECT_EQ(AfxGetResourceHandle(), module);
        EXPECT_EQ(CurrentString(IDS_GREETING), u"Hello from the language library");
        user.WhenDialogWaits([&](HWND d) { user.Click(GetDlgItem(d, IDOK)); });
        EXPECT_EQ(dialog.DoModal(), IDOK);
    }
    EXPECT_EQ(AfxGetResourceHandle(), AfxGetInstanceHandle());
    EXPECT_EQ(AfxGetApp(), &app);
}

namespace {

class DialogProgram : public CWinApp {
public:
    BOOL InitInstance() override {
        calls += "init ";
        return FALSE; // all the work was done here
    }
    int ExitInstance() override {
        calls += "exit";
        return 5;
    }
    std::string calls;
};

class LoopProgram : public CWinApp {
public:
    BOOL InitInstance() override {
        PostQuitMessage(7);
        return TRUE;
    }
};

} // namespace

TEST(ClassLibProgram, StartRunsInitThenExitWhoseAnswerIsTheExitCode) {
    platform_testing::TempMachine machine;
    {
        DialogProgram program;
        EXPECT_EQ(AfxWinMain(GetModuleHandleW(nullptr)), 5);
        EXPECT_EQ(program.calls, "init exit");
        EXPECT_EQ(AfxGetResourceHandle(), GetModuleHandleW(nullptr));
    }
    {
        LoopProgram program; // the loop runs until WM_QUIT, whose code is the answer
        EXPECT_EQ(AfxWinMain(GetModuleHandleW(nullptr)), 7);
    }
    EXPECT_EQ(AfxGetApp(), nullptr);
    EXPECT_EQ(AfxWinMain(GetModuleHandleW(nullptr)), -1);
}
