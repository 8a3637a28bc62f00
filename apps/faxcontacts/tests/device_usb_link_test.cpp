// The USB link: finding the printing interface behind the fax queue's port,
// and whole phone books read and written over the interface's byte pipe
// against the simulated device, in small chunks, after empty reads and with
// writes taken short.
#include <gtest/gtest.h>

#include "device_link_fixture.h"
#include "device_simulator.h"
#include "device/device_usb_link.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform_testing/temp_machine.h"
#include "simulator_usb_endpoint.h"
#include "usb_printer_fixture.h"

namespace {

using namespace device_test;

// A device of the "dot4" kind on the same port number: never chosen.
void PlugDot4Device(DWORD portNumber) {
    platform::DeviceDefinition dot4;
    dot4.instanceId = u"USB\\VID_2F7A&PID_7306&MI_01\\dot4";
    dot4.classGuid = GUID_DEVCLASS_USB;
    platform::DeviceInterfaceDefinition iface;
    iface.classGuid = GUID_DEVINTERFACE_USBPRINT;
    iface.dwordParameters = {{u"Port Number", portNumber}};
    dot4.interfaces = {iface};
    ASSERT_EQ(platform::PlugDevice(dot4), static_cast<DWORD>(ERROR_SUCCESS));
}

class UsbLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Empty reads and unanswered waits pass on the virtual clock.
        SYSTEMTIME start{2026, 12, 1, 14, 9, 0, 0, 0};
        ASSERT_TRUE(platform::UseVirtualClock(start));
        ASSERT_NO_FATAL_FAILURE(PlugTestUsbPrinter());
    }
    void TearDown() override {
        platform::ServeDeviceInterface(UsbInterfacePath(), nullptr);
        platform::UseRealClock();
    }

    platform_testing::TempMachine machine_;
};

TEST_F(UsbLinkTest, InterfaceIsFoundByPortNumberOnly) {
    PlugDot4Device(4);
    const std::u16string path = UsbInterfacePath();
    const struct {
        std::u16string port;
        std::u16string expected;
    } cases[] = {
        {u"USB003", path},
        {u"usb003", path}, // the port number text is compared without case
        {u"USB004", u""},  // only the dot4 interface has it
        {u"USB03", u""},
        {u"", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindUsbPrintInterface(c.port), c.expected) << platform::ToUtf8(c.port);
}

TEST_F(UsbLinkTest, PrinterMustBeNamedExactlyAndSitOnAUsbPort) {
    ASSERT_NO_FATAL_FAILURE(AddQueueOn(u"Fax 7306", u"USB003"));
    ASSERT_NO_FATAL_FAILURE(AddQueueOn(u"Fax on paper port", u"LPT1:"));
    EXPECT_EQ(UsbInterfaceOfPrinter(u"Fax 7306"), UsbInterfacePath());
    EXPECT_EQ(UsbInterfaceOfPrinter(u"fax 7306"), u"");
    EXPECT_EQ(UsbInterfaceOfPrinter(u"Fax on paper port"), u"");
    EXPECT_EQ(UsbInterfaceOfPrinter(u"No such printer"), u"");

    // Nobody serves the interface: opening fails, nothing is left open.
    UsbDeviceLink link([](auto) {});
    EXPECT_FALSE(link.Open(UsbInterfacePath()));
    EXPECT_FALSE(link.Open(u""));
    EXPECT_FALSE(link.IsOpen());
}

TEST_F(UsbLinkTest, FullBookReadAndWrittenBackInChunksAfterEmptyReads) {
    DeviceSimulator device;
    device.FillBook(kMaxSpeedDials, kMaxGroups);
    device.script.chunkSize = 1000;
    auto endpoint = std::make_shared<SimulatorUsbEndpoint>(device, UsbServingScript{2, 700});
    platform::ServeDeviceInterface(UsbInterfacePath(), endpoint);

    UsbDeviceLink* linkAddress = nullptr;
    Receiver receiver([&] { linkAddress->RequestRead(); });
    UsbDeviceLink link([&](std::span<const std::uint8_t> chunk) { receiver.OnChunk(chunk); });
    linkAddress = &link;
    ASSERT_TRUE(link.Open(FindUsbPrintInterface(u"USB003")));

    for (const Bytes& w : BuildReadRequest())
        ASSERT_TRUE(link.Send(w));
    link.RequestRead();
    const std::vector<Bytes> frames = receiver.WaitFor(2);
    ASSERT_EQ(frames.size(), 2u);
    const auto entries = ParseSpeedDialPayload(Read(frames[0]).payload);
    const auto groups = ParseGroupPayload(Read(frames[1]).payload);
    ASSERT_TRUE(entries && groups);
    const auto deviceBook =
        endpoint->WithDevice([](DeviceSimulator& d) { return std::pair(d.entries, d.groups); });
    const auto& deviceEntries = deviceBook.first;
    const auto& deviceGroups = deviceBook.second;
    EXPECT_TRUE(SameEntries(*entries, deviceEntries));
    EXPECT_TRUE(SameGroups(*groups, deviceGroups));

    // Written back into an emptied device: every short write is continued.
    endpoint->WithDevice([](DeviceSimulator& d) { d.FillBook(0, 0); return 0; });
    const DeviceWrites write = BuildWriteRequest(*entries, *groups);
    for (const Bytes& w : write)
        ASSERT_TRUE(link.Send(w));
    link.RequestRead();
    const Reply done = Read(receiver.WaitFor(3).at(2));
    EXPECT_EQ(done.head.command, kMsgCmdPhoneBookWrite);
    EXPECT_EQ(done.head.Status, kMsgStatusSuccess);
    link.Close();
    EXPECT_GT(endpoint->Writes(), write.size());
    endpoint->WithDevice([&](DeviceSimulator& d) {
        EXPECT_EQ(d.WritesStored(), 1);
        EXPECT_TRUE(SameEntries(d.entries, deviceEntries));
        EXPECT_TRUE(SameGroups(d.groups, deviceGroups));
        EXPECT_EQ(d.ReceivedBytes(), Cat({Cat(BuildReadRequest()), Cat(write)}));
        return 0;
    });
}

TEST_F(UsbLinkTest, CloseEndsAReadTheDeviceNeverAnswers) {
    DeviceSimulator device;
    device.script.silent = true;
    auto endpoint = std::make_shared<SimulatorUsbEndpoint>(device);
    platform::ServeDeviceInterface(UsbInterfacePath(), endpoint);
    UsbDeviceLink link([](auto) { ADD_FAILURE() << "nothing was sent"; });
    ASSERT_TRUE(link.Open(UsbInterfacePath()));
    for (const Bytes& w : BuildReadRequest())
        ASSERT_TRUE(link.Send(w));
    link.RequestRead();
    // The read may be pending or not yet made: either way Close returns.
    link.Close();
    EXPECT_FALSE(link.IsOpen());
    // A new open starts clean.
    ASSERT_TRUE(link.Open(UsbInterfacePath()));
    link.Close();
}

} // namespace
