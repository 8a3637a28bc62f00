// The TCP link against the simulated device on loopback: whole phone books
// read and written, a misbehaving device, connection failures.
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "device_link_fixture.h"
#include "device/device_protocol.h"
#include "device/device_receive_queue.h"
#include "device_simulator.h"
#include "device/device_tcp_link.h"
#include "platform/sync.h"
#include "platform/winsock.h"
#include "platform_testing/loopback_ports.h"

namespace {

using namespace device_test;

class DeviceLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartSockets();
        device_.FillBook(kMaxSpeedDials, kMaxGroups);
        ASSERT_TRUE(server_.ok());
        ASSERT_TRUE(link_.Open("127.0.0.1", std::to_string(server_.port()), notices_.hwnd, NoticeWindow::kMessage));
    }
    void TearDown() override {
        link_.Close();
        StopSockets();
    }
    bool SendAll(const DeviceWrites& writes) {
        for (const Bytes& w : writes)
            if (!link_.Send(w))
                return false;
        return true;
    }

    DeviceSimulator device_;
    SimulatorTcpServer server_{device_};
    Receiver receiver_;
    StopEvent stop_;
    TcpDeviceLink link_{[this](std::span<const std::uint8_t> c) { receiver_.OnChunk(c); }, stop_.handle};
    NoticeWindow notices_{[this](UINT_PTR socket) { link_.OnNotify(socket); }};
};

TEST_F(DeviceLinkTest, FullBookReadAndWrittenBackUnchanged) {
    ASSERT_TRUE(SendAll(BuildReadRequest()));
    const std::vector<Bytes> frames = receiver_.WaitFor(2);
    ASSERT_EQ(frames.size(), 2u);
    const Reply speed = Read(frames[0]), groups = Read(frames[1]);
    EXPECT_EQ(speed.head.command, kMsgCmdPhoneBookRead);
    EXPECT_EQ(speed.head.kind, kMsgKindSpeedDials);
    EXPECT_EQ(speed.payload.size(), 13002u);
    EXPECT_EQ(groups.head.kind, kMsgKindGroups);
    EXPECT_EQ(groups.payload.size(), 1332u);
    const auto entries = ParseSpeedDialPayload(speed.payload);
    const auto readGroups = ParseGroupPayload(groups.payload);
    ASSERT_TRUE(entries && readGroups);
    const auto deviceBook = server_.WithDevice([](DeviceSimulator& d) {
        return std::pair(d.entries, d.groups);
    });
    const auto& deviceEntries = deviceBook.first;
    const auto& deviceGroups = deviceBook.second;
    EXPECT_TRUE(SameEntries(*entries, deviceEntries));
    EXPECT_TRUE(SameGroups(*readGroups, deviceGroups));

    // The device's book is emptied, then the PC writes what it read.
    server_.WithDevice([](DeviceSimulator& d) { d.FillBook(0, 0); return 0; });
    const DeviceWrites write = BuildWriteRequest(*entries, *readGroups);
    ASSERT_TRUE(SendAll(write));
    const Reply done = Read(receiver_.WaitFor(3).at(2));
    EXPECT_EQ(done.head.command, kMsgCmdPhoneBookWrite);
    EXPECT_EQ(done.head.Status, kMsgStatusSuccess);
    server_.WithDevice([&](DeviceSimulator& d) {
        EXPECT_EQ(d.WritesStored(), 1);
        EXPECT_TRUE(SameEntries(d.entries, deviceEntries));
        EXPECT_TRUE(SameGroups(d.groups, deviceGroups));
        // Every byte the PC sent, in order.
        EXPECT_EQ(d.ReceivedBytes(), Cat({Cat(BuildReadRequest()), Cat(write)}));
        return 0;
    });
}

TEST_F(DeviceLinkTest, MisbehavingDeviceStillYieldsItsReplies) {
    server_.WithDevice([](DeviceSimulator& d) {
        d.script.chunkSize = 1;
        d.script.hugeLengthFirst = true;
        d.script.replyCommand17First = true;
        d.script.groupStatus = kMsgStatusBusy;
        return 0;
    });
    ASSERT_TRUE(SendAll(BuildReadRequest()));
    const std::vector<Bytes> frames = receiver_.WaitFor(3);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(Read(frames[0]).head.command, kMsgCmdReply);
    EXPECT_EQ(Read(frames[1]).head.kind, kMsgKindSpeedDials);
    EXPECT_EQ(Read(frames[2]).head.Status, kMsgStatusBusy);
}

TEST_F(DeviceLinkTest, RefusedWriteKeepsTheDevicesBook) {
    server_.WithDevice([](DeviceSimulator& d) { d.script.writeStatus = kMsgStatusBusy; return 0; });
    ASSERT_TRUE(SendAll(BuildWriteRequest({}, {})));
    EXPECT_EQ(Read(receiver_.WaitFor(1).at(0)).head.Status, kMsgStatusBusy);
    server_.WithDevice([](DeviceSimulator& d) {
        EXPECT_EQ(d.WritesStored(), 0);
        EXPECT_EQ(d.entries.size(), 200u);
        return 0;
    });
}

TEST(DeviceReceiveQueue, ClearDropsTheLeftoverOfTheLastTransfer) {
    Bytes frame;
    WriteMsgHead(frame, MakeMsgHead(kMsgCmdPhoneBookRead, kMsgKindGroups, 2));
    frame.insert(frame.end(), {2, 0});
    Receiver receiver;
    receiver.OnChunk(std::span(frame).first(20));
    receiver.Clear();
    // Without the Clear the 20 bytes would join these into a wrong frame.
    receiver.OnChunk(frame);
    receiver.OnChunk(frame);
    const std::vector<Bytes> frames = receiver.WaitFor(2);
    EXPECT_EQ(frames, (std::vector<Bytes>{frame, frame}));
}

TEST(DeviceLinkOpen, FailsCleanlyWhereNoDeviceListens) {
    StartSockets();
    // A port that was just free: the connection is refused at once.
    const SOCKET probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int len = sizeof addr;
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(getsockname(probe, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    const std::string freePort = std::to_string(ntohs(addr.sin_port));
    closesocket(probe);

    StopEvent stop;
    TcpDeviceLink link([](auto) {}, stop.handle);
    NoticeWindow notices([](UINT_PTR) {});
    EXPECT_FALSE(link.Open("127.0.0.1", freePort, notices.hwnd, NoticeWindow::kMessage));
    EXPECT_FALSE(link.Open("", "9100", notices.hwnd, NoticeWindow::kMessage));
    EXPECT_FALSE(link.Open("no-such-host.invalid", "9100", notices.hwnd, NoticeWindow::kMessage));
    EXPECT_FALSE(link.IsOpen());
    const Bytes one = {1};
    EXPECT_FALSE(link.Send(one));
    StopSockets();
}

// A device that never answers (its listen queue full) holds a connect for
// the link's whole time-out; the stop event ends it at once. On real time,
// since the time-out is the point.
TEST(DeviceLinkOpen, StopEndsAConnectToADeviceThatNeverAnswers) {
    platform_testing::UnansweredTcpPort dead;
    StartSockets();
    StopEvent stop;
    TcpDeviceLink link([](auto) {}, stop.handle);
    NoticeWindow notices([](UINT_PTR) {});
    auto opened = std::async(std::launch::async, [&] {
        return link.Open("127.0.0.1", std::to_string(dead.Port()), notices.hwnd, NoticeWindow::kMessage);
    });
    EXPECT_EQ(opened.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout); // still connecting
    const auto stopped = std::chrono::steady_clock::now();
    SetEvent(stop.handle);
    EXPECT_FALSE(opened.get());
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(2));
    // Stopped for good: no later connect is tried.
    EXPECT_FALSE(link.Open("127.0.0.1", std::to_string(dead.Port()), notices.hwnd, NoticeWindow::kMessage));
    StopSockets();
}

TEST(DeviceLinkOpen, TriesEveryAddressOfTheName) {
    // "localhost" may resolve to ::1 first; the device listens on 127.0.0.1 only.
    DeviceSimulator device;
    SimulatorTcpServer server(device);
    ASSERT_TRUE(server.ok());
    StartSockets();
    StopEvent stop;
    TcpDeviceLink link([](auto) {}, stop.handle);
    NoticeWindow notices([](UINT_PTR) {});
    EXPECT_TRUE(link.Open("localhost", std::to_string(server.port()), notices.hwnd, NoticeWindow::kMessage));
    link.Close();
    link.Close();
    EXPECT_FALSE(link.IsOpen());
    StopSockets();
}

} // namespace
