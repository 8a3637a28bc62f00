// The fax build's entry points, device record and capability records, driven
// as GDI drives them.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "devmode_fixture.h"
#include "gdi_standin.h"
#include "platform/win_errors.h"
#include "platform_testing/temp_machine.h"

using namespace devmode;

namespace {

constexpr ULONG kTableOrder[kDriverTableEntries] = {8,  0,  7,  1,  2,  3,  4,  31, 14, 16, 15, 12, 13, 18, 20, 19,
                                                    70, 71, 68, 74, 17, 37, 23, 32, 33, 35, 34, 57, 58, 75, 24};

} // namespace

TEST(FaxEntry, EnableDriverLevelsSizesAndTable) {
    platform_testing::TempMachine machine;
    DRVENABLEDATA ded{};
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(DrvEnableDriver(0x1FFFF, sizeof ded, &ded));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_DRIVER_LEVEL));
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(DrvEnableDriver(0x20000, 15, &ded));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    ASSERT_TRUE(DrvEnableDriver(0x20000, 16, &ded));
    EXPECT_EQ(ded.iDriverVersion, 0x20000u);
    ASSERT_EQ(ded.c, 31u);
    for (ULONG i = 0; i < ded.c; ++i) {
        EXPECT_EQ(ded.pdrvfn[i].iFunc, kTableOrder[i]) << "entry " << i;
        EXPECT_NE(ded.pdrvfn[i].pfn, nullptr);
    }
    EXPECT_EQ(FromPfn<PFN_DrvEnablePDEV>(ded.pdrvfn[1].pfn), &DrvEnablePDEV);
    EXPECT_EQ(FromPfn<PFN_DrvEscape>(ded.pdrvfn[30].pfn), &DrvEscape);
    DrvDisableDriver();
}

TEST(FaxEntry, QueryDriverInfoBufferCases) {
    struct Case {
        DWORD mode;
        DWORD cbBuf;
        bool buffer;
        BOOL result;
        DWORD error;
    } cases[] = {
        {1, 3, true, FALSE, ERROR_INSUFFICIENT_BUFFER}, {1, 4, true, TRUE, 0xdeadbeef},
        {1, 5, true, TRUE, 0xdeadbeef},                 {1, 4, false, FALSE, ERROR_INSUFFICIENT_BUFFER},
        {2, 4, true, FALSE, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " size " << c.cbBuf);
        BYTE buffer[8] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
        DWORD needed = 0;
        SetLastError(0xdeadbeef);
        EXPECT_EQ(DrvQueryDriverInfo(c.mode, c.buffer ? buffer : nullptr, c.cbBuf, &needed), c.result);
        EXPECT_EQ(GetLastError(), c.error);
        EXPECT_EQ(needed, c.mode == 1 ? 4u : 0u);
        DWORD value;
        std::memcpy(&value, buffer, 4);
        EXPECT_EQ(value, c.result ? 1u : 0xAAAAAAAAu);
        EXPECT_EQ(buffer[4], 0xAA);
    }
}

TEST(FaxEntry, RecordSizeIdentifiersAndSurfaceCheck) {
    platform_testing::TempMachine machine;
    gdistandin::DeviceContext dc;
    ASSERT_TRUE(gdistandin::Enable(dc, testdm::Bytes(testdm::Make())));
    PDEV* pdev = dc.pdev();
    EXPECT_EQ(pdev->size, 22528u);
    EXPECT_EQ(std::memcmp(&pdev->beginId, "DPts", 4), 0);
    EXPECT_EQ(std::memcmp(reinterpret_cast<BYTE*>(pdev) + 19092, "DPne", 4), 0);
    EXPECT_EQ(reinterpret_cast<BYTE*>(FaxBlock(pdev)), reinterpret_cast<BYTE*>(pdev) + 19096);
    EXPECT_EQ(ValidatePDEVFromSurfObj(dc.surface), pdev);
    EXPECT_EQ(pdev->psoLast, dc.surface);

    // A record of the other build: right identifiers, the printer's size.
    pdev->size = 19096;
    SetLastError(0xdeadbeef);
    EXPECT_EQ(ValidatePDEVFromSurfObj(dc.surface), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_TRUE(bValidatePDEV(pdev)); // teardown looks at the identifiers only
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(gdistandin::Entry<PFN_DrvStartDoc>(dc, INDEX_DrvStartDoc)(dc.surface, nullptr, 5));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(pdev->jobId, 0u);
    pdev->size = 22528;

    pdev->beginId = 0x12345678;
    SetLastError(0xdeadbeef);
    EXPECT_EQ(ValidatePDEVFromSurfObj(dc.surface), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(bValidatePDEV(pdev));
    pdev->beginId = kPdevBeginId;

    SURFOBJ orphan{};
    SetLastError(0xdeadbeef);
    EXPECT_EQ(ValidatePDEVFromSurfObj(&orphan), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

    // An aborted job: no record, and no error code.
    platform::engine::SetDeviceAbort(dc.hdev, true);
    SetLastError(0xdeadbeef);
    EXPECT_EQ(ValidatePDEVFromSurfObj(dc.surface), nullptr);
    EXPECT_EQ(GetLastError(), 0xdeadbeefu);
    platform::engine::SetDeviceAbort(dc.hdev, false);
    gdistandin::Disable(dc);
}

TEST(FaxEntry, CapabilitiesAndPageBufferByPaperResolutionOrientation) {
    platform_testing::TempMachine machine;
    struct Case {
        std::int16_t paper, yRes, orient;
        ULONG horzRes, vertRes, logX, logY, aspectX, aspectY, aspectXY;
        LONG physW, physH;
        ULONG horzSize, vertSize;
    } cases[] = {
        {9, 200, 1, 1632, 2338, 200, 200, 200, 200, 282, 1654, 2340, 207, 296},
        {9, 200, 2, 2336, 1654, 200, 200, 200, 200, 282, 2340, 1654, 296, 210},
        {9, 300, 1, 2464, 3507, 300, 300, 300, 300, 424, 2480, 3508, 208, 296},
        {1, 100, 1, 1696, 2200, 200, 200, 200, 200, 282, 1700, 2200, 215, 279},
        {5, 400, 2, 2784, 1700, 200, 200, 200, 200, 282, 2800, 1700, 353, 215},
        {11, 200, 1, 1632, 2338, 200, 200, 200, 200, 282, 1654, 2340, 207, 296},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "paper " << c.paper << " res " << c.yRes << " orient " << c.orient);
        gdistandin::DeviceContext dc;
        ASSERT_TRUE(gdistandin::Enable(dc, testdm::Bytes(testdm::Make(c.paper, c.yRes, c.orient))));
        const GDIINFO& gi = dc.gdiInfo;
        EXPECT_EQ(gi.ulVersion, 0x500u);
        EXPECT_EQ(gi.ulTechnology, 2u);
        EXPECT_EQ(gi.cBitsPixel, 8u);
        EXPECT_EQ(gi.ulHTOutputFormat, 4u);
        EXPECT_EQ(gi.ulHorzRes, c.horzRes);
        EXPECT_EQ(gi.ulVertRes, c.vertRes);
        EXPECT_EQ(gi.ulLogPixelsX, c.logX);
        EXPECT_EQ(gi.ulLogPixelsY, c.logY);
        EXPECT_EQ(gi.ulAspectX, c.aspectX);
        EXPECT_EQ(gi.ulAspectY, c.aspectY);
        EXPECT_EQ(gi.ulAspectXY, c.aspectXY);
        EXPECT_EQ(gi.szlPhysSize.cx, c.physW);
        EXPECT_EQ(gi.szlPhysSize.cy, c.physH);
        EXPECT_EQ(gi.ptlPhysOffset.x, (c.physW - static_cast<LONG>(c.horzRes)) / 2);
        EXPECT_EQ(gi.ptlPhysOffset.y, (c.physH - static_cast<LONG>(c.vertRes)) / 2);
        EXPECT_EQ(gi.ulHorzSize, c.horzSize);
        EXPECT_EQ(gi.ulVertSize, c.vertSize);
        EXPECT_EQ(gi.denStyleStep, static_cast<LONG>(c.logX / 25));
        EXPECT_EQ(dc.pdev()->imageBytes, c.horzRes * c.vertRes);
        EXPECT_EQ(dc.pdev()->pSheet, dc.pdev()->pGDIImage);
        EXPECT_EQ(dc.surface->sizlBitmap.cx, static_cast<LONG>(c.horzRes));
        EXPECT_EQ(platform::engine::SurfaceHooks(dc.surface->hsurf), 0x385FFu);
        EXPECT_EQ(dc.Pixel(0, 0), 255u);
        gdistandin::Disable(dc);
    }
}

TEST(FaxEntry, CapsCopyIsBoundedAndDevInfoHasTheGrayPalette) {
    platform_testing::TempMachine machine;
    struct {
        GDIINFO gi;
        BYTE beyond[80];
    } caps;
    std::memset(&caps, 0xCC, sizeof caps);
    DEVINFO di;
    std::memset(&di, 0xCC, sizeof di);
    std::vector<std::uint8_t> dm = testdm::Bytes(testdm::Make());
    DHPDEV dhpdev = DrvEnablePDEV(reinterpret_cast<DEVMODEW*>(dm.data()), nullptr, 0, nullptr, 400,
                                  reinterpret_cast<ULONG*>(&caps), 8, &di, nullptr, nullptr, nullptr);
    ASSERT_NE(dhpdev, nullptr);
    EXPECT_EQ(caps.gi.ulVersion, 0x500u);
    EXPECT_EQ(caps.beyond[0], 0xCC); // 400 asked for, 320 written
    EXPECT_EQ(di.flGraphicsCaps, 0xF0008410u);
    EXPECT_EQ(reinterpret_cast<BYTE*>(&di)[8], 0xCC); // only 8 bytes of DEVINFO asked for

    PDEV* pdev = reinterpret_cast<PDEV*>(dhpdev);
    std::vector<ULONG> colors;
    ASSERT_TRUE(platform::engine::PaletteEntries(pdev->hPalette, colors));
    ASSERT_EQ(colors.size(), 256u);
    EXPECT_EQ(colors[0] & 0xFFFFFF, 0u);
    EXPECT_EQ(colors[128] & 0xFFFFFF, 0x808080u);
    EXPECT_EQ(pdev->cxDither, 8u);
    DrvDisablePDEV(dhpdev);
}

// Device modes cut at every declared size and with hostile fields: the record
// always comes out sound, and nothing is read past what the caller declared
// (each device mode lies in a block of exactly its declared size).
TEST(FaxEntry, TruncatedAndHostileDevmodesThroughEnablePDEV) {
    platform_testing::TempMachine machine;
    std::vector<std::uint8_t> full = testdm::Bytes(testdm::Make(1, 300, 1));
    Set(Bytes(full).subspan(kPublicSize), priv::Zoom, 0);
    Set(Bytes(full).subspan(kPublicSize), priv::MultipleUp, 4);
    for (std::size_t declared = pub::kHeaderSize; declared <= kDevmodeSize; declared += 97) {
        SCOPED_TRACE(declared);
        std::vector<std::uint8_t> dm(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(declared));
        Set(Bytes(dm), pub::dmSize, static_cast<std::int16_t>(std::min<std::size_t>(declared, kPublicSize)));
        Set(Bytes(dm), pub::dmDriverExtra,
            static_cast<std::int16_t>(declared > kPublicSize ? declared - kPublicSize : 0));
        GDIINFO gi{};
        DEVINFO di{};
        auto* pdev = reinterpret_cast<PDEV*>(DrvEnablePDEV(reinterpret_cast<DEVMODEW*>(dm.data()), nullptr, 0, nullptr,
                                                           sizeof gi, reinterpret_cast<ULONG*>(&gi), sizeof di, &di,
                                                           nullptr, nullptr, nullptr));
        ASSERT_NE(pdev, nullptr);
        EXPECT_EQ(pdev->dd.zoom, 100);
        EXPECT_EQ(pdev->dd.pagesPerSheet, 1);
        EXPECT_GT(gi.ulLogPixelsX, 0u);
        EXPECT_GT(gi.ulHorzSize, 0u);
        EXPECT_TRUE(pdev->dd.devmodeKept) << "kept in the current form";
        DrvDisablePDEV(reinterpret_cast<DHPDEV>(pdev));
    }
    // No device mode at all.
    GDIINFO gi{};
    auto* pdev = reinterpret_cast<PDEV*>(
        DrvEnablePDEV(nullptr, nullptr, 0, nullptr, sizeof gi, reinterpret_cast<ULONG*>(&gi), 0, nullptr, nullptr,
                      nullptr, nullptr));
    ASSERT_NE(pdev, nullptr);
    EXPECT_EQ(pdev->dd.xDpi, 200u);
    EXPECT_EQ(gi.ulHorzRes, 1632u);
    DrvDisablePDEV(reinterpret_cast<DHPDEV>(pdev));
}

TEST(FaxEntry, TeardownOfABrokenRecordTouchesNothing) {
    PDEV* pdev = AllocPDEV();
    pdev->beginId = 0;
    DrvDisableSurface(reinterpret_cast<DHPDEV>(pdev));
    DrvDisablePDEV(reinterpret_cast<DHPDEV>(pdev));
    DrvDisablePDEV(nullptr);
    SetLastError(0xdeadbeef);
    EXPECT_EQ(DrvEnableSurface(reinterpret_cast<DHPDEV>(pdev)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    FreePDEV(pdev);
}
