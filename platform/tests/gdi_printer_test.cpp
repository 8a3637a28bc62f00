// Printer device contexts: the driver calls and document events GDI makes
// for a document, a banded page and a device-mode change between pages, and
// what is left when a driver or document fails.
#include <fstream>
#include <iterator>

#include "gdi_printer_fixture.h"
#include "platform/document_events.h"
#include "platform/gdi.h"

using namespace gdi_printer_test;
using Names = std::vector<std::string>;

namespace {

// The calls from the first one named `from` on, up to (not including) `to`.
Names Between(const Names& all, const std::string& from, const std::string& to) {
    auto a = std::find(all.begin(), all.end(), from);
    auto b = std::find(a, all.end(), to);
    return Names(a, b);
}

HDC OpenRecorder(const DEVMODEW* dm = nullptr) { return CreateDCW(u"WINSPOOL", u"Recorder", nullptr, dm); }

DEVMODEW Devmode(SHORT orientation) {
    DEVMODEW dm{};
    dm.dmSpecVersion = 0x401;
    dm.dmSize = sizeof dm;
    dm.dmFields = DM_ORIENTATION;
    dm.dmOrientation = orientation;
    return dm;
}

std::string SpoolFile(int job) {
    std::ifstream in(platform::HostPath(platform::SpoolFilePathOf(static_cast<DWORD>(job))), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(GdiPrinter, TwoPageDocumentCallsTheDriverAndTheInterfaceLibraryInWindowsOrder) {
    PrinterMachine m;
    HDC dc = OpenRecorder();
    ASSERT_NE(dc, nullptr) << GetLastError();
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 64);
    DOCINFOW doc{sizeof doc, u"Two pages", nullptr, nullptr, 0};
    int job = StartDocW(dc, &doc);
    ASSERT_GT(job, 0);
    ASSERT_GT(StartPage(dc), 0);
    EXPECT_TRUE(PatBlt(dc, 0, 0, 8, 8, BLACKNESS));
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(StartPage(dc), 0);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    EXPECT_TRUE(DeleteDC(dc));

    Names expected{"DrvDocumentEvent(14)",
                   "DrvDocumentEvent(1)",
                   "DrvEnableDriver",
                   "DrvEnablePDEV",
                   "DrvCompletePDEV",
                   "DrvEnableSurface",
                   "DrvDocumentEvent(2)",
                   "DrvDocumentEvent(5)",
                   "DrvStartDoc",
                   "DrvDocumentEvent(13)",
                   "DrvDocumentEvent(6)",
                   "DrvStartPage",
                   "DrvBitBlt",
                   "DrvDocumentEvent(7)",
                   "DrvSendPage",
                   "DrvDocumentEvent(6)",
                   "DrvStartPage",
                   "DrvDocumentEvent(7)",
                   "DrvSendPage",
                   "DrvDocumentEvent(8)",
                   "DrvEndDoc",
                   "DrvDocumentEvent(12)",
                   "DrvDocumentEvent(10)",
                   "DrvDisableSurface",
                   "DrvDisablePDEV",
                   "DrvDisableDriver"};
    EXPECT_EQ(m.Names(), expected);
    // The driver learns the job id, and so does the interface library after the start.
    auto calls = m.Calls();
    // Before the DC exists the library gets no DC.
    EXPECT_EQ(calls[0], "DrvDocumentEvent(14, no dc)");
    EXPECT_EQ(calls[1], "DrvDocumentEvent(1, no dc)");
    EXPECT_EQ(calls[6], "DrvDocumentEvent(2)");
    EXPECT_NE(std::find(calls.begin(), calls.end(), "DrvStartDoc(job=" + std::to_string(job) + ")"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "DrvDocumentEvent(13, job=" + std::to_string(job) + ")"),
              calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "DrvEndDoc(fl=0x0)"), calls.end());
    // What the driver wrote landed in the job: two pages, the first with its black corner.
    std::string spool = SpoolFile(job);
    std::string head = "P5\n64 64\n255\n";
    ASSERT_EQ(spool.size(), 2 * (head.size() + 64 * 64));
    EXPECT_EQ(spool.substr(0, head.size()), head);
    EXPECT_EQ(spool[head.size()], '\0');
    EXPECT_EQ(spool[head.size() + 64 * 64 + head.size()], '\xff');
    EXPECT_EQ(m.JobCount(), 1u);
}

TEST(GdiPrinter, BandedPageIsDrawnOncePerBandAtEndPage) {
    platform_testing::RecordingDriverConfig config;
    config.banded = true;
    PrinterMachine m(config);
    HDC dc = OpenRecorder();
    ASSERT_NE(dc, nullptr) << GetLastError();
    DOCINFOW doc{sizeof doc, u"Banded", nullptr, nullptr, 0};
    ASSERT_GT(StartDocW(dc, &doc), 0);
    ASSERT_GT(StartPage(dc), 0);
    HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_BRUSH));
    EXPECT_TRUE(Rectangle(dc, 8, 40, 24, 56));
    SelectObject(dc, old);
    // Deleting the brush of a kept call must not matter to the bands.
    HBRUSH gray = CreateSolidBrush(RGB(128, 128, 128));
    RECT r{0, 0, 4, 4};
    EXPECT_EQ(FillRect(dc, &r, gray), 1);
    DeleteObject(gray);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);

    Names page = Between(m.Names(), "DrvDocumentEvent(6)", "DrvDocumentEvent(8)");
    Names band{"DrvQueryPerBandInfo", "DrvFillPath", "DrvStrokePath", "DrvBitBlt"};
    Names expected{"DrvDocumentEvent(6)", "DrvDocumentEvent(7)", "DrvStartBanding"};
    expected.insert(expected.end(), band.begin(), band.end());
    expected.push_back("DrvNextBand");
    expected.insert(expected.end(), band.begin(), band.end());
    expected.push_back("DrvNextBand");
    EXPECT_EQ(page, expected);
    // The second band starts half a page down: the page moves up for it.
    Names fills;
    for (const auto& c : m.Calls())
        if (c.rfind("DrvFillPath", 0) == 0) fills.push_back(c.substr(0, c.find(", mix")));
    EXPECT_EQ(fills, (Names{"DrvFillPath(bounds=(8,40,23,55)", "DrvFillPath(bounds=(8,8,23,23)"}));
}

TEST(GdiPrinter, ResetDcBetweenPagesHandsTheJobToANewDevice) {
    PrinterMachine m;
    DEVMODEW portrait = Devmode(1), landscape = Devmode(2);
    HDC dc = OpenRecorder(&portrait);
    ASSERT_NE(dc, nullptr);
    DOCINFOW doc{sizeof doc, u"Reset", nullptr, nullptr, 0};
    ASSERT_GT(StartDocW(dc, &doc), 0);
    ASSERT_GT(StartPage(dc), 0);
    // Not inside a page.
    EXPECT_EQ(ResetDCW(dc, &landscape), nullptr);
    ASSERT_GT(EndPage(dc), 0);
    EXPECT_EQ(ResetDCW(dc, &landscape), dc);
    ASSERT_GT(StartPage(dc), 0);
    EXPECT_TRUE(PatBlt(dc, 0, 0, 8, 8, BLACKNESS));
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);

    Names reset = Between(m.Names(), "DrvSendPage", "DrvDocumentEvent(8)");
    EXPECT_EQ(reset, (Names{"DrvSendPage", "DrvDocumentEvent(3)", "DrvEnablePDEV", "DrvCompletePDEV",
                            "DrvEnableSurface", "DrvResetPDEV", "DrvDisableSurface", "DrvDisablePDEV",
                            "DrvDocumentEvent(4)", "DrvDocumentEvent(6)", "DrvStartPage", "DrvBitBlt",
                            "DrvDocumentEvent(7)", "DrvSendPage"}));
}

TEST(GdiPrinter, EscapesReachTheDriverAfterTheEscapeEvent) {
    PrinterMachine m;
    HDC dc = OpenRecorder();
    ASSERT_NE(dc, nullptr);
    char in[4] = {1, 2, 3, 4};
    EXPECT_EQ(ExtEscape(dc, 4100, sizeof in, in, 0, nullptr), 0);
    EXPECT_EQ(ExtEscape(dc, 4100, -1, in, 0, nullptr), -1);
    DeleteDC(dc);
    Names names = m.Names();
    auto at = std::find(names.begin(), names.end(), "DrvEscape");
    ASSERT_NE(at, names.end());
    EXPECT_EQ(*(at - 1), "DrvDocumentEvent(11)");
    auto calls = m.Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "DrvEscape(4100, in=4, out=0)"), calls.end());
    EXPECT_EQ(std::count(names.begin(), names.end(), "DrvEscape"), 1);
}

// ---- What failures leave behind ----------------------------------------------------

TEST(GdiPrinterBadInput, DeviceContextsThatCannotBeMade) {
    {
        platform_testing::TempMachine machine;
        SetLastError(0);
        EXPECT_EQ(CreateDCW(u"WINSPOOL", u"No Such Queue", nullptr, nullptr), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
    }
    {
        // A library without DrvEnableDriver.
        PrinterMachine m({}, false, 0, "libdllmain_library.so");
        SetLastError(0);
        EXPECT_EQ(OpenRecorder(), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    }
    {
        PrinterMachine m({}, true);
        EXPECT_EQ(OpenRecorder(), nullptr);
        Names names = m.Names();
        EXPECT_EQ(std::count(names.begin(), names.end(), "DrvEnableSurface"), 0);
        EXPECT_EQ(std::count(names.begin(), names.end(), "DrvDisableDriver"), 1);
        EXPECT_EQ(m.JobCount(), 0u);
    }
    {
        PrinterMachine m({}, false, DOCUMENTEVENT_CREATEDCPRE);
        EXPECT_EQ(OpenRecorder(), nullptr);
        Names names = m.Names();
        EXPECT_EQ(std::count(names.begin(), names.end(), "DrvEnableDriver"), 0);
    }
}

TEST(GdiPrinterBadInput, DocumentsThatDoNotFinishLeaveNoJob) {
    struct Case {
        const char* name;
        int failEvent;
        void (*run)(HDC);
    };
    const Case cases[] = {
        {"AbortDoc", 0,
         [](HDC dc) {
             ASSERT_GT(StartPage(dc), 0);
             EXPECT_EQ(AbortDoc(dc), 1);
         }},
        {"DeleteDC with an open document", 0, [](HDC dc) { ASSERT_GT(StartPage(dc), 0); }},
        {"start-doc-post refused", DOCUMENTEVENT_STARTDOCPOST, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrinterMachine m({}, false, c.failEvent);
        HDC dc = OpenRecorder();
        ASSERT_NE(dc, nullptr);
        DOCINFOW doc{sizeof doc, u"Doomed", nullptr, nullptr, 0};
        int job = StartDocW(dc, &doc);
        if (c.run) {
            ASSERT_GT(job, 0);
            c.run(dc);
        } else {
            EXPECT_EQ(job, SP_ERROR);
        }
        DeleteDC(dc);
        EXPECT_EQ(m.JobCount(), 0u);
        Names names = m.Names();
        if (c.run) {
            EXPECT_EQ(std::count(names.begin(), names.end(), "DrvEndDoc"), 1);
        }
    }
}

// A job deleted in its queue while its document is open (by the user, or
// by its own driver, as the fax driver does when the address book was
// cancelled): the next page call fails with ERROR_PRINT_CANCELLED and GDI
// ends the document itself, so the application's EndDoc finds none; the
// driver and the interface library hear of the end once.
TEST(GdiPrinterBadInput, AJobDeletedInItsQueueEndsItsDocument) {
    for (const bool duringAPage : {true, false}) {
        SCOPED_TRACE(duringAPage ? "deleted during a page" : "deleted between pages");
        PrinterMachine m;
        HDC dc = OpenRecorder();
        ASSERT_NE(dc, nullptr);
        DOCINFOW doc{sizeof doc, u"Deleted", nullptr, nullptr, 0};
        const int job = StartDocW(dc, &doc);
        ASSERT_GT(job, 0);
        HANDLE queue = nullptr;
        ASSERT_TRUE(OpenPrinterW(u"Recorder", &queue, nullptr));
        if (duringAPage) ASSERT_GT(StartPage(dc), 0);
        ASSERT_TRUE(SetJobW(queue, static_cast<DWORD>(job), 0, nullptr, JOB_CONTROL_DELETE));
        ClosePrinter(queue);
        SetLastError(0);
        EXPECT_EQ(duringAPage ? EndPage(dc) : StartPage(dc), SP_ERROR);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
        EXPECT_EQ(EndDoc(dc), SP_ERROR) << "no document left to end";
        DeleteDC(dc);
        EXPECT_EQ(m.JobCount(), 0u);
        const Names names = m.Names();
        EXPECT_EQ(std::count(names.begin(), names.end(), "DrvEndDoc"), 1);
        EXPECT_EQ(std::count(names.begin(), names.end(), "DrvDocumentEvent(9)"), 1) << "DOCUMENTEVENT_ABORTDOC";
    }
}

TEST(GdiPrinterBadInput, DocumentCallsOutOfOrderFail) {
    PrinterMachine m;
    HDC dc = OpenRecorder();
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(StartPage(dc), SP_ERROR);
    EXPECT_EQ(EndPage(dc), SP_ERROR);
    EXPECT_EQ(EndDoc(dc), SP_ERROR);
    EXPECT_EQ(StartDocW(dc, nullptr), SP_ERROR);
    HDC memory = CreateCompatibleDC(nullptr);
    SetLastError(0);
    EXPECT_EQ(StartPage(memory), SP_ERROR);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    DeleteDC(memory);
    DeleteDC(dc);
    EXPECT_EQ(m.JobCount(), 0u);
}
