// The built FaxRender and PrintRender libraries as the machine loads them:
// each as the driver of a queue, opened through GDI, and both in one process
// where neither accepts the other's device record.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/engine.h"
#include "platform/gdi.h"
#include "platform/libraries.h"
#include "platform/paths.h"
#include "platform/spooler.h"
#include "platform/win_errors.h"
#include "platform_testing/spooler_fixture.h"
#include "platform_testing/temp_machine.h"

using namespace platform::engine;

namespace {

const std::u16string kDriverDir = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\";

struct Build {
    const char* file;
    const char16_t* dll;
    const char16_t* queue;
    int horzRes; // printable width of the queue's default A4 page
};
const Build kFax{"FaxRender.so", u"FaxRender.dll", u"ZE-RUV Fax", 1632};
const Build kPrinter{"PrintRender.so", u"PrintRender.dll", u"ZE-RUV Printer", 4736};

void Install(const Build& b) {
    platform_testing::DriverAndQueue request;
    request.driverName = b.queue;
    request.driver = {platform_testing::BuildBinDir() / b.file, b.dll};
    request.data = {platform_testing::BuildBinDir() / b.file, std::u16string(b.dll) + u".dat"};
    request.config = {platform_testing::BuildBinDir() / b.file, std::u16string(b.dll) + u".ui"};
    request.queueName = b.queue;
    ASSERT_EQ(platform_testing::InstallDriverAndQueue(request), static_cast<DWORD>(ERROR_SUCCESS));
}

// A device context of a loaded driver, opened on the engine as GDI opens it.
struct EngineDc {
    DRVENABLEDATA ded{};
    HDEV hdev = nullptr;
    DHPDEV dhpdev = nullptr;
    SURFOBJ* surface = nullptr;

    explicit EngineDc(HMODULE library) {
        auto enable = reinterpret_cast<PFN_DrvEnableDriver>(
            reinterpret_cast<void (*)()>(GetProcAddress(library, "DrvEnableDriver")));
        if (!enable || !enable(0x20000, sizeof ded, &ded)) {
            return;
        }
        hdev = CreateDevice(ded);
        GDIINFO gi{};
        DEVINFO di{};
        dhpdev = Fn<PFN_DrvEnablePDEV>(INDEX_DrvEnablePDEV)(nullptr, nullptr, 0, nullptr, sizeof gi,
                                                             reinterpret_cast<ULONG*>(&gi), sizeof di, &di, hdev,
                                                             nullptr, nullptr);
        SetDevicePdev(hdev, dhpdev);
        Fn<PFN_DrvCompletePDEV>(INDEX_DrvCompletePDEV)(dhpdev, hdev);
        surface = EngLockSurface(Fn<PFN_DrvEnableSurface>(INDEX_DrvEnableSurface)(dhpdev));
    }
    ~EngineDc() {
        if (dhpdev) {
            Fn<PFN_DrvDisableSurface>(INDEX_DrvDisableSurface)(dhpdev);
            Fn<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)(dhpdev);
        }
        if (hdev) {
            Fn<PFN_DrvDisableDriver>(INDEX_DrvDisableDriver)();
            DeleteDevice(hdev);
        }
    }
    template <class F> F Fn(ULONG index) const { return FromPfn<F>(DeviceFunction(hdev, index)); }
};

} // namespace

TEST(RenderLibrary, EachBuildOpensThroughItsQueue) {
    for (const Build& b : {kFax, kPrinter}) {
        SCOPED_TRACE(b.file);
        platform_testing::TempMachine machine;
        Install(b);
        HDC dc = CreateDCW(nullptr, b.queue, nullptr, nullptr);
        ASSERT_NE(dc, nullptr) << GetLastError();
        EXPECT_EQ(GetDeviceCaps(dc, HORZRES), b.horzRes);
        DWORD code = 19;
        EXPECT_EQ(ExtEscape(dc, QUERYESCSUPPORT, 4, reinterpret_cast<LPCSTR>(&code), 0, nullptr), 1);
        code = 103;
        EXPECT_EQ(ExtEscape(dc, QUERYESCSUPPORT, 4, reinterpret_cast<LPCSTR>(&code), 0, nullptr), 0);
        EXPECT_TRUE(DeleteDC(dc));
    }
}

TEST(RenderLibrary, NeitherBuildAcceptsTheOthersRecord) {
    platform_testing::TempMachine machine;
    Install(kFax);
    Install(kPrinter);
    HMODULE fax = LoadLibraryW((kDriverDir + kFax.dll).c_str());
    HMODULE printer = LoadLibraryW((kDriverDir + kPrinter.dll).c_str());
    ASSERT_NE(fax, nullptr);
    ASSERT_NE(printer, nullptr);
    {
        EngineDc faxDc(fax);
        EngineDc printerDc(printer);
        ASSERT_NE(faxDc.surface, nullptr);
        ASSERT_NE(printerDc.surface, nullptr);
        // Each build's own surface passes; the other build's is refused.
        EXPECT_TRUE(faxDc.Fn<PFN_DrvStartDoc>(INDEX_DrvStartDoc)(faxDc.surface, nullptr, 1));
        SetLastError(0xdeadbeef);
        EXPECT_FALSE(printerDc.Fn<PFN_DrvStartDoc>(INDEX_DrvStartDoc)(faxDc.surface, nullptr, 1));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        SetLastError(0xdeadbeef);
        EXPECT_FALSE(faxDc.Fn<PFN_DrvStartDoc>(INDEX_DrvStartDoc)(printerDc.surface, nullptr, 1));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        // The exports are the driver's names only.
        EXPECT_EQ(GetProcAddress(fax, "DrvEnablePDEV"), nullptr);
        EXPECT_EQ(GetProcAddress(printer, "ValidatePDEVFromSurfObj"), nullptr);
        EXPECT_NE(GetProcAddress(printer, "DrvQueryDriverInfo"), nullptr);
        EXPECT_NE(GetProcAddress(fax, "DllEntryPoint"), nullptr);
    }
    FreeLibrary(printer);
    FreeLibrary(fax);
}

// PASSTHROUGH bytes enter the spooled job; a document without pages sends no
// fax stream after them.
TEST(RenderLibrary, PassThroughReachesTheJob) {
    platform_testing::TempMachine machine;
    Install(kFax);
    HDC dc = CreateDCW(nullptr, kFax.queue, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    DOCINFOW doc{sizeof(DOCINFOW), u"pass", nullptr, nullptr, 0};
    const int job = StartDocW(dc, &doc);
    ASSERT_GT(job, 0);
    const char in[] = {3, 0, 'a', 'b', 'c', 'd'};
    EXPECT_EQ(ExtEscape(dc, 19, 6, in, 0, nullptr), 3);
    SetLastError(0xdeadbeef);
    EXPECT_EQ(ExtEscape(dc, 19, 4, in, 0, nullptr), 0); // count 3 behind a 2-byte input
    EXPECT_GT(EndDoc(dc), 0);
    std::ifstream spooled(platform::HostPath(platform::SpoolFilePathOf(static_cast<DWORD>(job))), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(spooled)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, "abc");
    EXPECT_TRUE(DeleteDC(dc));
}
