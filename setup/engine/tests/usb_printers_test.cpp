/*
 * Tests the engine's USB printer support on a prepared machine: a baseline registry, printers
 * plugged through test helpers, and a setup document, loaded in the fixture, that maps USB id
 * prefixes to model names. MatchUsbModel is checked on its own. EnumUsbPrinters is checked through
 * Enumerate, which reduces each hit to a model and a port. SetDeviceReinstallFlag is checked
 * through the ConfigFlags values it leaves under the Enum key. Two tests compare machine snapshots
 * to show a call wrote nothing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_test_support.h"
#include "platform/devices.h"
#include "platform/registry.h"
#include "platform/snapshot.h"
#include "platform_testing/windows_baseline.h"
#include "setup_engine/usb_printers.h"

using namespace engine_test;

namespace {

using platform_testing::UsbPrinter;

// Four entries: two that differ in case and length but both prefix the PID_7306 ids, one for
// PID_9999, and one with empty text, which the first test shows claims nothing.
const char* const kConfig = "<SERTUP_INFO><USB>"
                            "<USB_Info ID='Model A'>usb\\vid_2f6a&amp;pid_7306</USB_Info>"
                            "<USB_Info ID='Model B'>USB\\VID_2F6A</USB_Info>"
                            "<USB_Info ID='Model C'>USB\\VID_2F6A&amp;PID_9999</USB_Info>"
                            "<USB_Info ID='Anything'></USB_Info>"
                            "</USB></SERTUP_INFO>";

// Every plugged device shares the same two trailing strings, so only the product part, the serial
// and the port number tell devices apart.
UsbPrinter Printer(const char16_t* product, const std::u16string& serial, DWORD port) {
    return {product, serial, u"CORVANE", u"7306MF", port};
}

// Only the two compared fields are kept; the stream operator lets gtest print a failing vector
// readably.
struct Found {
    std::u16string model, port;
    bool operator==(const Found&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Found& f) {
        return out << Utf8(f.model) << " on " << Utf8(f.port);
    }
};
// Keeps each hit's model and port in the enumerator's order; every hit must also leave deviceText
// empty.
std::vector<Found> Enumerate() {
    std::vector<::UsbPrinter> printers;
    EnumUsbPrinters(printers);
    std::vector<Found> out;
    for (const auto& p : printers) {
        EXPECT_EQ(p.deviceText[0], 0);
        out.push_back({p.modelName, p.portName});
    }
    return out;
}

class UsbPrintersTest : public EngineTest {
protected:
    // The baseline registry must be laid before the document is loaded and before any test plugs
    // devices, because every test builds on it.
    UsbPrintersTest() {
        EXPECT_EQ(platform_testing::LayBaselineWindows(), static_cast<DWORD>(ERROR_SUCCESS));
        LoadText(kConfig);
    }
};

TEST_F(UsbPrintersTest, MatchingTakesTheLastEntryIgnoresCaseAndEmptyPrefixes) {
    const struct {
        const char16_t* id;
        const char* model; // null: no match
    } cases[] = {
        {u"USB\\VID_2F6A&PID_7306\\SERIAL", "Model B"}, // A and B match; B comes later
        {u"usb\\vid_2f6a&pid_9999\\x", "Model C"},
        {u"USB\\VID_2F6B&PID_7306\\X", nullptr}, // the empty entry claims nothing
        {u"USB\\VID_2F", nullptr},
    };
    for (const auto& c : cases) {
        // The buffer starts non-empty so a miss can be told apart: on false the text must stay
        // exactly as it was.
        WCHAR model[kModelNameChars] = u"unchanged";
        EXPECT_EQ(MatchUsbModel(c.id, model), c.model != nullptr) << Utf8(c.id);
        EXPECT_EQ(Utf8(model), c.model ? c.model : "unchanged");
    }
}

TEST_F(UsbPrintersTest, SevenDevicesGiveTheMatchesAmongTheFirstSix) {
    // In the device list's order (the instance ids'): a foreign printer,
    // five of ours, one with a DOT4 path, and a seventh of ours.
    ASSERT_EQ(platform_testing::LayForeignLookAlikes(platform_testing::LookAlikesFor(u"7306MF")),
              static_cast<DWORD>(ERROR_SUCCESS)); // USB\VID_04B8..., port 2
    ASSERT_EQ(platform_testing::PlugUsbPrinter(Printer(u"VID_2F6A&PID_7306", u"A1", 1)), 0u);
    ASSERT_EQ(platform_testing::PlugUsbPrinter(Printer(u"VID_2F6A&PID_7306", u"A2", 3)), 0u);
    ASSERT_EQ(platform_testing::PlugUsbPrinter(Printer(u"VID_2F6A&PID_7306", u"dot4", 4)), 0u);
    ASSERT_EQ(platform_testing::PlugUsbPrinter(Printer(u"VID_2F6A&PID_9999", u"C1", 12)), 0u);
    ASSERT_EQ(platform_testing::PlugUsbPrinter(Printer(u"VID_2F6A&PID_9999", u"C2", 13)), 0u);
    ASSERT_EQ(platform_testing::PlugUsbPrinter(Printer(u"VID_2F6A&PID_9999", u"C3", 14)), 0u);
    ASSERT_EQ(platform_testing::PlugUsbPrinter(Printer(u"VID_2F6A&PID_9999", u"C4", 15)), 0u);
    // Port numbers come out as USB plus three digits, so port 1 gives USB001 and port 12 gives
    // USB012. The dot4 device and the PID_9999 devices on ports 14 and 15 are absent, so only
    // these four are expected.
    const std::vector<Found> expected = {{u"Model B", u"USB001"}, {u"Model B", u"USB003"},
                                         {u"Model C", u"USB012"}, {u"Model C", u"USB013"}};
    std::vector<Found> found = Enumerate();
    EXPECT_EQ(found, expected);
}

TEST_F(UsbPrintersTest, ADeviceWithoutParametersIsSkippedAndNothingIsCreated) {
    ASSERT_EQ(platform_testing::PlugUsbPrinter(Printer(u"VID_2F6A&PID_7306", u"A1", 1)), 0u);
    ASSERT_EQ(platform_testing::PlugUsbPrinter(Printer(u"VID_2F6A&PID_7306", u"A2", 2)), 0u);
    const std::u16string params =
        u"SYSTEM\\CurrentControlSet\\Control\\DeviceClasses\\{28d78fad-5a12-11d1-ae5b-0000f803a8c2}\\"
        u"##?#USB#VID_2F6A&PID_7306#A1#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}\\#\\Device Parameters";
    // Deleting only A1's Device Parameters key makes it the device without parameters; A2 must
    // still be reported.
    ASSERT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, params.c_str()), ERROR_SUCCESS);
    auto before = platform::TakeMachineSnapshot();
    EXPECT_EQ(Enumerate(), (std::vector<Found>{{u"Model B", u"USB002"}}));
    // An empty diff shows that enumeration neither recreated the deleted key nor wrote anything
    // else.
    EXPECT_TRUE(platform::DiffMachineSnapshots(before, platform::TakeMachineSnapshot()).empty());
}

// Reads ConfigFlags under the device's Enum key. Return codes are ignored, so a read that fails
// leaves the initial 0.
DWORD ConfigFlags(const std::u16string& instanceId) {
    HKEY key = nullptr;
    DWORD flags = 0, size = sizeof flags;
    RegOpenKeyExW(HKEY_LOCAL_MACHINE, (u"SYSTEM\\CurrentControlSet\\Enum\\" + instanceId).c_str(), 0, KEY_READ, &key);
    RegQueryValueExW(key, u"ConfigFlags", nullptr, nullptr, reinterpret_cast<LPBYTE>(&flags), &size);
    RegCloseKey(key);
    return flags;
}

TEST_F(UsbPrintersTest, ReinstallFlagMarksOnlyTheEnumeratorsDevices) {
    const UsbPrinter ours = Printer(u"VID_2F6A&PID_7306", u"A1", 1);
    ASSERT_EQ(platform_testing::PlugUsbPrinter(ours), 0u);
    const auto foreign = platform_testing::LookAlikesFor(u"7306MF");
    ASSERT_EQ(platform_testing::LayForeignLookAlikes(foreign), 0u);

    auto before = platform::TakeMachineSnapshot();
    // An id that names no plugged device still returns true and writes nothing. Only the empty id
    // returns false.
    EXPECT_TRUE(SetDeviceReinstallFlag(u"USBPRINT\\CORVANE7306MF_Fax"));
    EXPECT_TRUE(platform::DiffMachineSnapshots(before, platform::TakeMachineSnapshot()).empty());
    EXPECT_FALSE(SetDeviceReinstallFlag(u""));

    // The exact id sets CONFIGFLAG_REINSTALL on our USBPRINT device alone. The foreign
    // look-alike's USBPRINT device and our own USB device both keep 0.
    EXPECT_TRUE(SetDeviceReinstallFlag(u"USBPRINT\\CORVANE7306MF"));
    EXPECT_EQ(ConfigFlags(platform_testing::UsbPrintDeviceId(ours)), static_cast<DWORD>(CONFIGFLAG_REINSTALL));
    EXPECT_EQ(ConfigFlags(platform_testing::UsbPrintDeviceId(foreign.usbPrinter)), 0u);
    EXPECT_EQ(ConfigFlags(platform_testing::UsbDeviceId(ours)), 0u);
}

} // namespace
