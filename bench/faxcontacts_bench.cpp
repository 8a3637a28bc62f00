// The address book window with a full phone book (200 entries, 10 groups of
// 99): opening it with the book read in, one search keystroke and a sort by
// a column; goal under 20 ms each. The floor is the bare list view work the
// window cannot avoid: 200 rows of four texts inserted into a list view
// (and, for opening, a bare top-level window made and destroyed).
// Messages go straight to the window, with no message loop between: the
// repaint that follows is the platform's drawing, not timed here.
#include <benchmark/benchmark.h>

#include "app_resources.h"
#include "windows/faxcontacts_dialog.h"
#include "faxcontacts_globals.h"
#include "faxcontacts_resource_ids.h"
#include "interleaved.h"
#include "phone_book/phone_book.h"
#include "platform/controls.h"
#include "platform/format.h"
#include "platform/test_user.h"
#include "platform_testing/temp_machine.h"

namespace {

constexpr char kGoal[] = "goal: under 20 ms";

void FillFullBook() {
    ResetPhoneBook();
    for (int n = 1; n <= kMaxSpeedDials; ++n)
        AddPhoneEntry(n, platform::Format(u"Name %d", n), platform::Format(u"555%d", n), UngroupedName());
    for (int id = 1; id <= kMaxGroups; ++id) {
        Tag_GroupInfo group;
        group.id = static_cast<std::uint8_t>(id);
        StorePhoneText(group.name, platform::Format(u"Group %d", id));
        for (int i = 0; i < kMaxGroupMembers; ++i)
            group.members[i] = static_cast<std::uint8_t>(1 + (id * 7 + i) % kMaxSpeedDials);
        group.memberCount = kMaxGroupMembers;
        g_arrGroupInfo.push_back(group);
    }
}

// The window as a read from the device leaves it.
void ShowBook(CFaxContactsDlg& window) {
    window.m_bPhoneBookRead = 1;
    window.FillGroupCombo();
    window.RefreshPhoneBookList();
    window.UpdatePhoneBookButtons();
}

// The floor: the rows alone, into a bare list view.
void InsertRowsFloor(HWND list) {
    ReportList rows;
    rows.Attach(list);
    rows.DeleteAll();
    for (const Tag_PhoneInfo& entry : g_arrPhoneInfo)
        rows.AppendRow({platform::Format(u"%d", entry.number), PhoneText(entry.name), PhoneText(entry.fax), u"Group 1"});
}

struct Machine {
    Machine() {
        FillFullBook();
        // A child list, as the window's are: top-level windows are the machine's, dearer to reach.
        parent = CreateWindowExW(0, WC_STATICW, nullptr, WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
        list = CreateWindowExW(0, WC_LISTVIEWW, nullptr, WS_CHILD | LVS_REPORT, 0, 0, 400, 300, parent, nullptr,
                               nullptr, nullptr);
        ReportList columns;
        columns.Attach(list);
        for (int c = 0; c < 4; ++c)
            columns.AddColumn(u"C", 80);
    }
    ~Machine() {
        DestroyWindow(parent);
        ResetPhoneBook();
    }
    platform_testing::TempMachine machine;
    platform::TestUser user;
    HWND parent = nullptr;
    HWND list = nullptr;
};

void BM_OpenWithFullBook(benchmark::State& state) {
    Machine m;
    bench::Interleaved t;
    for (auto _ : state) {
        t.work += bench::Seconds([&] {
            CFaxContactsDlg window;
            window.CreateModeless(nullptr);
            ShowBook(window);
            DestroyWindow(window.m_hWnd);
        });
        // Opening adds a top-level window, which the machine records in its window directory.
        t.floor += bench::Seconds([&] {
            HWND bare = CreateWindowExW(0, WC_STATICW, nullptr, WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                                        nullptr);
            InsertRowsFloor(m.list);
            DestroyWindow(bare);
        });
    }
    t.Report(state, kGoal);
}
BENCHMARK(BM_OpenWithFullBook)->Unit(benchmark::kMillisecond);

void BM_SearchKeystroke(benchmark::State& state) {
    Machine m;
    CFaxContactsDlg window;
    window.CreateModeless(nullptr);
    ShowBook(window);
    m.user.Click(GetDlgItem(window.m_hWnd, IDC_TOGGLE_PHONEBOOK));
    HWND search = GetDlgItem(window.m_hWnd, IDC_SEARCH_BOX);
    bench::Interleaved t;
    for (auto _ : state) {
        SetWindowTextW(search, u"name 1");
        t.work += bench::Seconds([&] {
            SendMessageW(search, WM_CHAR, u'9', 0);
            SendMessageW(window.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_FIND, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(window.m_hWnd, IDC_FIND)));
        });
        t.floor += bench::Seconds([&] { InsertRowsFloor(m.list); });
    }
    DestroyWindow(window.m_hWnd);
    t.Report(state, kGoal);
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);

void BM_SortByColumn(benchmark::State& state) {
    Machine m;
    CFaxContactsDlg window;
    window.CreateModeless(nullptr);
    ShowBook(window);
    m.user.Click(GetDlgItem(window.m_hWnd, IDC_TOGGLE_PHONEBOOK));
    int column = 0;
    bench::Interleaved t;
    for (auto _ : state) {
        column = column == 1 ? 0 : 1; // numbers, then names: each click reorders
        NMLISTVIEW click{};
        click.hdr = {window.PhoneList().m_hWnd, IDC_PHONEBOOK_LIST, LVN_COLUMNCLICK};
        click.iItem = -1;
        click.iSubItem = column;
        t.work += bench::Seconds([&] {
            SendMessageW(window.m_hWnd, WM_NOTIFY, IDC_PHONEBOOK_LIST, reinterpret_cast<LPARAM>(&click));
        });
        t.floor += bench::Seconds([&] { InsertRowsFloor(m.list); });
    }
    DestroyWindow(window.m_hWnd);
    t.Report(state, kGoal);
}
BENCHMARK(BM_SortByColumn)->Unit(benchmark::kMillisecond);

} // namespace
