#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "platform/devices.h"
#include "platform/files.h"
#include "platform/libraries.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/snapshot.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "platform/window.h"
#include "platform_testing/programs.h"
#include "platform_testing/temp_machine.h"
#include "platform_testing/windows_baseline.h"

#include "machine_probe.h"

using namespace platform;
using platform_testing::UsbPrinter;

namespace {

const UsbPrinter kPrinter{u"VID_2F7A&PID_7306", u"ZR7306A0001", u"ZE-RUV", u"7306MF", 3};

constexpr const char* kInf = "[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=Printer\r\n"
                             "ClassGUID={4D36E979-E325-11CE-BFC1-08002BE10318}\r\nProvider=%Maker%\r\n"
                             "[Manufacturer]\r\n%Maker%=Models,NTamd64\r\n"
                             "[Models.NTamd64]\r\n\"ZE-RUV 7306MF\" = Install7306, USBPRINT\\ZE-RUV7306MFA3C1\r\n"
                             "[SourceDisksFiles]\r\nPrintRender.dll=1\r\n"
                             "[Strings]\r\nMaker=\"ZE-RUV\"\r\n";

class DevicesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(platform_testing::LayBaselineWindows(), ERROR_SUCCESS); }

    void writeFile(const std::u16string& path, const std::string& text) {
        std::filesystem::create_directories(HostPath(path).parent_path());
        std::ofstream(HostPath(path), std::ios::binary) << text;
    }
    bool exists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

    platform_testing::TempMachine machine;
};

TEST_F(DevicesTest, UsbPrinterIsFoundWithItsPortAndRemovedWithoutTrace) {
    auto before = TakeMachineSnapshot();
    ASSERT_EQ(platform_testing::PlugUsbPrinter(kPrinter), ERROR_SUCCESS);

    HDEVINFO list = SetupDiGetClassDevsW(&GUID_DEVINTERFACE_USBPRINT, nullptr, nullptr,
                                         DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    ASSERT_NE(list, INVALID_HANDLE_VALUE);
    SP_DEVINFO_DATA device{sizeof device};
    ASSERT_TRUE(SetupDiEnumDeviceInfo(list, 0, &device));
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(SetupDiEnumDeviceInfo(list, 1, &device));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
    ASSERT_TRUE(SetupDiEnumDeviceInfo(list, 0, &device));

    const std::u16string id = platform_testing::UsbDeviceId(kPrinter);
    DWORD required = 0;
    WCHAR text[512];
    for (DWORD size : {DWORD(id.size()), DWORD(id.size() + 1), DWORD(id.size() + 2)}) {
        SetLastError(0xdeadbeef);
        BOOL ok = SetupDiGetDeviceInstanceIdW(list, &device, text, size, &required);
        EXPECT_EQ(ok, size > id.size());
        EXPECT_EQ(required, id.size() + 1);
        if (!ok)
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    }
    EXPECT_EQ(std::u16string(text), id);

    SP_DEVICE_INTERFACE_DATA iface{sizeof iface};
    ASSERT_TRUE(SetupDiEnumDeviceInterfaces(list, &device, &GUID_DEVINTERFACE_USBPRINT, 0, &iface));
    EXPECT_FALSE(SetupDiGetDeviceInterfaceDetailW(list, &iface, nullptr, 0, &required, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    std::vector<BYTE> buffer(required);
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    EXPECT_FALSE(SetupDiGetDeviceInterfaceDetailW(list, &iface, detail, required - 1, &required, nullptr));
    ASSERT_TRUE(SetupDiGetDeviceInterfaceDetailW(list, &iface, detail, required, &required, nullptr));
    std::u16string path = detail->DevicePath;
    EXPECT_EQ(path, u"\\\\?\\USB#VID_2F7A&PID_7306#ZR7306A0001#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}");

    // The port number where a program finds it: backslashes become '#'.
    std::replace(path.begin(), path.end(), u'\\', u'#');
    WCHAR guid[40];
    StringFromGUID2(GUID_DEVINTERFACE_USBPRINT, guid, 40);
    std::u16string key = u"SYSTEM\\CurrentControlSet\\Control\\DeviceClasses\\" + std::u16string(guid) + u"\\" +
                         path + u"\\#\\Device Parameters";
    HKEY params = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &params), ERROR_SUCCESS);
    DWORD port = 0, size = sizeof port;
    EXPECT_EQ(RegQueryValueExW(params, u"Port Number", nullptr, nullptr, reinterpret_cast<BYTE*>(&port), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(port, 3u);
    RegCloseKey(params);

    // Removing both devices leaves the machine as it was before the plug.
    ASSERT_TRUE(SetupDiCallClassInstaller(DIF_REMOVE, list, &device));
    SetupDiDestroyDeviceInfoList(list);
    list = SetupDiGetClassDevsW(nullptr, u"USBPRINT", nullptr, DIGCF_ALLCLASSES);
    ASSERT_TRUE(SetupDiEnumDeviceInfo(list, 0, &device));
    ASSERT_TRUE(SetupDiCallClassInstaller(DIF_REMOVE, list, &device));
    SetupDiDestroyDeviceInfoList(list);
    EXPECT_EQ(DiffMachineSnapshots(before, TakeMachineSnapshot()), std::vector<std::string>{});
}

// The device instance ids of a list, sorted.
std::vector<std::u16string> ListedIds(const GUID* cls, DWORD flags) {
    std::vector<std::u16string> ids;
    HDEVINFO list = SetupDiGetClassDevsW(cls, nullptr, nullptr, flags);
    EXPECT_NE(list, INVALID_HANDLE_VALUE);
    SP_DEVINFO_DATA device{sizeof device};
    for (DWORD index = 0; SetupDiEnumDeviceInfo(list, index, &device); ++index) {
        WCHAR id[512] = {};
        EXPECT_TRUE(SetupDiGetDeviceInstanceIdW(list, &device, id, 512, nullptr));
        ids.push_back(id);
    }
    SetupDiDestroyDeviceInfoList(list);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// A list holds the devices of a setup class or with an interface of a
// class, the present ones only when asked; an interface names its device
// in any case.
TEST_F(DevicesTest, ListsByClassInterfaceAndPresence) {
    const UsbPrinter other{u"VID_2F7A&PID_7307", u"ZR7307A0001", u"ZE-RUV", u"7307MF", 4};
    ASSERT_EQ(platform_testing::PlugUsbPrinter(kPrinter), ERROR_SUCCESS);
    ASSERT_EQ(platform_testing::PlugUsbPrinter(other), ERROR_SUCCESS);
    ASSERT_EQ(UnplugDevice(platform_testing::UsbDeviceId(other)), ERROR_SUCCESS);
    // The interface's record names its device in other letters.
    WCHAR guid[40];
    StringFromGUID2(GUID_DEVINTERFACE_USBPRINT, guid, 40);
    std::u16string iface = u"##?#" + platform_testing::UsbDeviceId(kPrinter) + u"#" + guid;
    std::replace(iface.begin(), iface.end(), u'\\', u'#');
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                            (u"SYSTEM\\CurrentControlSet\\Control\\DeviceClasses\\" + std::u16string(guid) + u"\\" + iface)
                                .c_str(),
                            0, KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    const std::u16string lower = LowerCase(platform_testing::UsbDeviceId(kPrinter));
    ASSERT_EQ(RegSetValueExW(key, u"DeviceInstance", 0, REG_SZ, reinterpret_cast<const BYTE*>(lower.c_str()),
                             static_cast<DWORD>((lower.size() + 1) * 2)),
              ERROR_SUCCESS);
    RegCloseKey(key);

    const auto usb = platform_testing::UsbDeviceId(kPrinter), otherUsb = platform_testing::UsbDeviceId(other);
    const auto queue = platform_testing::UsbPrintDeviceId(kPrinter),
               otherQueue = platform_testing::UsbPrintDeviceId(other);
    const struct {
        const char* name;
        const GUID* cls;
        DWORD flags;
        std::vector<std::u16string> ids;
    } cases[] = {
        {"present with the interface", &GUID_DEVINTERFACE_USBPRINT, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE, {usb}},
        {"all with the interface", &GUID_DEVINTERFACE_USBPRINT, DIGCF_DEVICEINTERFACE, {usb, otherUsb}},
        {"present of the class", &GUID_DEVCLASS_USB, DIGCF_PRESENT, {usb}},
        {"all of the class", &GUID_DEVCLASS_USB, 0, {usb, otherUsb}},
        {"present printers", &GUID_DEVCLASS_PRINTER, DIGCF_PRESENT, {queue, otherQueue}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto expected = c.ids;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(ListedIds(c.cls, c.flags), expected);
    }
}

// Lists asked again see every plug and unplug since, of this process or
// another one, as do the interfaces' active flags.
TEST_F(DevicesTest, ListsAskedAgainFollowPlugsOfEveryProcess) {
    const UsbPrinter other{u"VID_2F7A&PID_7307", u"ZR7307A0001", u"ZE-RUV", u"7307MF", 4};
    const auto usb = platform_testing::UsbDeviceId(kPrinter), otherUsb = platform_testing::UsbDeviceId(other);
    constexpr DWORD kPresent = DIGCF_PRESENT | DIGCF_DEVICEINTERFACE;
    ASSERT_EQ(platform_testing::PlugUsbPrinter(kPrinter), ERROR_SUCCESS);
    EXPECT_EQ(ListedIds(&GUID_DEVINTERFACE_USBPRINT, kPresent), std::vector<std::u16string>{usb});
    EXPECT_EQ(ListedIds(&GUID_DEVINTERFACE_USBPRINT, kPresent), std::vector<std::u16string>{usb});
    ASSERT_EQ(platform_testing::PlugUsbPrinter(other), ERROR_SUCCESS);
    auto both = std::vector<std::u16string>{usb, otherUsb};
    std::sort(both.begin(), both.end());
    EXPECT_EQ(ListedIds(&GUID_DEVINTERFACE_USBPRINT, kPresent), both);

    auto activeFlags = [&] {
        std::vector<DWORD> flags;
        HDEVINFO list = SetupDiGetClassDevsW(&GUID_DEVINTERFACE_USBPRINT, nullptr, nullptr, DIGCF_DEVICEINTERFACE);
        SP_DEVICE_INTERFACE_DATA data{sizeof data};
        for (DWORD index = 0; SetupDiEnumDeviceInterfaces(list, nullptr, &GUID_DEVINTERFACE_USBPRINT, index, &data);
             ++index)
            flags.push_back(data.Flags & SPINT_ACTIVE);
        SetupDiDestroyDeviceInfoList(list);
        return flags;
    };
    EXPECT_EQ(activeFlags(), (std::vector<DWORD>{SPINT_ACTIVE, SPINT_ACTIVE}));
    ASSERT_EQ(probe::Run({"unplug", platform::ToUtf8(otherUsb)}), 0);
    EXPECT_EQ(ListedIds(&GUID_DEVINTERFACE_USBPRINT, kPresent), std::vector<std::u16string>{usb});
    EXPECT_EQ(ListedIds(&GUID_DEVINTERFACE_USBPRINT, DIGCF_DEVICEINTERFACE), both);
    const auto flags = activeFlags();
    ASSERT_EQ(flags.size(), 2u);
    EXPECT_EQ(flags[0] + flags[1], DWORD{SPINT_ACTIVE}); // the one left plugged in
    ASSERT_EQ(UnplugDevice(usb), ERROR_SUCCESS);
    EXPECT_EQ(ListedIds(&GUID_DEVINTERFACE_USBPRINT, kPresent), std::vector<std::u16string>{});
    EXPECT_EQ(activeFlags(), (std::vector<DWORD>{0, 0}));
}

TEST_F(DevicesTest, ConfigFlagsByEnumeratorAndBadPropertyData) {
    ASSERT_EQ(platform_testing::PlugUsbPrinter(kPrinter), ERROR_SUCCESS);
    auto foreign = platform_testing::LookAlikesFor(u"7306MF");
    ASSERT_EQ(platform_testing::LayForeignLookAlikes(foreign), ERROR_SUCCESS);
    // The other maker's queue prints to its plugged-in printer's port.
    HANDLE queue = nullptr;
    ASSERT_TRUE(OpenPrinterW(foreign.queueName.c_str(), &queue, nullptr)) << GetLastError();
    ClosePrinter(queue);
    // The enumerator may be the first parts of an instance id; case does not matter.
    HDEVINFO list = SetupDiGetClassDevsW(&GUID_DEVCLASS_PRINTER, u"usbprint\\ze-ruv7306mf", nullptr, DIGCF_ALLCLASSES);
    ASSERT_NE(list, INVALID_HANDLE_VALUE);
    SP_DEVINFO_DATA device{sizeof device};
    ASSERT_TRUE(SetupDiEnumDeviceInfo(list, 0, &device));
    EXPECT_FALSE(SetupDiEnumDeviceInfo(list, 1, &device));
    ASSERT_TRUE(SetupDiEnumDeviceInfo(list, 0, &device));

    DWORD required = 0, type = 0;
    EXPECT_FALSE(SetupDiGetDeviceRegistryPropertyW(list, &device, SPDRP_CONFIGFLAGS, &type, nullptr, 0, &required));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    ASSERT_EQ(required, 4u);
    BYTE flags[4] = {};
    ASSERT_TRUE(SetupDiGetDeviceRegistryPropertyW(list, &device, SPDRP_CONFIGFLAGS, &type, flags, 4, &required));
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    flags[0] |= CONFIGFLAG_REINSTALL;
    ASSERT_TRUE(SetupDiSetDeviceRegistryPropertyW(list, &device, SPDRP_CONFIGFLAGS, flags, 4));

    struct Bad {
        DWORD property;
        std::vector<BYTE> data;
        DWORD error;
    } bad[] = {
        {SPDRP_CONFIGFLAGS, {1, 2, 3}, ERROR_INVALID_DATA},          // cut short
        {SPDRP_CONFIGFLAGS, std::vector<BYTE>(8), ERROR_INVALID_DATA}, // too long
        {SPDRP_FRIENDLYNAME, {'A', 0, 'B', 0}, ERROR_INVALID_DATA},  // no terminator
        {SPDRP_FRIENDLYNAME, std::vector<BYTE>(70000, 0), ERROR_INVALID_DATA},
        {SPDRP_DEVICEDESC, {'A', 0, 0, 0}, ERROR_INVALID_REG_PROPERTY},
    };
    for (const auto& b : bad) {
        SetLastError(0xdeadbeef);
        EXPECT_FALSE(SetupDiSetDeviceRegistryPropertyW(list, &device, b.property, b.data.data(),
                                                       static_cast<DWORD>(b.data.size())));
        EXPECT_EQ(GetLastError(), b.error);
    }
    BYTE after[4] = {};
    ASSERT_TRUE(SetupDiGetDeviceRegistryPropertyW(list, &device, SPDRP_CONFIGFLAGS, nullptr, after, 4, nullptr));
    EXPECT_EQ(after[0], CONFIGFLAG_REINSTALL);
    SetupDiDestroyDeviceInfoList(list);

    // The other maker's printer was not touched.
    list = SetupDiGetClassDevsW(nullptr, platform_testing::UsbPrintDeviceId(foreign.usbPrinter).c_str(), nullptr,
                                DIGCF_ALLCLASSES);
    ASSERT_TRUE(SetupDiEnumDeviceInfo(list, 0, &device));
    ASSERT_TRUE(SetupDiGetDeviceRegistryPropertyW(list, &device, SPDRP_CONFIGFLAGS, nullptr, after, 4, nullptr));
    EXPECT_EQ(after[0], 0);
    SetupDiDestroyDeviceInfoList(list);
}

TEST_F(DevicesTest, InfCopiedTwiceIsOneOemInfAndUninstallRemovesBoth) {
    const std::u16string source = u"C:\\Program Files\\Zeruv\\7306.inf";
    writeFile(source, kInf);
    WCHAR name[MAX_PATH];
    DWORD required = 0;
    // A buffer one short fails before anything is copied.
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(SetupCopyOEMInfW(source.c_str(), nullptr, SPOST_PATH, 0, name, 23, &required, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(required, 24u); // "C:\Windows\INF\oem0.inf" and the terminator
    EXPECT_FALSE(exists(u"C:\\Windows\\INF\\oem0.inf"));

    LPWSTR file = nullptr;
    ASSERT_TRUE(SetupCopyOEMInfW(source.c_str(), nullptr, SPOST_PATH, 0, name, MAX_PATH, &required, &file));
    EXPECT_EQ(std::u16string(name), u"C:\\Windows\\INF\\oem0.inf");
    EXPECT_EQ(std::u16string(file), u"oem0.inf");
    ASSERT_TRUE(SetupCopyOEMInfW(source.c_str(), nullptr, SPOST_PATH, SP_COPY_DELETESOURCE, name, MAX_PATH, nullptr,
                                 nullptr));
    EXPECT_EQ(std::u16string(name), u"C:\\Windows\\INF\\oem0.inf");
    EXPECT_FALSE(exists(source));
    EXPECT_FALSE(exists(u"C:\\Windows\\INF\\oem1.inf"));
    EXPECT_TRUE(exists(u"C:\\Windows\\INF\\oem0.pnf"));

    ASSERT_TRUE(SetupUninstallOEMInfW(u"oem0.inf", 0, nullptr));
    EXPECT_FALSE(exists(u"C:\\Windows\\INF\\oem0.inf"));
    EXPECT_FALSE(exists(u"C:\\Windows\\INF\\oem0.pnf"));
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(SetupUninstallOEMInfW(u"oem0.inf", 0, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(SetupUninstallOEMInfW(u"..\\System32\\oem0.inf", SUOI_FORCEDELETE, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    // A cut-off INF and one past the size limit are refused; nothing is written.
    writeFile(u"C:\\cut.inf", std::string(kInf).substr(0, 12));
    writeFile(u"C:\\huge.inf", std::string(kInf) + std::string(2u << 20, ';'));
    auto before = TakeMachineSnapshot();
    EXPECT_FALSE(SetupCopyOEMInfW(u"C:\\cut.inf", nullptr, SPOST_PATH, 0, name, MAX_PATH, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WRONG_INF_STYLE));
    EXPECT_FALSE(SetupCopyOEMInfW(u"C:\\huge.inf", nullptr, SPOST_PATH, 0, name, MAX_PATH, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_TOO_LARGE));
    EXPECT_EQ(DiffMachineSnapshots(before, TakeMachineSnapshot()), std::vector<std::string>{});
}

// The copy holds every byte of the INF, whatever its size against the
// pieces it is read in.
TEST_F(DevicesTest, InfCopyIsByteExactAroundTheReadSize) {
    for (std::size_t size : {std::size_t{8191}, std::size_t{8192}, std::size_t{8193}, std::size_t{20000}}) {
        SCOPED_TRACE(size);
        std::string text = kInf; // then comment lines up to the size
        while (text.size() < size)
            text += text.size() + 64 <= size ? std::string(62, ';') + "\r\n"
                                             : std::string(size - text.size(), ';');
        const std::u16string source = u"C:\\sized.inf";
        writeFile(source, text);
        WCHAR name[MAX_PATH];
        ASSERT_TRUE(
            SetupCopyOEMInfW(source.c_str(), nullptr, SPOST_PATH, 0, name, MAX_PATH, nullptr, nullptr));
        std::ifstream in(HostPath(name), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
        ASSERT_TRUE(SetupUninstallOEMInfW(std::u16string(name).substr(15).c_str(), 0, nullptr));
    }
}

// DriverVer's version as Windows keeps it, 16 bits a part, and the
// INF's provider; a version it cannot read whole is 0.
TEST_F(DevicesTest, PrinterDriverVersionFromDriverVer) {
    const struct {
        const char* driverVer;
        ULONGLONG version;
    } cases[] = {
        {"12/14/2026,1.0.0.1", 0x0001000000000001ull},
        {"01/02/2020, 2.3", 0x0002000300000000ull},
        {"01/02/2020,65535.1.2.3", 0xFFFF000100020003ull},
        {"01/02/2020", 0},
        {"01/02/2020,65536.0.0.0", 0},
        {"01/02/2020,1.a.0.0", 0},
        {"01/02/2020,1.2.3.4.5", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.driverVer);
        writeFile(u"C:\\Pkg\\p.inf", std::string("[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=Printer\r\n"
                                                    "Provider=%Maker%\r\nDriverVer=") + c.driverVer +
                                           "\r\n[Manufacturer]\r\n%Maker%=Models\r\n[Models]\r\n"
                                           "\"ZE-RUV 7306MF\" = Install\r\n[Install]\r\nDriverFile=PrintRender.dll\r\n"
                                           "[Strings]\r\nMaker=\"ZE-RUV\"\r\n");
        InfPrinterDriver driver;
        ASSERT_EQ(ReadInfPrinterDriver(u"C:\\Pkg\\p.inf", u"ZE-RUV 7306MF", driver), static_cast<DWORD>(ERROR_SUCCESS));
        EXPECT_EQ(driver.driverVersion, c.version);
        EXPECT_EQ(driver.provider, u"ZE-RUV");
    }
}

TEST_F(DevicesTest, DriverPackageLibraryInstallsOnPluggedDevicesOnly) {
    const std::u16string folder = u"C:\\Program Files\\Zeruv";
    writeFile(folder + u"\\7306.inf", kInf);
    writeFile(folder + u"\\PrintRender.dll", "driver");
    platform_testing::InstallProgram("driver_package_library.so", folder + u"\\DIFxAPI.dll");
    HMODULE difx = LoadLibraryW((folder + u"\\DIFxAPI.dll").c_str());
    ASSERT_NE(difx, nullptr);
    auto install = reinterpret_cast<DWORD (*)(LPCWSTR, DWORD, void*, BOOL*)>(GetProcAddress(difx, "DriverPackageInstallW"));
    auto getPath = reinterpret_cast<DWORD (*)(LPCWSTR, LPWSTR, DWORD*)>(GetProcAddress(difx, "DriverPackageGetPathW"));
    auto uninstall =
        reinterpret_cast<DWORD (*)(LPCWSTR, DWORD, void*, BOOL*)>(GetProcAddress(difx, "DriverPackageUninstallW"));
    ASSERT_TRUE(install && getPath && uninstall);
    const std::u16string inf = folder + u"\\7306.inf";
    BOOL reboot = TRUE;
    DWORD count = 0;
    EXPECT_EQ(getPath(inf.c_str(), nullptr, &count), ERROR_DRIVER_PACKAGE_NOT_IN_STORE);

    // Without the printer plugged in the package only goes into the store.
    EXPECT_EQ(install(inf.c_str(), 4, nullptr, &reboot), ERROR_NO_SUCH_DEVINST);
    EXPECT_EQ(getPath(inf.c_str(), nullptr, &count), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    std::u16string store(count, u'\0');
    DWORD shortCount = count - 1;
    EXPECT_EQ(getPath(inf.c_str(), store.data(), &shortCount), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    ASSERT_EQ(getPath(inf.c_str(), store.data(), &count), ERROR_SUCCESS);
    store.resize(count - 1);
    EXPECT_EQ(store.rfind(u"C:\\Windows\\System32\\DriverStore\\FileRepository\\7306.inf_amd64_", 0), 0u);
    EXPECT_TRUE(exists(store.substr(0, store.rfind(u'\\')) + u"\\PrintRender.dll"));

    ASSERT_EQ(platform_testing::PlugUsbPrinter(kPrinter), ERROR_SUCCESS);
    EXPECT_EQ(install(inf.c_str(), 4, nullptr, &reboot), ERROR_SUCCESS);
    EXPECT_FALSE(reboot);
    HKEY key = nullptr;
    std::u16string classKey = u"SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E979-E325-11CE-BFC1-08002BE10318}\\0000";
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, classKey.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    WCHAR desc[64];
    DWORD size = sizeof desc;
    EXPECT_EQ(RegQueryValueExW(key, u"DriverDesc", nullptr, nullptr, reinterpret_cast<BYTE*>(desc), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(desc), u"ZE-RUV 7306MF");
    RegCloseKey(key);
    // In use by the device: only a forced removal takes the INF copy out.
    EXPECT_FALSE(SetupUninstallOEMInfW(u"oem0.inf", 0, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INF_IN_USE_BY_DEVICES));

    EXPECT_EQ(uninstall(store.c_str(), 4, nullptr, &reboot), ERROR_SUCCESS);
    EXPECT_FALSE(exists(store));
    EXPECT_FALSE(exists(u"C:\\Windows\\INF\\oem0.inf"));
    EXPECT_EQ(uninstall(store.c_str(), 4, nullptr, &reboot), ERROR_DRIVER_PACKAGE_NOT_IN_STORE);

    // A preinstall cut off before its INF was copied leaves the package's
    // folder alone: still found, and removed with the package.
    const std::u16string storeFolder = store.substr(0, store.rfind(u'\\'));
    ASSERT_TRUE(CreateDirectoryW(storeFolder.c_str(), nullptr));
    count = static_cast<DWORD>(store.size() + 1);
    std::u16string found(count, u'\0');
    ASSERT_EQ(getPath(inf.c_str(), found.data(), &count), ERROR_SUCCESS);
    EXPECT_EQ(found.substr(0, count - 1), store);
    EXPECT_EQ(uninstall(store.c_str(), 4, nullptr, &reboot), ERROR_SUCCESS);
    EXPECT_FALSE(exists(storeFolder));
    FreeLibrary(difx);

    EXPECT_EQ(CM_Locate_DevNodeW(nullptr, nullptr, 0), static_cast<CONFIGRET>(CR_INVALID_POINTER));
    DEVINST root = 0;
    ASSERT_EQ(CM_Locate_DevNodeW(&root, nullptr, CM_LOCATE_DEVNODE_NORMAL), static_cast<CONFIGRET>(CR_SUCCESS));
    EXPECT_EQ(CM_Reenumerate_DevNode(root, 0), static_cast<CONFIGRET>(CR_SUCCESS));
    EXPECT_EQ(DeviceReenumerations(), 1u);
}

// Removes every device of the enumerator through its class installer.
void RemoveDevicesOf(const char16_t* enumerator) {
    HDEVINFO list = SetupDiGetClassDevsW(nullptr, enumerator, nullptr, DIGCF_ALLCLASSES);
    SP_DEVINFO_DATA device{sizeof device};
    for (DWORD index = 0; SetupDiEnumDeviceInfo(list, index, &device); ++index)
        EXPECT_TRUE(SetupDiCallClassInstaller(DIF_REMOVE, list, &device));
    SetupDiDestroyDeviceInfoList(list);
}

// A plugged-in printer whose device nodes were removed is found again by
// the next re-enumeration, as its buses report it: none of what the old
// nodes held stays. A device unplugged since is not found.
TEST_F(DevicesTest, ReenumerationFindsAPluggedDeviceWhoseNodeWasRemoved) {
    ASSERT_EQ(platform_testing::PlugUsbPrinter(kPrinter), ERROR_SUCCESS);
    const MachineSnapshot plugged = TakeMachineSnapshot();
    HDEVINFO list = SetupDiGetClassDevsW(nullptr, u"USBPRINT", nullptr, DIGCF_ALLCLASSES);
    SP_DEVINFO_DATA device{sizeof device};
    ASSERT_TRUE(SetupDiEnumDeviceInfo(list, 0, &device));
    const std::u16string name = u"the old node";
    ASSERT_TRUE(SetupDiSetDeviceRegistryPropertyW(list, &device, SPDRP_FRIENDLYNAME,
                                                  reinterpret_cast<const BYTE*>(name.c_str()),
                                                  static_cast<DWORD>((name.size() + 1) * 2)));
    SetupDiDestroyDeviceInfoList(list);
    RemoveDevicesOf(u"USBPRINT");
    RemoveDevicesOf(u"USB");
    EXPECT_TRUE(ListedIds(nullptr, DIGCF_ALLCLASSES).empty());

    DEVINST root = 0;
    ASSERT_EQ(CM_Locate_DevNodeW(&root, nullptr, CM_LOCATE_DEVNODE_NORMAL), static_cast<CONFIGRET>(CR_SUCCESS));
    ASSERT_EQ(CM_Reenumerate_DevNode(root, 0), static_cast<CONFIGRET>(CR_SUCCESS));
    EXPECT_EQ(DiffMachineSnapshots(plugged, TakeMachineSnapshot()), std::vector<std::string>{});
    EXPECT_EQ(ListedIds(nullptr, DIGCF_ALLCLASSES | DIGCF_PRESENT),
              (std::vector<std::u16string>{platform_testing::UsbPrintDeviceId(kPrinter),
                                           platform_testing::UsbDeviceId(kPrinter)}));

    ASSERT_EQ(UnplugDevice(platform_testing::UsbPrintDeviceId(kPrinter)), ERROR_SUCCESS);
    RemoveDevicesOf(u"USBPRINT");
    ASSERT_EQ(CM_Reenumerate_DevNode(root, 0), static_cast<CONFIGRET>(CR_SUCCESS));
    EXPECT_EQ(ListedIds(nullptr, DIGCF_ALLCLASSES), std::vector<std::u16string>{platform_testing::UsbDeviceId(kPrinter)});
}

// Top-level windows hear of every device that comes or goes.
TEST_F(DevicesTest, PluggingAndUnpluggingTellTopLevelWindows) {
    static std::vector<WPARAM> events;
    events.clear();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpszClassName = u"DeviceListener";
    wc.lpfnWndProc = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_DEVICECHANGE)
            events.push_back(wParam);
        return DefWindowProcW(window, message, wParam, lParam);
    };
    RegisterClassExW(&wc);
    HWND listener = CreateWindowExW(0, u"DeviceListener", u"listener", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                    nullptr, nullptr);
    ASSERT_NE(listener, nullptr);
    auto pump = [] {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    };
    ASSERT_EQ(platform_testing::PlugUsbPrinter(kPrinter), ERROR_SUCCESS);
    pump();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events, std::vector<WPARAM>(events.size(), DBT_DEVNODES_CHANGED));
    const std::size_t plugged = events.size();
    ASSERT_EQ(UnplugDevice(platform_testing::UsbDeviceId(kPrinter)), ERROR_SUCCESS);
    pump();
    EXPECT_EQ(events.size(), plugged + 1);
    SetLastError(0);
    EXPECT_EQ(UnplugDevice(u"USB\\VID_0000&PID_0000\\NONE"), static_cast<DWORD>(ERROR_NO_SUCH_DEVINST));
    pump();
    EXPECT_EQ(events.size(), plugged + 1) << "nothing changed, nothing told";
    DestroyWindow(listener);
}

} // namespace

// An INF names its models once per line of their section, however many
// manufacturer lines name that section: a few tens of KB stay a few
// hundred models; a file listing more models than any driver package has
// is refused with an error, never an exhausted process.
TEST_F(DevicesTest, InfModelsAreReadAsListedAndTheirNumberIsCapped) {
    const auto inf = [](int makers, int models) {
        std::string text = "[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=Printer\r\n[Manufacturer]\r\n";
        for (int i = 0; i < makers; ++i)
            text += "Maker" + std::to_string(i) + "=Models,NTamd64\r\n";
        text += "[Models.NTamd64]\r\n";
        for (int i = 0; i < models; ++i)
            // The same description twice: each line is its own model.
            text += "\"ZE-RUV 7306MF\" = Install, USBPRINT\\ID" + std::to_string(i) + "\r\n";
        return text;
    };
    struct Case {
        int makers, models;
        DWORD result;
        std::size_t ids;
    } cases[] = {{1, 2, ERROR_SUCCESS, 2}, {600, 600, ERROR_SUCCESS, 600}, {1, 10001, ERROR_FILE_TOO_LARGE, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.makers) + " makers, " + std::to_string(c.models) + " models");
        writeFile(u"C:\\Drivers\\many.inf", inf(c.makers, c.models));
        InfPackage package;
        ASSERT_EQ(ReadInfPackage(u"C:\\Drivers\\many.inf", package), c.result);
        EXPECT_EQ(package.hardwareIds.size(), c.ids);
        if (c.ids)
            EXPECT_EQ(package.hardwareIds.back(), u"USBPRINT\\ID" + platform::ToUtf16(std::to_string(c.models - 1)));
    }
}
