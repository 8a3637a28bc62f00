// The address book window with a full phone book (200 entries, 10 groups of
// 99): opening it with the book read in, one search keystroke and a sort by
// a column; goal under 20 ms each.
//
// Imports of 1 MB and 10 MB files of each shape that stresses the readers:
// a damaged vCard whose quoted-printable head has no colon and runs on over
// soft-broken lines, many small cards, one card of many properties, and a
// CSV list. Reading must grow with the file's size alone: the floor is the
// bare UTF-8 decoding of the same bytes, and the goal holds the 10 MB
// file's ratio near the 1 MB file's. The floor is the bare list view work the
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
#include "phone_book/csv_import.h"
#include "phone_book/imported_entries.h"
#include "phone_book/phone_book.h"
#include "phone_book/vcard_import.h"
#include "platform/codepages.h"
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

constexpr char kLinearGoal[] = "goal: ratio at 10 MB within 1.5x of 1 MB (linear)";

enum class ImportShape { SoftBrokenLines, SmallCards, HugeCard, CsvLines };

// A file of `bytes` bytes or a little more, in the shape.
std::string ImportFile(ImportShape shape, std::size_t bytes) {
    std::string file;
    file.reserve(bytes + 256);
    switch (shape) {
    case ImportShape::SoftBrokenLines:
        file = "BEGIN:VCARD\r\nVERSION:2.1\r\nFN;ENCODING=QUOTED-PRINTABLE=\r\n";
        while (file.size() < bytes)
            file += "J=C3=BCrgen M=C3=BCller J=C3=BCrgen M=C3=BCller J=C3=BCrgen M=C3=BCller J=C3=BC=\r\n";
        file += "x\r\nTEL;WORK;FAX:+49 30 1\r\nEND:VCARD\r\n";
        break;
    case ImportShape::SmallCards:
        for (int n = 0; file.size() < bytes; ++n) {
            const std::string i = std::to_string(n);
            file += "BEGIN:VCARD\r\nVERSION:2.1\r\nN:M\xc3\xbcller" + i + ";J\xc3\xbcrgen;;;\r\nFN:J\xc3\xbcrgen M\xc3\xbcller" +
                    i + "\r\nTEL;CELL:+49 171 " + i + "\r\nTEL;WORK;FAX:+49 30 " + i + "\r\nEND:VCARD\r\n";
        }
        break;
    case ImportShape::HugeCard:
        file = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:J\xc3\xbcrgen M\xc3\xbcller\r\n";
        for (int n = 0; file.size() < bytes; ++n)
            file += "TEL;TYPE=work,fax:+49 30 " + std::to_string(n) +
                    "\r\nNOTE:a note folded over two lines, as phones wr\r\n ite them\r\n";
        file += "END:VCARD\r\n";
        break;
    case ImportShape::CsvLines:
        file = "\xEF\xBB\xBFName,Business Fax\r\n";
        for (int n = 0; file.size() < bytes; ++n)
            file += "J\xc3\xbcrgen M\xc3\xbcller " + std::to_string(n) + ",+49 30 " + std::to_string(n) + "\r\n";
        break;
    }
    return file;
}

void BM_Import(benchmark::State& state, ImportShape shape) {
    platform_testing::TempMachine machine;
    const std::string file = ImportFile(shape, static_cast<std::size_t>(state.range(0)) << 20);
    std::u16string text(file.size(), u'\0');
    bench::Interleaved t;
    std::size_t entries = 0;
    for (auto _ : state) {
        t.work += bench::Seconds([&] {
            ImportedEntries got =
                shape == ImportShape::CsvLines ? EntriesFromCsv(TextOfImportFile(file)) : EntriesFromVCard(file);
            entries = got.entries.size() + static_cast<std::size_t>(got.skipped);
            benchmark::DoNotOptimize(got);
        });
        t.floor += bench::Seconds([&] {
            benchmark::DoNotOptimize(MultiByteToWideChar(CP_UTF8, 0, file.data(), static_cast<int>(file.size()),
                                                         text.data(), static_cast<int>(text.size())));
        });
    }
    t.Report(state, kLinearGoal);
    state.counters["entries_and_skipped"] = static_cast<double>(entries);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(file.size()));
}
BENCHMARK_CAPTURE(BM_Import, SoftBrokenLines, ImportShape::SoftBrokenLines)
    ->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Import, SmallCards, ImportShape::SmallCards)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Import, HugeCard, ImportShape::HugeCard)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Import, CsvLines, ImportShape::CsvLines)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

} // namespace
