// Reading and writing the device's phone book through the address book
// window, as the user does it, against the simulated device over TCP on
// loopback and over the USB printing interface's pipe: the questions, the
// wait dialog and its results, time-outs, failures to connect, late replies.
#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <thread>

#include "device/device_link_worker.h"
#include "device_simulator.h"
#include "main_window_fixture.h"
#include "msghead.h"
#include "platform/window_picture.h"
#include "platform/winsock.h"
#include "platform_testing/loopback_ports.h"
#include "simulator_usb_endpoint.h"
#include "usb_printer_fixture.h"

using namespace contacts_test;
using platform::TestUser;

namespace {

const std::u16string kFaxQueue = u"Fax 7306";

bool SameBook(const std::vector<Tag_PhoneInfo>& entries, const std::vector<Tag_GroupInfo>& groups,
              const DeviceSimulator& device) {
    auto sameEntry = [](const Tag_PhoneInfo& x, const Tag_PhoneInfo& y) {
        return x.number == y.number && std::strcmp(x.name, y.name) == 0 && std::strcmp(x.fax, y.fax) == 0;
    };
    auto sameGroup = [](const Tag_GroupInfo& x, const Tag_GroupInfo& y) {
        return x.id == y.id && std::strcmp(x.name, y.name) == 0 && x.memberCount == y.memberCount &&
               std::memcmp(x.members, y.members, sizeof x.members) == 0;
    };
    return std::equal(entries.begin(), entries.end(), device.entries.begin(), device.entries.end(), sameEntry) &&
           std::equal(groups.begin(), groups.end(), device.groups.begin(), device.groups.end(), sameGroup);
}

// What the wait dialog shows at one moment.
struct WaitState {
    std::u16string title;
    std::u16string text;
    bool barShown = false;
    bool okShown = false;
    int barPosition = 0;
    bool barUncovered = false; // the text control ends above the bar
};

WaitState StateOf(HWND dialog) {
    HWND bar = GetDlgItem(dialog, IDC_TIP_PROGRESS);
    RECT barRect{}, textRect{};
    GetWindowRect(bar, &barRect);
    GetWindowRect(GetDlgItem(dialog, IDC_TIP_TEXT), &textRect);
    return {TestUser::Text(dialog), TestUser::Text(GetDlgItem(dialog, IDC_TIP_TEXT)), TestUser::IsVisible(bar),
            TestUser::IsVisible(GetDlgItem(dialog, IDC_TIP_OK)),
            static_cast<int>(SendMessageW(bar, PBM_GETPOS, 0, 0)), textRect.bottom <= barRect.top};
}

// Holds the simulated device still (its lock taken on another thread), so
// that it answers nothing until the gate opens.
class DeviceGate {
public:
    explicit DeviceGate(SimulatorTcpServer& server)
        : thread_([this, &server] {
              server.WithDevice([this](DeviceSimulator&) {
                  held_.set_value();
                  open_.get_future().wait();
                  return 0;
              });
          }) {
        held_.get_future().wait();
    }
    ~DeviceGate() {
        Open();
        thread_.join();
    }
    void Open() {
        if (!opened_)
            open_.set_value();
        opened_ = true;
    }

private:
    std::promise<void> held_, open_;
    bool opened_ = false;
    std::thread thread_;
};

std::filesystem::path PictureFolder() {
    auto folder = platform_testing::BuildBinDir().parent_path() / "test-output" / "faxcontacts";
    std::filesystem::create_directories(folder);
    return folder;
}

class TransferTest : public MainWindowTest {
protected:
    TransferTest() : MainWindowTest(true) {
        WSADATA data{};
        EXPECT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    }
    ~TransferTest() override {
        // The worker's threads end before the device they talk to.
        if (IsWindow(window_.m_hWnd))
            DestroyWindow(window_.m_hWnd);
        g_strDevicePort = "9100";
        WSACleanup();
    }

    // The link over TCP to a simulated device on loopback.
    void UseTcp() {
        ASSERT_TRUE(server_.ok());
        g_nLinkType = kLinkTcp;
        g_strDeviceAddress = u"127.0.0.1";
        g_strDevicePort = std::to_string(server_.port());
    }

    // Handles the window's messages until `done` holds; the worker threads
    // and the device run meanwhile on loopback. Only the wait for the
    // device's bytes is in real time; the clock does not move.
    void PumpUntil(const std::function<bool()>& done) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            user_.PumpUntilIdle();
            if (std::chrono::steady_clock::now() > giveUp) {
                ADD_FAILURE() << "the transfer did not end";
                return;
            }
            std::this_thread::yield();
        }
    }
    bool TransferEnded() { return Enabled(IDC_READ_PHONEBOOK); }

    // The next wait dialog: its state at the start and once the transfer
    // ended; then the second that closes it after a success passes, or OK is
    // pressed after a failure.
    // `gate`, when given, holds the device until the start is seen.
    void WatchTransfer(const char* picture = nullptr, const char* startPicture = nullptr, DeviceGate* gate = nullptr) {
        user_.WhenDialogWaits([this, picture, startPicture, gate](HWND dialog) {
            started_ = StateOf(dialog);
            if (startPicture)
                EXPECT_TRUE(platform::SaveWindowPng(dialog, PictureFolder() / startPicture));
            if (gate)
                gate->Open();
            PumpUntil([this] { return TransferEnded(); });
            ended_ = StateOf(dialog);
            if (picture)
                EXPECT_TRUE(platform::SaveWindowPng(dialog, PictureFolder() / picture));
            if (ended_.okShown)
                user_.Click(GetDlgItem(dialog, IDC_TIP_OK));
            else
                user_.Wait(kTipCloseDelayMs);
        });
    }

    DeviceSimulator device_;
    SimulatorTcpServer server_{device_};
    WaitState started_, ended_;
};

TEST_F(TransferTest, FullBookReadAndWrittenBackOverTcp) {
    ASSERT_NO_FATAL_FAILURE(UseTcp());
    server_.WithDevice([](DeviceSimulator& d) {
        d.FillBook(kMaxSpeedDials, kMaxGroups);
        d.script.chunkSize = 4096;
        d.script.replyCommand17First = true; // traced only
        return 0;
    });
    {
        DeviceGate gate(server_);
        WatchTransfer("wait-dialog-read-done.png", "wait-dialog-reading.png", &gate);
        user_.Click(Item(IDC_READ_PHONEBOOK));
    }
    EXPECT_EQ(started_.title, LoadFaxString(IDS_CAPTION_READ));
    EXPECT_EQ(started_.text, LoadFaxString(IDS_READING_WAIT));
    EXPECT_TRUE(started_.barShown);
    EXPECT_TRUE(started_.barUncovered);
    EXPECT_EQ(started_.barPosition, 1);
    EXPECT_FALSE(started_.okShown);
    EXPECT_EQ(ended_.text, LoadFaxString(IDS_READ_DONE));
    EXPECT_EQ(ended_.barPosition, 100);
    EXPECT_FALSE(ended_.okShown);
    EXPECT_TRUE(user_.UnansweredDialogs().empty()); // it closed itself

    EXPECT_TRUE(server_.WithDevice([](DeviceSimulator& d) { return SameBook(g_arrPhoneInfo, g_arrGroupInfo, d); }));
    EXPECT_TRUE(DebugLogHas("[FaxContacts]SendMsg 4 Bytes"));
    EXPECT_TRUE(DebugLogHas("[FaxContacts]SendMsg 32 Bytes"));
    EXPECT_TRUE(DebugLogHas("[FaxContacts]Socket Read = "));
    EXPECT_TRUE(DebugLogHas("[FaxContacts]e_Success"));
    EXPECT_EQ(PhoneRows().size(), 200u);
    EXPECT_EQ(window_.m_bPhoneBookRead, 1);
    EXPECT_FALSE(Enabled(IDC_WRITE_PHONEBOOK)); // read, not modified
    EXPECT_TRUE(Enabled(IDC_EXPORT));

    // The device loses its book; the user writes the one that was read.
    const auto entries = g_arrPhoneInfo;
    const auto groups = g_arrGroupInfo;
    server_.WithDevice([](DeviceSimulator& d) { d.FillBook(0, 0); return 0; });
    window_.MarkModified();
    AnswerTips(1, IDC_TIP_OK);
    {
        DeviceGate gate(server_);
        WatchTransfer(nullptr, nullptr, &gate);
        user_.Click(Item(IDC_WRITE_PHONEBOOK));
    }
    EXPECT_EQ(tips_, Texts({IDS_WRITE_PHONEBOOK_ASK}));
    EXPECT_EQ(started_.text, LoadFaxString(IDS_WRITING_WAIT));
    EXPECT_EQ(ended_.text, LoadFaxString(IDS_WRITE_DONE));
    EXPECT_TRUE(DebugLogHas("[FaxContacts]发送写入速拨号命令 -->"));
    EXPECT_TRUE(DebugLogHas("[FaxContacts]发送写入组命令 <--"));
    EXPECT_EQ(window_.m_bModified, 0);
    EXPECT_FALSE(Enabled(IDC_WRITE_PHONEBOOK));
    server_.WithDevice([&](DeviceSimulator& d) {
        EXPECT_EQ(d.WritesStored(), 1);
        EXPECT_TRUE(SameBook(entries, groups, d));
        return 0;
    });
}

TEST_F(TransferTest, OnlyOkOnTheQuestionsTouchesTheDevice) {
    ASSERT_NO_FATAL_FAILURE(UseTcp());
    ReadBook(NumberedEntries(3));
    window_.MarkModified();
    const struct {
        int button; // 0: Esc
        int control;
    } cases[] = {
        {0, IDC_WRITE_PHONEBOOK},
        {IDC_TIP_CANCEL, IDC_WRITE_PHONEBOOK},
        {0, IDC_READ_PHONEBOOK},
        {IDC_TIP_CANCEL, IDC_READ_PHONEBOOK},
    };
    for (const auto& c : cases) {
        tips_.clear();
        AnswerTips(1, c.button);
        user_.Click(Item(c.control));
        EXPECT_EQ(tips_.size(), 1u);
        // No wait dialog came and the buttons stay as they were.
        EXPECT_TRUE(user_.UnansweredDialogs().empty());
        EXPECT_TRUE(Enabled(IDC_WRITE_PHONEBOOK));
        EXPECT_TRUE(Enabled(IDC_READ_PHONEBOOK));
    }
    EXPECT_EQ(g_arrPhoneInfo.size(), 3u);
    EXPECT_TRUE(server_.WithDevice([](DeviceSimulator& d) { return d.ReceivedBytes().empty(); }));
}

TEST_F(TransferTest, EscClosesTheWaitDialogAndTheReadStillEnds) {
    ASSERT_NO_FATAL_FAILURE(UseTcp());
    server_.WithDevice([](DeviceSimulator& d) { d.FillBook(4, 1); return 0; });
    {
        DeviceGate gate(server_);
        user_.WhenDialogWaits([&](HWND dialog) {
            user_.PressKey(dialog, VK_ESCAPE);
            gate.Open();
        });
        user_.Click(Item(IDC_READ_PHONEBOOK));
    }
    EXPECT_EQ(window_.WaitDialog(), nullptr);
    PumpUntil([this] { return TransferEnded(); });
    EXPECT_EQ(g_arrPhoneInfo.size(), 4u);
    EXPECT_EQ(window_.m_bPhoneBookRead, 1);
    EXPECT_TRUE(user_.UnansweredDialogs().empty());
}

TEST_F(TransferTest, SilentDeviceTimesOutAndItsLateReplyChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(UseTcp());
    ReadBook(NumberedEntries(2));
    window_.MarkModified();
    server_.WithDevice([](DeviceSimulator& d) { d.script.silent = true; return 0; });
    const struct {
        int button;
        std::uint32_t command;
        std::size_t requestBytes;
        UINT text;
        const char* picture;
    } cases[] = {
        {IDC_READ_PHONEBOOK, kMsgCmdPhoneBookRead, 36, IDS_READ_TIMED_OUT, "wait-dialog-read-timed-out.png"},
        {IDC_WRITE_PHONEBOOK, kMsgCmdPhoneBookWrite, 4 + 32 + 2 + 2 * 65 + 32 + 2, IDS_WRITE_TIMED_OUT, nullptr},
    };
    std::size_t received = 0;
    for (const auto& c : cases) {
        received += c.requestBytes;
        AnswerTips(1, IDC_TIP_OK);
        user_.WhenDialogWaits([&](HWND dialog) {
            // The request reaches the device, which says nothing.
            PumpUntil([&] { return server_.WithDevice([](DeviceSimulator& d) { return d.ReceivedBytes().size(); }) == received; });
            // Enter does not close the wait dialog.
            user_.PressKey(dialog, VK_RETURN);
            EXPECT_TRUE(IsWindow(dialog));
            user_.Wait(kTransferTimeoutMs - 1);
            EXPECT_FALSE(TransferEnded());
            user_.Wait(1);
            ended_ = StateOf(dialog);
            if (c.picture)
                EXPECT_TRUE(platform::SaveWindowPng(dialog, PictureFolder() / c.picture));

            // A good reply that comes now belongs to no transfer.
            for (std::uint32_t kind : {kMsgKindSpeedDials, kMsgKindGroups}) {
                std::vector<std::uint8_t> frame;
                WriteMsgHead(frame, MakeMsgHead(c.command, kind, 2));
                frame.insert(frame.end(), {static_cast<std::uint8_t>(kind), 0});
                SendMessageW(window_.m_hWnd, WM_PHONEBOOK_FRAME, reinterpret_cast<WPARAM>(frame.data()), 2);
            }
            user_.Click(GetDlgItem(dialog, IDC_TIP_OK));
        });
        user_.Click(Item(c.button));
        EXPECT_EQ(ended_.text, LoadFaxString(c.text));
        EXPECT_FALSE(ended_.barShown);
        EXPECT_TRUE(ended_.okShown);
        EXPECT_EQ(g_arrPhoneInfo.size(), 2u);
        EXPECT_EQ(window_.m_bModified, 1);
        EXPECT_TRUE(Enabled(IDC_READ_PHONEBOOK));
        EXPECT_TRUE(Enabled(IDC_WRITE_PHONEBOOK));
    }
    EXPECT_TRUE(user_.UnansweredDialogs().empty());
}

TEST_F(TransferTest, FailedGroupReplyKeepsTheWholeBook) {
    ASSERT_NO_FATAL_FAILURE(UseTcp());
    ReadBook(NumberedEntries(2), {Group(1, u"Sales", {1})});
    server_.WithDevice([](DeviceSimulator& d) {
        d.FillBook(7, 2);
        d.script.groupStatus = kMsgStatusBusy;
        return 0;
    });
    AnswerTips(1, IDC_TIP_OK);
    WatchTransfer();
    user_.Click(Item(IDC_READ_PHONEBOOK));
    EXPECT_EQ(ended_.text, LoadFaxString(IDS_READ_FAILED));
    EXPECT_TRUE(ended_.okShown);
    // Neither the good speed dials nor the refused groups came in.
    EXPECT_EQ(g_arrPhoneInfo.size(), 2u);
    ASSERT_EQ(g_arrGroupInfo.size(), 1u);
    EXPECT_STREQ(g_arrGroupInfo[0].name, "Sales");
}

TEST_F(TransferTest, BusyDeviceRefusesTheWriteAndTheBookStaysModified) {
    ASSERT_NO_FATAL_FAILURE(UseTcp());
    ReadBook(NumberedEntries(5));
    window_.MarkModified();
    server_.WithDevice([](DeviceSimulator& d) { d.script.writeStatus = kMsgStatusBusy; return 0; });
    AnswerTips(1, IDC_TIP_OK);
    WatchTransfer("wait-dialog-write-failed.png");
    user_.Click(Item(IDC_WRITE_PHONEBOOK));
    EXPECT_EQ(ended_.text, LoadFaxString(IDS_WRITE_FAILED));
    EXPECT_TRUE(ended_.okShown);
    EXPECT_FALSE(ended_.barShown);
    EXPECT_TRUE(user_.UnansweredDialogs().empty());
    EXPECT_EQ(window_.m_bModified, 1);
    EXPECT_TRUE(Enabled(IDC_WRITE_PHONEBOOK));
    EXPECT_TRUE(server_.WithDevice([](DeviceSimulator& d) { return d.WritesStored() == 0; }));
}

TEST_F(TransferTest, LinkThatCannotOpenShowsNotConnected) {
    ASSERT_NO_FATAL_FAILURE(device_test::PlugTestUsbPrinter());
    ASSERT_NO_FATAL_FAILURE(device_test::AddQueueOn(kFaxQueue, u"LPT1:"));
    const struct {
        int linkType;
        bool write;
        UINT text;
    } cases[] = {
        {kLinkUsb, false, IDS_READ_NOT_CONNECTED}, // the queue is on no USB port
        {kLinkUsb, true, IDS_WRITE_NOT_CONNECTED},
        {kLinkTcp, false, IDS_READ_NOT_CONNECTED}, // nothing listens there
    };
    server_.Stop();
    g_strPrinterName = kFaxQueue;
    g_strDeviceAddress = u"127.0.0.1";
    g_strDevicePort = std::to_string(server_.port());
    ReadBook(NumberedEntries(1));
    window_.MarkModified();
    for (const auto& c : cases) {
        g_nLinkType = c.linkType;
        AnswerTips(1, IDC_TIP_OK);
        WatchTransfer(c.write ? nullptr : "wait-dialog-not-connected.png");
        user_.Click(Item(c.write ? IDC_WRITE_PHONEBOOK : IDC_READ_PHONEBOOK));
        EXPECT_EQ(ended_.text, LoadFaxString(c.text)) << c.linkType;
        EXPECT_TRUE(ended_.okShown);
        EXPECT_TRUE(user_.UnansweredDialogs().empty());
    }
}

// A device that never accepts the connection holds the link no longer than
// its own time-out: the read ends, and closing the program after it does
// not wait on the connect.
TEST_F(TransferTest, DeviceThatNeverAcceptsHoldsNothingPastTheTimeOut) {
    platform_testing::UnansweredTcpPort dead;
    g_nLinkType = kLinkTcp;
    g_strDeviceAddress = u"127.0.0.1";
    g_strDevicePort = std::to_string(dead.Port());
    ReadBook(NumberedEntries(1));
    const ULONGLONG start = GetTickCount64();
    AnswerTips(1, IDC_TIP_OK);
    WatchTransfer();
    user_.Click(Item(IDC_READ_PHONEBOOK));
    // The connect and the window's timer give up at the same moment; either tells the user.
    EXPECT_TRUE(ended_.text == LoadFaxString(IDS_READ_NOT_CONNECTED) ||
                ended_.text == LoadFaxString(IDS_READ_TIMED_OUT))
        << platform::ToUtf8(ended_.text);
    DestroyWindow(window_.m_hWnd);
    EXPECT_LE(GetTickCount64() - start, kTransferTimeoutMs);
}

TEST_F(TransferTest, FullBookReadAndWrittenBackOverUsb) {
    ASSERT_NO_FATAL_FAILURE(device_test::PlugTestUsbPrinter());
    ASSERT_NO_FATAL_FAILURE(device_test::AddQueueOn(kFaxQueue, u"USB003"));
    DeviceSimulator device;
    device.FillBook(kMaxSpeedDials, kMaxGroups);
    // One read brings one reply, after an empty read.
    device.script.chunkSize = kMsgHeadSize + 2 + kSpeedDialRecordSize * kMaxSpeedDials;
    auto endpoint = std::make_shared<SimulatorUsbEndpoint>(device, UsbServingScript{1, 0});
    platform::ServeDeviceInterface(device_test::UsbInterfacePath(), endpoint);
    g_nLinkType = kLinkUsb;
    g_strPrinterName = kFaxQueue;

    WatchTransfer();
    user_.Click(Item(IDC_READ_PHONEBOOK));
    EXPECT_EQ(ended_.text, LoadFaxString(IDS_READ_DONE));
    EXPECT_TRUE(DebugLogHas("[FaxContacts]USB Read = 13034"));
    EXPECT_TRUE(endpoint->WithDevice([](DeviceSimulator& d) { return SameBook(g_arrPhoneInfo, g_arrGroupInfo, d); }));

    const auto entries = g_arrPhoneInfo;
    const auto groups = g_arrGroupInfo;
    endpoint->WithDevice([](DeviceSimulator& d) { d.FillBook(0, 0); return 0; });
    window_.MarkModified();
    AnswerTips(1, IDC_TIP_OK);
    WatchTransfer();
    user_.Click(Item(IDC_WRITE_PHONEBOOK));
    EXPECT_EQ(ended_.text, LoadFaxString(IDS_WRITE_DONE));
    endpoint->WithDevice([&](DeviceSimulator& d) {
        EXPECT_TRUE(SameBook(entries, groups, d));
        return 0;
    });
    DestroyWindow(window_.m_hWnd);
    platform::ServeDeviceInterface(device_test::UsbInterfacePath(), nullptr);
}

} // namespace
