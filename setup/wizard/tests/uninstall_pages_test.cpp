// The uninstall frame and its pages on a fixture machine: the product's
// queues on the list page, Delete one and its driver count, the refusals,
// closing per step, the rights check and Finish after each kind of removal.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/icons.h"
#include "platform/libraries.h"
#include "platform/machine_settings.h"
#include "platform/paths.h"
#include "platform/spooler.h"
#include "platform/sync.h"
#include "platform/system_info.h"
#include "platform/text.h"
#include "platform/window.h"
#include "setup_engine/lang_string.h"
#include "platform_testing/spooler_fixture.h"
#include "setup_engine/setup_config.h"
#include "setup_ids.h"
#include "setup_wizard/pages/uninstall_complete_page.h"
#include "setup_wizard/pages/uninstall_doing_page.h"
#include "setup_wizard/pages/uninstall_list_page.h"
#include "setup_wizard/unistall_main_manage.h"
#include "wizard_fixture.h"

using namespace wizard_test;

namespace {

const std::u16string kDriverFolder = u"C:\\Windows\\System32\\spool\\drivers\\x64";
const std::u16string kProductFolder = u"C:\\Windows\\System32\\Vendor\\Product";

std::string UninstallConfig(const std::string& multiFunc = "0") {
    return ConfigText({{"4", "ZE-RUV 7306MF"}},
                      "<DLL_UNSETUP><source_dll ID='English'>Lang\\%Systembit%\\SetupEnglish.dll</source_dll>"
                      "</DLL_UNSETUP>"
                      "<PriName><PriModel ID='ZE-RUV 7306MF'>ZE-RUV Test Printer</PriModel></PriName>"
                      "<FaxName><FaxModel ID='ZE-RUV 7306MF'>ZE-RUV Test Fax</FaxModel></FaxName>"
                      "<CreateFolder><TwainMutex>ZE-RUV Scan Mutex</TwainMutex>"
                      "<Folder><Dir>Vendor</Dir><Dir>Product</Dir></Folder></CreateFolder>",
                      multiFunc);
}

struct Queue {
    const char16_t *name, *driver, *port;
};

std::u16string Cell(HWND list, int row, int column);

class UninstallPagesTest : public WizardTest {
protected:
    explicit UninstallPagesTest(const std::string& multiFunc = "0") {
        PutConfig(UninstallConfig(multiFunc));
        PutBuiltFile("SetupEnglish.dll", u"SetupEnglish.dll");
        PutBitmapLibrary();
    }

    void LayQueues(const std::vector<Queue>& queues) {
        for (const char16_t* file : {u"\\PrintRender.dll", u"\\PrintProps.dll"})
            PutMachineFile(kDriverFolder + file, "driver file");
        for (const char16_t* driver : {u"ZE-RUV Test Printer", u"ZE-RUV Test Fax", u"Other"})
            ASSERT_TRUE(platform_testing::AddLevel3Driver(driver, u"Windows x64", u"PrintRender.dll",
                                                          u"PrintRender.dll", u"PrintProps.dll", {}));
        for (const Queue& q : queues)
            ASSERT_EQ(platform_testing::AddQueue(q.name, q.driver, q.port), static_cast<DWORD>(ERROR_SUCCESS));
    }



    HWND ListOf(CDlg_UnistallMainManage& frame) { return frame.m_pUnistall->GetDlgItem(IDC_UNINSTALL_LIST); }

    void ClickRow(HWND list, int row) {
        RECT rect{};
        rect.left = LVIR_BOUNDS;
        ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect)));
        user.ClickAt(list, POINT{rect.left + 4, (rect.top + rect.bottom) / 2});
    }

    // The list page with the given queues: its rows (queue, port), and
    // whether a click on the first row enables Delete one.
    void ExpectList(const std::vector<Queue>& queues,
                    const std::vector<std::pair<std::u16string, std::u16string>>& rows, bool enabledAfterRowClick);
    void DeleteOneAndFinish(int row, const std::u16string& queue, const std::u16string& driver,
                            DWORD sameDriverCount, const std::vector<std::u16string>& left);
    void DeleteAllAndFinish(int answer);

    std::vector<std::u16string> BoxTexts() {
        std::vector<std::u16string> texts;
        for (const auto& box : user.MessageBoxes())
            texts.push_back(box.text);
        return texts;
    }
};

std::u16string Cell(HWND list, int row, int column) {
    WCHAR text[MAX_PATH] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = MAX_PATH;
    SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return text;
}


void UninstallPagesTest::ExpectList(const std::vector<Queue>& queues,
                                    const std::vector<std::pair<std::u16string, std::u16string>>& rows,
                                    bool enabledAfterRowClick) {
    ASSERT_NO_FATAL_FAILURE(LayQueues(queues));
    CDlg_UnistallMainManage frame;
    RunUninstall(user, frame, [&](CDlg_UnistallMainManage& f) {
        ASSERT_TRUE(f.m_pUnistall);
        EXPECT_EQ(f.m_state, UNI_LIST);
        HWND list = ListOf(f);
        ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), static_cast<LRESULT>(rows.size()));
        for (std::size_t row = 0; row < rows.size(); ++row) {
            EXPECT_EQ(Cell(list, static_cast<int>(row), 0), rows[row].first);
            EXPECT_EQ(Cell(list, static_cast<int>(row), 1), rows[row].second);
        }
        HWND deleteOne = f.m_pUnistall->GetDlgItem(IDC_DELETE_ONE);
        EXPECT_FALSE(IsWindowEnabled(deleteOne)) << "nothing chosen yet";
        ClickRow(list, 0);
        EXPECT_EQ(IsWindowEnabled(deleteOne) != FALSE, enabledAfterRowClick);
        EXPECT_EQ(platform::TestUser::Text(f.m_pUnistall->GetDlgItem(IDOK)), u"Delete all");
        EXPECT_EQ(platform::TestUser::Text(deleteOne), u"Delete selected");
        EXPECT_EQ(platform::TestUser::Text(f.m_pUnistall->GetDlgItem(IDCANCEL)), u"Exit");
        user.AnswerMessageBox(IDOK);
        user.Click(f.m_pUnistall->GetDlgItem(IDCANCEL));
    });
    ASSERT_FALSE(user.MessageBoxes().empty());
    EXPECT_EQ(BoxTexts().back(), u"Do you want to leave the ZE-RUV Test Series uninstall wizard?");
}

// Like the install frame, icon 128 is the frame's big and small icon and its drag answer.
TEST_F(UninstallPagesTest, ProgramIconIsTheFramesIconAndDragAnswer) {
    ASSERT_NO_FATAL_FAILURE(LayQueues({{u"Office", u"ZE-RUV Test Printer", u"LPT1:"}}));
    const HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_SETUP_PROGRAM));
    ASSERT_NE(icon, nullptr);
    CDlg_UnistallMainManage frame;
    RunUninstall(user, frame, [&](CDlg_UnistallMainManage& f) {
        for (WPARAM which : {ICON_BIG, ICON_SMALL})
            EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(f.m_hWnd, WM_GETICON, which, 0)), icon) << which;
        EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(f.m_hWnd, WM_QUERYDRAGICON, 0, 0)), icon);
        user.AnswerMessageBox(IDOK);
        user.Click(f.m_pUnistall->GetDlgItem(IDCANCEL));
    });
}

TEST_F(UninstallPagesTest, ListWithOnePrinterNeverOffersDeleteOne) {
    ExpectList({{u"Office", u"ZE-RUV Test Printer", u"LPT1:"}, {u"Foreign", u"Other", u"LPT1:"}},
               {{u"Office", u"LPT1:"}}, false);
}

TEST_F(UninstallPagesTest, ListWithSeveralPrintersOffersDeleteOneForOneSelectedRow) {
    ExpectList({{u"Office", u"ZE-RUV Test Printer", u"LPT1:"},
                {u"Lab", u"ZE-RUV Test Printer", u"COM1:"},
                {u"Foreign", u"Other", u"LPT1:"},
                {u"Fax", u"ZE-RUV Test Fax", u"FILE:"}},
               {{u"Fax", u"FILE:"}, {u"Lab", u"COM1:"}, {u"Office", u"LPT1:"}}, true);
}

// The printer's and the fax queue's names differ only at their end: the
// queue column shows each whole beside the port column, inside the list.
TEST_F(UninstallPagesTest, QueueNamesThatDifferAtTheirEndShowWhole) {
    const std::u16string printer = u"CORVANE HALVEST trivex 7306MF Series 0000",
                         fax = u"CORVANE HALVEST trivex 7306MF Series Fax 0000";
    ASSERT_NO_FATAL_FAILURE(LayQueues({{printer.c_str(), u"ZE-RUV Test Printer", u"LPT1:"},
                                       {fax.c_str(), u"ZE-RUV Test Fax", u"COM1:"}}));
    CDlg_UnistallMainManage frame;
    RunUninstall(user, frame, [&](CDlg_UnistallMainManage& f) {
        HWND list = ListOf(f);
        HDC dc = GetDC(list);
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)));
        SIZE longest{};
        GetTextExtentPoint32W(dc, fax.c_str(), static_cast<int>(fax.size()), &longest);
        ReleaseDC(list, dc);
        const auto queueColumn = static_cast<LONG>(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0));
        const auto portColumn = static_cast<LONG>(SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0));
        EXPECT_GT(queueColumn, longest.cx + 12) << "the cell's margins beside the text";
        RECT client{};
        GetClientRect(list, &client);
        EXPECT_LE(queueColumn + portColumn, client.right) << "no scrolling to the port";
        user.AnswerMessageBox(IDOK);
        user.Click(f.m_pUnistall->GetDlgItem(IDCANCEL));
    });
}

// Delete one hands the worker the chosen queue, its driver and how many
// listed queues share that driver; after Finish there is no question and
// the other queues stay.
void UninstallPagesTest::DeleteOneAndFinish(int row, const std::u16string& queueName, const std::u16string& driver,
                                            DWORD sameDriverCount, const std::vector<std::u16string>& left) {
    PutMachineFile(kProductFolder + u"\\Uninstall\\p.ico", "icon");
    ASSERT_NO_FATAL_FAILURE(LayQueues({{u"Office", u"ZE-RUV Test Printer", u"LPT1:"},
                                       {u"Lab", u"ZE-RUV Test Printer", u"COM1:"},
                                       {u"Fax", u"ZE-RUV Test Fax", u"FILE:"}}));
    CDlg_UnistallMainManage frame;
    const INT_PTR result = RunUninstall(user, frame, [&](CDlg_UnistallMainManage& f) {
        ClickRow(ListOf(f), row);
        user.Click(f.m_pUnistall->GetDlgItem(IDC_DELETE_ONE));
        EXPECT_EQ(f.m_deleteAll, 0u);
        EXPECT_EQ(f.m_printerToDelete, queueName);
        EXPECT_EQ(f.m_driverToDelete, driver);
        EXPECT_EQ(f.m_sameDriverCount, sameDriverCount);
        EXPECT_FALSE(IsWindowVisible(f.m_pUnistall->GetSafeHwnd()));
        ASSERT_NO_FATAL_FAILURE(WaitForUninstallFinish(user, f));
        EXPECT_TRUE(IsWindowVisible(f.m_pUnistallComplete->GetSafeHwnd()));
        EXPECT_EQ(platform::TestUser::Text(f.m_pUnistallComplete->GetDlgItem(IDC_UNINSTALL_DONE_LABEL)),
                  u"Uninstall complete");
        user.Click(f.m_pUnistallComplete->GetDlgItem(IDOK));
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(frame.m_selfDelete, 0u);
    EXPECT_TRUE(user.MessageBoxes().empty()) << "no restart question";
    EXPECT_TRUE(platform::ShutdownRequests().empty());
    EXPECT_TRUE(std::filesystem::exists(platform::HostPath(kProductFolder + u"\\Uninstall\\p.ico")));
    HANDLE queue = nullptr;
    std::u16string name = queueName;
    EXPECT_FALSE(OpenPrinterW(name.data(), &queue, nullptr)) << "the chosen queue is gone";
    for (std::u16string kept : left) {
        EXPECT_TRUE(OpenPrinterW(kept.data(), &queue, nullptr)) << platform::ToUtf8(kept);
        ClosePrinter(queue);
    }
}

TEST_F(UninstallPagesTest, DeleteOneOfTwoQueuesSharingADriver) {
    DeleteOneAndFinish(1, u"Lab", u"ZE-RUV Test Printer", 2, {u"Office", u"Fax"});
}

TEST_F(UninstallPagesTest, DeleteOneQueueAloneOnItsDriver) {
    DeleteOneAndFinish(0, u"Fax", u"ZE-RUV Test Fax", 1, {u"Office", u"Lab"});
}

// Delete all then Finish: the product folder below the system directory
// goes, the restart question follows; OK restarts, Cancel does not.
void UninstallPagesTest::DeleteAllAndFinish(int answer) {
    PutMachineFile(kProductFolder + u"\\Uninstall\\p.ico", "icon");
    PutMachineFile(u"C:\\Windows\\System32\\Vendor\\Other\\keep.txt", "a neighbour");
    ASSERT_NO_FATAL_FAILURE(LayQueues({{u"Office", u"ZE-RUV Test Printer", u"LPT1:"}}));
    CDlg_UnistallMainManage frame;
    ASSERT_NE(frame.LanguageLibrary(), nullptr);
    RunUninstall(user, frame, [&](CDlg_UnistallMainManage& f) {
        user.Click(f.m_pUnistall->GetDlgItem(IDOK));
        EXPECT_EQ(f.m_deleteAll, 1u);
        ASSERT_NO_FATAL_FAILURE(WaitForUninstallFinish(user, f));
        // The uninstall page showed the worker's last report before it went.
        EXPECT_FALSE(IsWindowVisible(f.m_pUinstallDoing->GetSafeHwnd()));
        EXPECT_EQ(SendMessageW(f.m_pUinstallDoing->GetDlgItem(IDC_UNINSTALL_PROGRESS), PBM_GETPOS, 0, 0), 100);
        user.AnswerMessageBox(answer);
        user.Click(f.m_pUnistallComplete->GetDlgItem(IDOK));
    });
    EXPECT_EQ(frame.m_selfDelete, 1u);
    ASSERT_EQ(user.MessageBoxes().size(), 1u);
    EXPECT_EQ(user.MessageBoxes().back().text, u"Please restart the computer.");
    EXPECT_EQ(user.MessageBoxes().back().caption, u"ZE-RUV Test Series");
    EXPECT_FALSE(std::filesystem::exists(platform::HostPath(kProductFolder)));
    EXPECT_TRUE(std::filesystem::exists(platform::HostPath(u"C:\\Windows\\System32\\Vendor\\Other\\keep.txt")));
    // The language library went with the folder, freed once: the program's
    // own resources serve from then on.
    EXPECT_EQ(frame.LanguageLibrary(), nullptr);
    EXPECT_EQ(LangResourceModule(), nullptr);
    HANDLE queue = nullptr;
    std::u16string office = u"Office";
    EXPECT_FALSE(OpenPrinterW(office.data(), &queue, nullptr));
    EXPECT_EQ(platform::ShutdownRequests().size(), answer == IDOK ? 1u : 0u);
}

TEST_F(UninstallPagesTest, DeleteAllThenFinishAndCancel) { DeleteAllAndFinish(IDCANCEL); }

TEST_F(UninstallPagesTest, DeleteAllThenFinishAndRestart) { DeleteAllAndFinish(IDOK); }

// A queue with a job refuses Delete all (any listed queue) and Delete one
// (the chosen queue only); the list page stays.
TEST_F(UninstallPagesTest, BusyPrinterKeepsTheListPage) {
    ASSERT_NO_FATAL_FAILURE(LayQueues({{u"Office", u"ZE-RUV Test Printer", u"LPT1:"},
                                       {u"Lab", u"ZE-RUV Test Printer", u"COM1:"}}));
    HANDLE lab = nullptr;
    std::u16string labName = u"Lab";
    ASSERT_TRUE(OpenPrinterW(labName.data(), &lab, nullptr));
    std::u16string document = u"report";
    DOC_INFO_1W doc{document.data(), nullptr, nullptr};
    ASSERT_NE(StartDocPrinterW(lab, 1, reinterpret_cast<LPBYTE>(&doc)), 0u);

    CDlg_UnistallMainManage frame;
    RunUninstall(user, frame, [&](CDlg_UnistallMainManage& f) {
        user.Click(f.m_pUnistall->GetDlgItem(IDOK));
        EXPECT_EQ(f.m_state, UNI_LIST);
        EXPECT_TRUE(IsWindowVisible(f.m_pUnistall->GetSafeHwnd()));
        ClickRow(ListOf(f), 0); // the spooler lists by name: Lab, Office
        user.Click(f.m_pUnistall->GetDlgItem(IDC_DELETE_ONE));
        EXPECT_EQ(f.m_state, UNI_LIST);
        ClickRow(ListOf(f), 1);
        user.Click(f.m_pUnistall->GetDlgItem(IDC_DELETE_ONE)); // Office is idle
        EXPECT_EQ(f.m_state, UNI_DOING);
        ASSERT_NO_FATAL_FAILURE(WaitForUninstallFinish(user, f));
        user.Click(f.m_pUnistallComplete->GetDlgItem(IDOK));
    });
    EndDocPrinter(lab);
    ClosePrinter(lab);
    EXPECT_EQ(BoxTexts(), (std::vector<std::u16string>{u"The printer is still printing; uninstall later.",
                                                       u"The printer is still printing; uninstall later."}));
}

class MultiFunctionUninstallTest : public UninstallPagesTest {
protected:
    MultiFunctionUninstallTest() : UninstallPagesTest("1") {}
};

TEST_F(MultiFunctionUninstallTest, ScanToolMutexKeepsTheListPage) {
    ASSERT_NO_FATAL_FAILURE(LayQueues({{u"Office", u"ZE-RUV Test Printer", u"LPT1:"}}));
    HANDLE mutex = CreateMutexW(nullptr, FALSE, u"ZE-RUV Scan Mutex");
    CDlg_UnistallMainManage frame;
    RunUninstall(user, frame, [&](CDlg_UnistallMainManage& f) {
        user.Click(f.m_pUnistall->GetDlgItem(IDOK));
        EXPECT_EQ(f.m_state, UNI_LIST);
        EXPECT_TRUE(IsWindowVisible(f.m_pUnistall->GetSafeHwnd()));
        f.EndDialog(IDCANCEL);
    });
    CloseHandle(mutex);
    EXPECT_EQ(BoxTexts(), (std::vector<std::u16string>{u"The scan program is in use; close it first."}));
}

TEST_F(UninstallPagesTest, ClosingAsksOnTheListIsIgnoredWhileUninstallingAndFreeAtTheEnd) {
    ASSERT_NO_FATAL_FAILURE(LayQueues({{u"Office", u"ZE-RUV Test Printer", u"LPT1:"}}));
    CDlg_UnistallMainManage frame;
    const INT_PTR result = RunUninstall(user, frame, [&](CDlg_UnistallMainManage& f) {
        HWND window = f.GetSafeHwnd();
        user.AnswerMessageBox(IDCANCEL);
        SendMessageW(window, WM_CLOSE, 0, 0);
        EXPECT_EQ(user.MessageBoxes().size(), 1u);
        EXPECT_EQ(user.MessageBoxes().back().text, u"Do you want to leave the ZE-RUV Test Series uninstall wizard?");
        EXPECT_TRUE(IsWindowVisible(window)) << "Cancel keeps the frame";

        f.m_state = UNI_DOING;
        SendMessageW(window, WM_CLOSE, 0, 0);
        EXPECT_EQ(user.MessageBoxes().size(), 1u) << "no question while uninstalling";
        EXPECT_TRUE(IsWindowVisible(window));

        f.m_state = UNI_COMPLETE;
        SendMessageW(window, WM_CLOSE, 0, 0);
        EXPECT_EQ(user.MessageBoxes().size(), 1u) << "closes at once";
    });
    EXPECT_EQ(result, IDOK);
}

TEST_F(UninstallPagesTest, WithoutAdministratorRightsTheFrameSaysSoAndCloses) {
    platform::MachineSettings settings = platform::GetMachineSettings();
    settings.userIsAdmin = false;
    ASSERT_TRUE(platform::SetMachineSettings(settings));
    CDlg_UnistallMainManage frame;
    bool waited = false;
    RunUninstall(user, frame, [&](CDlg_UnistallMainManage&) { waited = true; });
    EXPECT_FALSE(waited);
    EXPECT_FALSE(frame.m_pUnistall) << "no page";
    ASSERT_EQ(user.MessageBoxes().size(), 1u);
    EXPECT_EQ(user.MessageBoxes().back().text, u"Administrator rights are needed to uninstall.");
}

} // namespace
