// DrvConvertDevMode: conversion, the 3.51 form and the driver default.
#include <gtest/gtest.h>

#include "devmode/devmode_layout.h"
#include "plugin_fixture.h"

namespace {

using namespace devmode;

struct ConvertDevmode : ::testing::Test {
    PrintPropsMachine m;
    std::u16string name = kDriverName;
    std::vector<BYTE> ours;
    void SetUp() override {
        ASSERT_TRUE(m.ok()) << m.installError();
        ours = ApplicationDevmode(m.Open());
        ASSERT_EQ(ours.size(), kDevmodeSize);
        Set(ours, pub::dmCopies, static_cast<std::int16_t>(5));
    }
    BOOL Call(DEVMODEW* in, DEVMODEW* out, LONG* size, DWORD mode, const char16_t* printer = kDriverName) {
        std::u16string p = printer;
        SetLastError(0xdeadbeef);
        return m.exports().convertDevMode(p.data(), in, out, size, mode);
    }
};

} // namespace

TEST_F(ConvertDevmode, ConvertKeepsTheOutputsVersionsAndSizes) {
    std::vector<BYTE> out(kDevmodeSize, 0);
    Set(out, pub::dmSpecVersion, static_cast<std::int16_t>(0x400));
    Set(out, pub::dmSize, static_cast<std::int16_t>(216));
    Set(out, pub::dmDriverExtra, static_cast<std::int16_t>(kPrivateSize));
    LONG size = static_cast<LONG>(216 + kPrivateSize);
    EXPECT_TRUE(Call(AsDevmode(ours), AsDevmode(out), &size, CDM_CONVERT));
    EXPECT_EQ(size, static_cast<LONG>(216 + kPrivateSize));
    EXPECT_EQ(Get(out, pub::dmSpecVersion), 0x400);
    EXPECT_EQ(Get(out, pub::dmSize), 216);
    EXPECT_EQ(Get(out, pub::dmCopies), 5);
    // Too small a size, or no input, is a bad parameter.
    size -= 1;
    EXPECT_FALSE(Call(AsDevmode(ours), AsDevmode(out), &size, CDM_CONVERT));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    size = static_cast<LONG>(kDevmodeSize);
    EXPECT_FALSE(Call(nullptr, AsDevmode(out), &size, CDM_CONVERT));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(Call(AsDevmode(ours), AsDevmode(out), nullptr, CDM_CONVERT));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(Call(AsDevmode(ours), AsDevmode(out), &size, 8)); // unknown mode
}

TEST_F(ConvertDevmode, The351FormHas304Bytes) {
    LONG size = 0;
    EXPECT_FALSE(Call(AsDevmode(ours), nullptr, &size, CDM_CONVERT351));
    EXPECT_EQ(size, 304);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    std::vector<BYTE> out(305, 0xCC);
    size = 304;
    EXPECT_TRUE(Call(AsDevmode(ours), AsDevmode(out), &size, CDM_CONVERT351));
    EXPECT_EQ(size, 304);
    EXPECT_EQ(Get(out, pub::dmSpecVersion), 0x320);
    EXPECT_EQ(Get(out, pub::dmSize), 192);
    EXPECT_EQ(Get(out, pub::dmDriverVersion), 0x350);
    EXPECT_EQ(Get(out, pub::dmDriverExtra), 112);
    EXPECT_EQ(Get(out, pub::dmCopies), 5);
    EXPECT_EQ(std::vector<BYTE>(out.begin() + 192, out.begin() + 304), std::vector<BYTE>(112, 0));
    EXPECT_EQ(out[304], 0xCC);
}

TEST_F(ConvertDevmode, DriverDefaultNeedsItsWholeSizeAndAKnownPrinter) {
    LONG size = 220;
    std::vector<BYTE> out(kDevmodeSize + 1, 0xCC);
    EXPECT_FALSE(Call(nullptr, AsDevmode(out), &size, CDM_DRIVER_DEFAULT));
    EXPECT_EQ(size, static_cast<LONG>(kDevmodeSize));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(out[0], 0xCC);

    EXPECT_TRUE(Call(nullptr, AsDevmode(out), &size, CDM_DRIVER_DEFAULT));
    EXPECT_EQ(Get(out, pub::dmDeviceName), kDriverName);
    EXPECT_EQ(Get(out, pub::dmCopies), 1);
    EXPECT_EQ(Get(ConstBytes(out).subspan(kPublicSize), priv::Signature), kPrivSignature);
    EXPECT_EQ(out[kDevmodeSize], 0xCC);

    EXPECT_FALSE(Call(nullptr, AsDevmode(out), &size, CDM_DRIVER_DEFAULT, u"No Such Printer"));
    EXPECT_EQ(size, static_cast<LONG>(kDevmodeSize));
}
