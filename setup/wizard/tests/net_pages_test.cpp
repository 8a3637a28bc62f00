// The network pages: the search page, the found-printers list with its
// ticks and port names, the address box and the refresh box.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <thread>
#include <utility>

#include "installed_queue.h"
#include "platform/bitmap_file.h"
#include "platform/clock.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/ip_helper.h"
#include "platform/resources.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "platform/window.h"
#include "platform/window_picture.h"
#include "platform/xcv.h"
#include "platform_testing/dialog_layout.h"
#include "setup_discovery/network_search.h"
#include "setup_engine/lang_string.h"
#include "setup_engine/printer_ports.h"
#include "setup_ids.h"
#include "setup_wizard/pages/fresh_dialog.h"
#include "setup_wizard/pages/install_for_all_page.h"
#include "setup_wizard/pages/net_print_info_page.h"
#include "setup_wizard/pages/search_net_print_page.h"
#include "wizard_fixture.h"

namespace {

using namespace wizard_test;
using platform::TestUser;

std::string Utf8(std::u16string_view text) { return platform::ToUtf8(text); }

class NetPagesTest : public WizardTest {
protected:
    NetPagesTest() {
        platform::UseVirtualClock(SYSTEMTIME{2026, 3, 0, 2, 9, 0, 0, 0});
        // No network: a search finds nothing and sends nothing off the machine.
        EXPECT_TRUE(platform::SetMachineAdapters({}));
        // A printer package, so that Next's install runs instead of ending the process.
        PutConfig(ConfigText({{"2", "Model Two"}}, "<NETPLATFORM><Nettype>1</Nettype></NETPLATFORM>"
                                                   "<INF><Infinpackage ID='PRINTER'>printer.inf</Infinpackage></INF>"));
        PutInstallerFile(u"printer.inf", "[Version]\r\n");
        PutLanguageLibraries();
        PutBitmapLibrary();
    }
    ~NetPagesTest() override { platform::UseRealClock(); }

    // A standard TCP/IP port, so that the next free name is the one after it.
    static void AddStandardPort(const std::u16string& name) {
        ASSERT_EQ(installer_test::AddStandardPort(name), static_cast<DWORD>(ERROR_SUCCESS)) << platform::ToUtf8(name);
    }

    // Shows the found-printers page for these records and runs `act` on it.
    void WithList(const std::vector<NetPrinterRecord>& records,
                  const std::function<void(CDlg_MainManage&, CDlg_NetPrintInfo&)>& act) {
        CDlg_MainManage frame(nullptr, u"English");
        RunWizard(frame, [&](CDlg_MainManage& f) {
            SetChosenModel(f.m_context, u"Model Two");
            f.m_records = records;
            f.m_state = WIZ_NETLIST;
            f.ShowNetPrintInfo();
            user.PumpUntilIdle();
            act(f, *f.m_pNetPrintInfo);
        });
    }

    static std::string Entries(const InstallContext& context) {
        std::string out;
        for (const NetInstallEntry& e : context.netInstallList)
            out += Utf8(e.queueName) + "|" + Utf8(e.address) + "|" + Utf8(e.portName) + ";";
        return out;
    }
};

// The refresh box searches on a thread of its own; the user waits for it
// instead of pressing Esc when the box is idle before the search ends (an
// ended box is hidden). A search that ends first leaves this act to the
// frame, where it does nothing.
void WaitForTheRefreshSearch(TestUser& user, HWND frame) {
    user.WhenDialogWaits([frame](HWND box) {
        MSG msg;
        while (box != frame && IsWindowVisible(box) &&
               !PeekMessageW(&msg, box, WM_SEARCH_DONE, WM_SEARCH_DONE, PM_NOREMOVE))
            WaitMessage();
    });
}

std::vector<NetPrinterRecord> ThreeDevices(const char16_t* firstName = u"PRN-A") {
    return {MakeNetPrinterRecord(u"Q 0000", u"10.0.0.1", firstName),
            MakeNetPrinterRecord(u"Q 0001", u"10.0.0.2", u"PRN-B"),
            MakeNetPrinterRecord(u"Q 0002", u"10.0.0.3", u"PRN-C")};
}

TEST_F(NetPagesTest, AddressBoxEnablesNextOnlyForUsableAddresses) {
    WithList({}, [&](CDlg_MainManage&, CDlg_NetPrintInfo& page) {
        HWND next = page.GetDlgItem(IDC_NET_NEXT), edit = page.GetDlgItem(IDC_ADDRESS);
        ASSERT_TRUE(user.Click(page.GetDlgItem(IDC_NET_BY_HAND)));
        EXPECT_FALSE(TestUser::IsEnabled(next)) << "empty";
        EXPECT_FALSE(TestUser::IsEnabled(page.GetDlgItem(IDC_NET_LIST)));
        EXPECT_FALSE(TestUser::IsEnabled(page.GetDlgItem(IDC_NET_REFRESH)));
        struct Case {
            const char16_t* text;
            bool next;
        } cases[] = {
            {u"192.168.1.20", true}, {u"PRN-01", true},          {u"fe80::1", true},
            {u"0.1.2.3", false},     {u"255.255.255.255", false}, {u"123456", false},
            {u"ABCDEFGHIJKLMNOP", false},
        };
        for (const Case& c : cases) {
            ASSERT_TRUE(user.Replace(edit, c.text));
            EXPECT_EQ(Utf8(TestUser::Text(edit)), Utf8(c.text));
            EXPECT_EQ(TestUser::IsEnabled(next), c.next) << Utf8(c.text);
        }
        // Typed key by key, every character arrives.
        ASSERT_TRUE(user.Replace(edit, u""));
        ASSERT_TRUE(user.Type(edit, u"prn-ms01"));
        EXPECT_EQ(TestUser::Text(edit), u"prn-ms01");
        EXPECT_TRUE(TestUser::IsEnabled(next));
        ASSERT_TRUE(user.Replace(edit, std::u16string(60, u'1')));
        EXPECT_EQ(TestUser::Text(edit).size(), 48u);
    });
}

TEST_F(NetPagesTest, HostNameBoxFollowsTheFirstRecord) {
    struct Case {
        const char* name;
        std::vector<NetPrinterRecord> records;
        bool visible;
        UINT check;
    } cases[] = {
        {"no records", {}, true, BST_UNCHECKED},
        {"first has a printer name", ThreeDevices(), true, BST_CHECKED},
        {"first has none", ThreeDevices(u""), false, BST_UNCHECKED},
        {"first on IPv6", {MakeNetPrinterRecord(u"Q 0000", u"fe80::9", u"PRN-A")}, true, BST_UNCHECKED},
    };
    for (const Case& c : cases) {
        WithList(c.records, [&](CDlg_MainManage&, CDlg_NetPrintInfo& page) {
            HWND box = page.GetDlgItem(IDC_BY_HOST_NAME), list = page.GetDlgItem(IDC_NET_LIST);
            EXPECT_EQ(TestUser::IsVisible(box), c.visible) << c.name;
            if (c.visible) {
                EXPECT_EQ(TestUser::CheckState(box), c.check) << c.name;
            }
            EXPECT_EQ(TestUser::Items(list).size(), c.records.size()) << c.name;
            EXPECT_EQ(TestUser::IsEnabled(page.GetDlgItem(IDC_NET_NEXT)), !c.records.empty()) << c.name;
        });
    }
}

// A later list (a Refresh, or the page shown again) whose first printer has
// no name hides the ticked box and unticks it: Next installs by the
// addresses, and a list after it with names keeps the box hidden and unticked.
TEST_F(NetPagesTest, ListWhoseFirstPrinterHasNoNameInstallsByTheAddresses) {
    AddStandardPort(u"PNET003");
    const std::vector<std::vector<NetPrinterRecord>> lists[] = {
        {ThreeDevices(u"")},
        {ThreeDevices(u""), ThreeDevices()},
    };
    for (const auto& later : lists) {
        WithList(ThreeDevices(), [&](CDlg_MainManage& frame, CDlg_NetPrintInfo& page) {
            HWND box = page.GetDlgItem(IDC_BY_HOST_NAME), list = page.GetDlgItem(IDC_NET_LIST);
            ASSERT_EQ(TestUser::CheckState(box), static_cast<UINT>(BST_CHECKED));
            for (const std::vector<NetPrinterRecord>& records : later) {
                ShowWindow(page.GetSafeHwnd(), SW_HIDE);
                frame.m_records = records;
                frame.ShowNetPrintInfo();
                user.PumpUntilIdle();
            }
            EXPECT_FALSE(TestUser::IsVisible(box)) << later.size();
            EXPECT_EQ(TestUser::CheckState(box), static_cast<UINT>(BST_UNCHECKED)) << later.size();
            ASSERT_TRUE(user.CheckItem(list, 1));
            ASSERT_TRUE(user.Click(page.GetDlgItem(IDC_NET_NEXT)));
            EXPECT_EQ(Entries(frame.m_context), "Q 0000|10.0.0.1|PNET004;Q 0001|10.0.0.2|PNET005;") << later.size();
        });
    }
}

// One model's queue names differ only at their end: the name column shows
// each whole (the layout check reads every cell of the list).
TEST_F(NetPagesTest, QueueNamesThatDifferAtTheirEndShowWhole) {
    WithList({MakeNetPrinterRecord(u"CORVANE HALVEST trivex 7306MF Series 0000", u"192.168.100.201", u"PRN-A"),
              MakeNetPrinterRecord(u"CORVANE HALVEST trivex 7306MF Series 0001", u"192.168.100.202", u"PRN-B")},
             [&](CDlg_MainManage&, CDlg_NetPrintInfo& page) {
                 std::string faults;
                 for (const auto& fault : platform_testing::CheckDialogLayout(page.GetSafeHwnd()))
                     faults += platform_testing::Describe(fault) + "\n";
                 EXPECT_EQ(faults, "");
             });
}

TEST_F(NetPagesTest, AddressesAreLinksUnlessIPv6) {
    WithList({MakeNetPrinterRecord(u"Q 0000", u"192.168.1.20", u"PRN-A"),
              MakeNetPrinterRecord(u"Q 0001", u"fe80::9", u"PRN-B")},
             [&](CDlg_MainManage&, CDlg_NetPrintInfo& page) {
                 const CLinkItem* ipv4 = page.m_list.GetCellItem(0, 1);
                 const CLinkItem* ipv6 = page.m_list.GetCellItem(1, 1);
                 ASSERT_TRUE(ipv4 && ipv6);
                 EXPECT_EQ(Utf8(ipv4->address), "http://192.168.1.20");
                 EXPECT_EQ(Utf8(ipv6->address), "");
                 const CLinkItem* name = page.m_list.GetCellItem(0, 2);
                 ASSERT_TRUE(name);
                 EXPECT_EQ(Utf8(name->address), "") << "printer names stay plain";
             });
}

TEST_F(NetPagesTest, TickedRowsBecomeEntriesWithPortsCountedFromTheNextFree) {
    AddStandardPort(u"PNET003"); // PNET004 is the next free name
    std::vector<NetPrinterRecord> devices = ThreeDevices();
    devices[2] = MakeNetPrinterRecord(u"Q 0002", u"10.0.0.3", u""); // announced no usable name
    WithList(devices, [&](CDlg_MainManage& frame, CDlg_NetPrintInfo& page) {
        HWND list = page.GetDlgItem(IDC_NET_LIST), next = page.GetDlgItem(IDC_NET_NEXT);
        EXPECT_TRUE(TestUser::IsEnabled(next)) << "row 0 comes ticked";
        ASSERT_TRUE(user.CheckItem(list, 0));
        EXPECT_FALSE(TestUser::IsEnabled(next)) << "nothing ticked";
        ASSERT_TRUE(user.CheckItem(list, 0));
        ASSERT_TRUE(user.CheckItem(list, 2));
        EXPECT_TRUE(TestUser::IsEnabled(next));
        ASSERT_TRUE(user.Click(next));
        // Row 1 unticked leaves a gap; the host-name box sends the names, and
        // the address of a printer without one.
        EXPECT_EQ(Entries(frame.m_context), "Q 0000|PRN-A|PNET004;Q 0002|10.0.0.3|PNET006;");
        EXPECT_TRUE(frame.m_pInstall != nullptr) << "Next goes on to the install page";
        // The test's package installs at once, so the wizard may already be on its finish step.
        EXPECT_TRUE(frame.m_state == WIZ_INSTALLING || frame.m_state == WIZ_COMPLETE) << frame.m_state;
    });
}

TEST_F(NetPagesTest, AddressesWithoutTheHostNameBoxAndRowsZeroAndOne) {
    AddStandardPort(u"PNET003");
    WithList(ThreeDevices(), [&](CDlg_MainManage& frame, CDlg_NetPrintInfo& page) {
        ASSERT_TRUE(user.SetCheck(page.GetDlgItem(IDC_BY_HOST_NAME), BST_UNCHECKED));
        ASSERT_TRUE(user.CheckItem(page.GetDlgItem(IDC_NET_LIST), 1));
        ASSERT_TRUE(user.Click(page.GetDlgItem(IDC_NET_NEXT)));
        EXPECT_EQ(Entries(frame.m_context), "Q 0000|10.0.0.1|PNET004;Q 0001|10.0.0.2|PNET005;");
    });
}

TEST_F(NetPagesTest, AddressModeReplacesTheList) {
    AddStandardPort(u"PNET003");
    WithList(ThreeDevices(), [&](CDlg_MainManage& frame, CDlg_NetPrintInfo& page) {
        frame.m_context.netInstallList.push_back(MakeNetInstallEntry(u"earlier", u"10.9.9.9", u""));
        ASSERT_TRUE(user.Click(page.GetDlgItem(IDC_NET_BY_HAND)));
        ASSERT_TRUE(user.Type(page.GetDlgItem(IDC_ADDRESS), u"prn-ms01"));
        ASSERT_TRUE(user.Click(page.GetDlgItem(IDC_NET_NEXT)));
        EXPECT_EQ(Entries(frame.m_context), "Model Two 0000|prn-ms01|PNET004;");
    });
}

TEST_F(NetPagesTest, BackReturnsToTheMainPageAndExitAsksTheFrame) {
    WithList(ThreeDevices(), [&](CDlg_MainManage& frame, CDlg_NetPrintInfo& page) {
        user.AnswerMessageBox(IDCANCEL); // stay
        ASSERT_TRUE(user.Click(page.GetDlgItem(IDC_NET_EXIT)));
        user.PumpUntilIdle();
        ASSERT_EQ(user.MessageBoxes().size(), 1u) << "leaving is asked on this page";
        EXPECT_TRUE(TestUser::IsVisible(page.GetSafeHwnd()));
        ASSERT_TRUE(user.Click(page.GetDlgItem(IDC_NET_BACK)));
        EXPECT_EQ(frame.m_state, WIZ_MAIN);
        EXPECT_FALSE(TestUser::IsVisible(page.GetSafeHwnd()));
        EXPECT_TRUE(TestUser::IsVisible(frame.m_pInstallForAll->GetSafeHwnd()));
    });
}

// The radio and check boxes and the buttons draw over the page's picture
// (transparent text, the null brush); the address edit keeps its own face.
TEST_F(NetPagesTest, ControlsShowThePagesPictureButTheAddressEdit) {
    WithList({}, [&](CDlg_MainManage&, CDlg_NetPrintInfo& page) {
        HDC dc = CreateCompatibleDC(nullptr);
        // The mode the page left on the DC, which a new one replaces.
        const auto ask = [&](UINT message, int id) {
            SetBkMode(dc, OPAQUE);
            return SendMessageW(page.GetSafeHwnd(), message, reinterpret_cast<WPARAM>(dc),
                                reinterpret_cast<LPARAM>(page.GetDlgItem(id)));
        };
        const LRESULT none = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
        for (const auto& [message, id] : {std::pair{WM_CTLCOLORSTATIC, IDC_NET_FOUND},
                                          std::pair{WM_CTLCOLORSTATIC, IDC_NET_BY_HAND},
                                          std::pair{WM_CTLCOLORSTATIC, IDC_BY_HOST_NAME},
                                          std::pair{WM_CTLCOLORBTN, IDC_NET_REFRESH}}) {
            EXPECT_EQ(ask(message, id), none) << id;
            EXPECT_EQ(SetBkMode(dc, OPAQUE), TRANSPARENT) << id;
        }
        EXPECT_NE(ask(WM_CTLCOLORSTATIC, IDC_ADDRESS), none) << "a disabled edit keeps the default look";
        EXPECT_EQ(SetBkMode(dc, OPAQUE), OPAQUE);
        DeleteDC(dc);
    });
}

TEST_F(NetPagesTest, SearchPageShowsItsResultNoSoonerThanSixSeconds) {
    CDlg_MainManage frame(nullptr, u"English");
    RunWizard(frame, [&](CDlg_MainManage& f) {
        SetChosenModel(f.m_context, u"Model Two");
        f.m_records = ThreeDevices(); // a search clears what an earlier one found
        const ULONGLONG start = GetTickCount64();
        f.m_state = WIZ_SEARCH;
        f.ShowSearchNetPrint();
        for (int i = 0; i < 500 && f.m_state == WIZ_SEARCH; ++i) {
            user.PumpUntilIdle();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_EQ(f.m_state, WIZ_NETLIST);
        EXPECT_GE(GetTickCount64() - start, 6000u);
        EXPECT_TRUE(f.m_records.empty());
        EXPECT_FALSE(TestUser::IsVisible(f.m_pSearchNetPrint->GetSafeHwnd()));
        EXPECT_TRUE(TestUser::IsVisible(f.m_pNetPrintInfo->GetSafeHwnd()));
        EXPECT_FALSE(TestUser::IsEnabled(f.m_pNetPrintInfo->GetDlgItem(IDC_NET_NEXT)));
        // The bar fills over the page's delay and the search's ceiling, and stays full.
        HWND bar = f.m_pSearchNetPrint->GetDlgItem(IDC_SEARCH_PROGRESS);
        const LONG before = f.m_pSearchNetPrint->m_progress;
        for (int second = 0; second < 3; ++second)
            user.Wait(1000);
        EXPECT_EQ(f.m_pSearchNetPrint->m_progress, before + 3);
        constexpr LONG kLongest = (6000 + kSearchCeilingMs) / 1000;
        EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), (before + 3) * 100 / kLongest);
        for (LONG second = before + 3; second < kLongest + 5; ++second)
            user.Wait(1000);
        EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 100);
    });
}

TEST_F(NetPagesTest, RefreshWithNothingFoundShowsTheFirewallHint) {
    WithList(ThreeDevices(), [&](CDlg_MainManage& frame, CDlg_NetPrintInfo& page) {
        user.AnswerMessageBox(IDOK);
        WaitForTheRefreshSearch(user, frame.GetSafeHwnd());
        ASSERT_TRUE(user.Click(page.GetDlgItem(IDC_NET_REFRESH)));
        EXPECT_TRUE(frame.m_records.empty());
        EXPECT_TRUE(TestUser::Items(page.GetDlgItem(IDC_NET_LIST)).empty());
        ASSERT_EQ(user.MessageBoxes().size(), 1u);
        EXPECT_EQ(Utf8(user.MessageBoxes()[0].text), "A firewall may hide printers from the search.");
        EXPECT_EQ(Utf8(user.MessageBoxes()[0].caption), Utf8(TestUser::Text(frame.GetSafeHwnd())));
        EXPECT_FALSE(TestUser::IsEnabled(page.GetDlgItem(IDC_NET_NEXT)));
    });
}

} // namespace

namespace {

// The network pages in each language: what their controls say, their
// background pictures, and pictures for a person to look at in the build
// folder's test-output/setup-network/<language>-<page>.png.
std::filesystem::path NetPictureFolder() { return wizard_test::PictureFolder("setup-network"); }

struct NetLanguage {
    const char16_t* name;
    const char* file;
    bool mirrored;
    // Searching; found printers, by hand; Refresh; name and address columns.
    const char* texts[6];
};

const NetLanguage kNetLanguages[] = {
    {u"Simplified_Chinese", "zhcn", false,
     {"正在搜索网络打印机，请稍候……", "网络上找到的打印机", "手动添加 IP 地址或主机名", "刷新", "打印机名称", "IP 地址"}},
    {u"English", "enus", false,
     {"Searching for network printers, please wait...", "Printers found on the network",
      "Add an IP address or host name by hand", "Refresh", "Printer name", "IP address"}},
    {u"Hebrew", "he", true,
     {"מחפש מדפסות רשת, נא להמתין...", "מדפסות שנמצאו ברשת", "הוספת כתובת IP או שם מארח ידנית", "רענון", "שם המדפסת",
      "כתובת IP"}},
};

class NetPicturesTest : public NetPagesTest, public ::testing::WithParamInterface<NetLanguage> {
protected:
    std::string File(const char* page) const { return std::string(GetParam().file) + "-" + page + ".png"; }

    void Save(HWND window, const char* page) {
        EXPECT_TRUE(platform::SaveWindowPng(window, NetPictureFolder() / File(page))) << page;
        EXPECT_EQ((GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0, GetParam().mirrored) << page;
    }

    // The page shows its background picture stretched over it: down the
    // page's edge, clear of its controls and of the mirrored side's
    // difference, each point takes the colour of the picture's same point,
    // lighter at the top than further down.
    static void ExpectBackground(HWND page, HMODULE pictures, UINT id, const char* name) {
        platform::Picture picture;
        ASSERT_TRUE(platform::PictureOfWindow(page, picture)) << name;
        HRSRC found = FindResourceW(pictures, MAKEINTRESOURCEW(id), RT_BITMAP);
        ASSERT_NE(found, nullptr) << name;
        platform::DecodedBitmap bitmap;
        DWORD error = 0;
        ASSERT_TRUE(platform::DecodePackedDib(
            std::span(static_cast<const std::uint8_t*>(LockResource(LoadResource(pictures, found))),
                      SizeofResource(pictures, found)),
            bitmap, error))
            << name;
        auto shown = [&](double x, double y) {
            return picture.pixels[std::size_t(LONG(y * picture.height) * picture.width + LONG(x * picture.width))];
        };
        auto drawn = [&](double x, double y) -> std::uint32_t {
            const std::uint8_t* p = bitmap.rows.data() + std::size_t(LONG(y * bitmap.height)) * bitmap.stride;
            const LONG column = LONG(x * bitmap.width);
            if (bitmap.bitsPerPixel == 8) {
                const platform::PaletteColor c = bitmap.palette.at(p[column]);
                return std::uint32_t(c.red) << 16 | std::uint32_t(c.green) << 8 | c.blue;
            }
            p += column * (bitmap.bitsPerPixel / 8);
            return std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
        };
        // Stretching may pick the neighbouring row of the gradient.
        auto near = [](std::uint32_t a, std::uint32_t b) {
            for (int shift : {0, 8, 16})
                if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 3)
                    return false;
            return true;
        };
        for (double y : {0.01, 0.3, 0.55})
            EXPECT_TRUE(near(shown(0.005, y), drawn(0.005, y)))
                << name << " at " << y << ": " << std::hex << shown(0.005, y) << " for " << drawn(0.005, y);
        EXPECT_GT(shown(0.005, 0.01) & 0xFF00, shown(0.005, 0.55) & 0xFF00) << name;
    }

    // The first row's box shows a tick, the second's is empty: each box is
    // the square that leads its row (from the right when mirrored), and a
    // tick leaves the inside's corner it starts below clear, where a filled
    // box is dark.
    static void ExpectTickedFirstRow(HWND list, bool mirrored) {
        platform::Picture picture;
        ASSERT_TRUE(platform::PictureOfWindow(list, picture));
        RECT client{}, window{};
        GetClientRect(list, &client);
        GetWindowRect(list, &window);
        const LONG edge = (window.right - window.left - client.right) / 2; // the sunken border
        auto dark = [&](LONG x, LONG y) {
            const LONG shown = mirrored ? picture.width - 1 - (edge + x) : edge + x;
            const std::uint32_t p = picture.pixels[static_cast<std::size_t>((edge + y) * picture.width + shown)];
            return ((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) < 3 * 96;
        };
        for (int row : {0, 1}) {
            RECT r{};
            r.left = LVIR_BOUNDS;
            ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&r)));
            const LONG size = r.bottom - r.top - 4; // the box, inside its 2-pixel frame
            int ink = 0, corner = 0;
            for (LONG y = 2; y < size - 2; ++y)
                for (LONG x = 2; x < size - 2; ++x) {
                    const bool d = dark(r.left + 2 + x, r.top + 2 + y);
                    ink += d;
                    corner += d && x < size / 3 && y < size / 3;
                }
            SCOPED_TRACE(row);
            if (row == 0) {
                EXPECT_GT(ink, 6) << "a tick";
                EXPECT_EQ(corner, 0) << "a tick, not a filled box";
            } else {
                EXPECT_EQ(ink, 0) << "an empty box";
            }
        }
    }

    static std::string ColumnHeading(HWND list, int column) {
        WCHAR text[64] = {};
        LVCOLUMNW info{};
        info.mask = LVCF_TEXT;
        info.pszText = text;
        info.cchTextMax = 64;
        SendMessageW(list, LVM_GETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&info));
        return Utf8(text);
    }
};

TEST_P(NetPicturesTest, ControlsSayWhatTheyDoAndPagesShowTheirPictures) {
    const auto& texts = GetParam().texts;
    CDlg_MainManage frame(nullptr, GetParam().name);
    RunWizard(frame, [&](CDlg_MainManage& f) {
        HMODULE resources = LangResourceModule();
        SetChosenModel(f.m_context, u"Model Two");
        ShowWindow(f.m_pInstallForAll->GetSafeHwnd(), SW_HIDE);
        f.m_state = WIZ_SEARCH;
        f.ShowSearchNetPrint();
        HWND search = f.m_pSearchNetPrint->GetSafeHwnd();
        EXPECT_EQ(LangResourceModule(), resources) << "texts come from the language library again";
        EXPECT_EQ(Utf8(TestUser::Text(f.m_pSearchNetPrint->GetDlgItem(IDC_SEARCH_LABEL))), texts[0]);
        ExpectBackground(search, f.m_bitmapFlag ? f.m_hBmpDll : f.m_hLangDll, 147, "search");
        Save(f.GetSafeHwnd(), "search");
        for (int i = 0; i < 500 && f.m_state == WIZ_SEARCH; ++i) {
            user.PumpUntilIdle();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_EQ(f.m_state, WIZ_NETLIST);

        CDlg_NetPrintInfo& page = *f.m_pNetPrintInfo;
        ShowWindow(page.GetSafeHwnd(), SW_HIDE);
        f.m_records = {MakeNetPrinterRecord(u"Model Two 0000", u"192.168.1.20", u"PRN-01"),
                       MakeNetPrinterRecord(u"Model Two 0001", u"fe80::9", u"PRN-02")};
        f.ShowNetPrintInfo();
        user.PumpUntilIdle();
        EXPECT_EQ(LangResourceModule(), resources);
        EXPECT_EQ(Utf8(TestUser::Text(page.GetDlgItem(IDC_NET_FOUND))), texts[1]);
        EXPECT_EQ(Utf8(TestUser::Text(page.GetDlgItem(IDC_NET_BY_HAND))), texts[2]);
        EXPECT_EQ(Utf8(TestUser::Text(page.GetDlgItem(IDC_NET_REFRESH))), texts[3]);
        EXPECT_EQ(ColumnHeading(page.GetDlgItem(IDC_NET_LIST), 0), texts[4]);
        EXPECT_EQ(ColumnHeading(page.GetDlgItem(IDC_NET_LIST), 1), texts[5]);
        ExpectBackground(page.GetSafeHwnd(), f.m_bitmapFlag ? f.m_hBmpDll : f.m_hLangDll, 153, "found printers");
        Save(f.GetSafeHwnd(), "found-list");
        ExpectTickedFirstRow(page.GetDlgItem(IDC_NET_LIST), GetParam().mirrored);
        ASSERT_TRUE(user.Click(page.GetDlgItem(IDC_NET_BY_HAND)));
        ASSERT_TRUE(user.Type(page.GetDlgItem(IDC_ADDRESS), u"192.168.1.20"));
        Save(f.GetSafeHwnd(), "found-address");

        // The refresh box, made modeless here so that it can be caught while it searches.
        {
            CDlg_Fresh box(&f);
            ASSERT_TRUE(box.Create(IDD_FRESH, f.GetSafeHwnd()));
            ShowWindow(box.GetSafeHwnd(), SW_SHOW);
            EXPECT_EQ(Utf8(TestUser::Text(box.GetDlgItem(IDC_FRESH_LABEL))), texts[0])
                << "the refresh box says it searches";
            Save(box.GetSafeHwnd(), "refresh");
        }

        // Refresh finding nothing: the firewall hint, read from the right in Hebrew.
        ASSERT_TRUE(user.Click(page.GetDlgItem(IDC_NET_FOUND)));
        user.AnswerMessageBox(IDOK);
        WaitForTheRefreshSearch(user, f.GetSafeHwnd());
        ASSERT_TRUE(user.Click(page.GetDlgItem(IDC_NET_REFRESH)));
    });
    const auto boxes = user.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ((boxes[0].type & MB_RTLREADING) != 0, GetParam().mirrored);
    platform::Picture picture;
    ASSERT_TRUE(platform::PictureOfMessageBox(boxes[0], picture));
    EXPECT_TRUE(platform::SavePicturePng(picture, NetPictureFolder() / File("hint-247")));
}

INSTANTIATE_TEST_SUITE_P(Languages, NetPicturesTest, ::testing::ValuesIn(kNetLanguages),
                         [](const auto& info) { return std::string(info.param.file); });

} // namespace
