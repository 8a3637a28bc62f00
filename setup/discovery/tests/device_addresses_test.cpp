#include "setup_discovery/device_addresses.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/text.h"

namespace {

TEST(DeviceAddresses, OnlyPlainDottedAddressesAndShortHostNamesPass) {
    const struct {
        std::string text;
        bool ipv4, hostName, deviceName;
    } cases[] = {
        {"192.168.1.20", true, false, true},
        {"10.0.0.0", true, false, true},
        {"1.0.0.255", true, false, true},
        {"0.1.2.3", false, false, false},
        {"255.255.255.255", false, false, false},
        {"256.1.1.1", false, false, false},
        {"01.2.3.4", false, false, false},
        {"1.2.3", false, false, false},
        {"1.2.3.4.5", false, false, false},
        {"1..2.3", false, false, false},
        {"1.2.3.4.", false, false, false},
        {"1.2.3.-4", false, false, false},
        {"PRN-01", false, true, true},
        {"prn-ms01", false, true, true},
        {"ABCDEFGHIJKLMNO", false, true, true},
        {"ABCDEFGHIJKLMNOP", false, false, false},
        {"123456", false, true, false},
        {"", false, false, false},
        {"a b", false, false, false},
        {"host.example", false, false, false},
        {"fe80::1", false, false, false},
        {std::string("PRN\0x", 5), false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsDeviceIPv4Address(c.text), c.ipv4) << c.text;
        EXPECT_EQ(IsHostNameText(c.text), c.hostName) << c.text;
        EXPECT_EQ(IsDeviceName(c.text), c.deviceName) << c.text;
    }
}

} // namespace

TEST(AcceptedPrinterAddress, WhatTheAddressBoxTakes) {
    struct Case {
        const char16_t* text;
        bool accepted;
    } cases[] = {
        {u"192.168.1.20", true}, {u"PRN-01", true},        {u"fe80::1", true},
        {u"1.0.0.0", true},      {u"prn-ms01", true},      {u"ABCDEFGHIJKLMNO", true},
        {u"0.1.2.3", false},     {u"255.255.255.255", false}, {u"123456", false},
        {u"ABCDEFGHIJKLMNOP", false}, {u"", false},        {u"1234567890123456", false},
        {u"192.168.1.256", false}, {u"192.168.01.2", false}, {u"prn 01", false},
        {u"pr\u00e9", false},    {u"host.example", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsAcceptedPrinterAddress(c.text), c.accepted) << platform::ToUtf8(c.text);
}
