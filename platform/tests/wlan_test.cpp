// The wireless client library: what a program that loads it by name sees of
// the machine's wireless interfaces, and a machine without it.
#include <gtest/gtest.h>

#include "platform/libraries.h"
#include "platform/wlan.h"
#include "platform_testing/temp_machine.h"

namespace {

const GUID kFirst = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
const GUID kSecond = {0xAAAAAAAA, 0xBBBB, 0xCCCC, {8, 7, 6, 5, 4, 3, 2, 1}};

class WlanTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform::SetWlanInterfaces(
            {{kFirst, u"Wired-side radio", wlan_interface_state_disconnected, u"", ""},
             {kSecond, u"Office radio", wlan_interface_state_connected, u"Office & Lab", "office-5g"}}));
        ASSERT_EQ(WlanOpenHandle(2, nullptr, &version, &client), DWORD(ERROR_SUCCESS));
    }
    void TearDown() override { EXPECT_EQ(WlanCloseHandle(client, nullptr), DWORD(ERROR_SUCCESS)); }

    platform_testing::TempMachine machine;
    DWORD version = 0;
    HANDLE client = nullptr;
};

TEST_F(WlanTest, InterfacesComeInTheMachinesOrderWithTheirStates) {
    EXPECT_EQ(version, 2u);
    PWLAN_INTERFACE_INFO_LIST list = nullptr;
    ASSERT_EQ(WlanEnumInterfaces(client, nullptr, &list), DWORD(ERROR_SUCCESS));
    ASSERT_EQ(list->dwNumberOfItems, 2u);
    EXPECT_EQ(list->InterfaceInfo[0].InterfaceGuid, kFirst);
    EXPECT_EQ(list->InterfaceInfo[0].isState, wlan_interface_state_disconnected);
    EXPECT_EQ(std::u16string(list->InterfaceInfo[1].strInterfaceDescription), u"Office radio");
    EXPECT_EQ(list->InterfaceInfo[1].isState, wlan_interface_state_connected);
    WlanFreeMemory(list);
}

TEST_F(WlanTest, CurrentConnectionOnlyWhileConnected) {
    DWORD size = 0;
    PVOID data = nullptr;
    EXPECT_EQ(WlanQueryInterface(client, &kFirst, wlan_intf_opcode_current_connection, nullptr, &size, &data, nullptr),
              DWORD(ERROR_INVALID_STATE));
    EXPECT_EQ(data, nullptr);

    ASSERT_EQ(WlanQueryInterface(client, &kSecond, wlan_intf_opcode_current_connection, nullptr, &size, &data, nullptr),
              DWORD(ERROR_SUCCESS));
    ASSERT_EQ(size, sizeof(WLAN_CONNECTION_ATTRIBUTES));
    const auto* connection = static_cast<const WLAN_CONNECTION_ATTRIBUTES*>(data);
    EXPECT_EQ(std::u16string(connection->strProfileName), u"Office & Lab");
    const DOT11_SSID& ssid = connection->wlanAssociationAttributes.dot11Ssid;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ssid.ucSSID), ssid.uSSIDLength), "office-5g");
    WlanFreeMemory(data);

    const GUID unknown = {0x99, 0, 0, {}};
    EXPECT_EQ(WlanQueryInterface(client, &unknown, wlan_intf_opcode_current_connection, nullptr, &size, &data, nullptr),
              DWORD(ERROR_NOT_FOUND));
}

TEST_F(WlanTest, ProfileXmlEscapesTheName) {
    LPWSTR xml = nullptr;
    ASSERT_EQ(WlanGetProfile(client, &kSecond, u"Office & Lab", nullptr, &xml, nullptr, nullptr), DWORD(ERROR_SUCCESS));
    EXPECT_NE(std::u16string(xml).find(u"<name>Office &amp; Lab</name>"), std::u16string::npos);
    WlanFreeMemory(xml);
    EXPECT_EQ(WlanGetProfile(client, &kSecond, u"Home", nullptr, &xml, nullptr, nullptr), DWORD(ERROR_NOT_FOUND));
}

TEST_F(WlanTest, BadArgumentsAndHandles) {
    DWORD v;
    HANDLE h;
    EXPECT_EQ(WlanOpenHandle(3, nullptr, &v, &h), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(WlanOpenHandle(2, nullptr, nullptr, &h), DWORD(ERROR_INVALID_PARAMETER));
    PWLAN_INTERFACE_INFO_LIST list = nullptr;
    HANDLE stranger = reinterpret_cast<HANDLE>(0x4242);
    EXPECT_EQ(WlanEnumInterfaces(stranger, nullptr, &list), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_EQ(WlanEnumInterfaces(client, nullptr, nullptr), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(WlanCloseHandle(stranger, nullptr), DWORD(ERROR_INVALID_HANDLE));
    WlanFreeMemory(nullptr);
}

// A program finds the calls by name, and a test can take the library or a
// single call away as on a system without the component.
TEST_F(WlanTest, LibraryLoadsByNameAndCanBeTakenAway) {
    HMODULE library = LoadLibraryW(u"wlanapi.dll");
    ASSERT_NE(library, nullptr);
    EXPECT_NE(GetProcAddress(library, "WlanQueryInterface"), nullptr);

    ASSERT_TRUE(platform::SetSystemLibraryRemoved(u"wlanapi.dll", "WlanQueryInterface", true));
    SetLastError(0xdeadbeef);
    EXPECT_EQ(GetProcAddress(library, "WlanQueryInterface"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PROC_NOT_FOUND));
    EXPECT_NE(GetProcAddress(library, "WlanEnumInterfaces"), nullptr);
    EXPECT_TRUE(FreeLibrary(library));

    ASSERT_TRUE(platform::SetSystemLibraryRemoved(u"WLANAPI.DLL", "", true));
    SetLastError(0xdeadbeef);
    EXPECT_EQ(LoadLibraryW(u"C:\\Windows\\System32\\wlanapi.dll"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));

    ASSERT_TRUE(platform::SetSystemLibraryRemoved(u"wlanapi.dll", "", false));
    library = LoadLibraryW(u"wlanapi");
    ASSERT_NE(library, nullptr);
    EXPECT_TRUE(FreeLibrary(library));
}

} // namespace
