// Document events: the manual duplex guide starts at the start of a
// two-sided document of this driver, once, with the driver name.
#include <gtest/gtest.h>

#include <fstream>

#include "devmode/devmode_layout.h"
#include "platform/gdi.h"
#include "platform/handles.h"
#include "platform/processes.h"
#include "platform/sync.h"
#include "platform/text.h"
#include "platform_testing/programs.h"
#include "plugin_fixture.h"

namespace {

using namespace devmode;

struct DocumentEvents : ::testing::Test {
    PrintPropsMachine m;
    void SetUp() override {
        ASSERT_TRUE(m.ok()) << m.installError();
        platform_testing::InstallProgram("flipsheet_recorder", std::u16string(kPluginFolder) + u"Flipsheet.exe");
    }

    // Prints a document as GDI does: a job on a handle opened with the
    // application's device mode, then the start-doc-post event with its id.
    INT PrintDocument(std::vector<BYTE> devmode) {
        HANDLE printer = m.Open(PRINTER_ACCESS_USE, devmode.empty() ? nullptr : AsDevmode(devmode));
        std::u16string document = u"Report";
        DOC_INFO_1W info{document.data(), nullptr, nullptr};
        DWORD job = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&info));
        EXPECT_NE(job, 0u);
        INT result = DocumentEvent(printer, nullptr, DOCUMENTEVENT_STARTDOCPOST, sizeof job, &job, 0, nullptr);
        EndDocPrinter(printer);
        return result;
    }

    // Waits for every guide started so far, then reads what they recorded.
    std::vector<std::string> GuideRuns() {
        HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        PROCESSENTRY32W e{};
        e.dwSize = sizeof e;
        for (BOOL ok = Process32FirstW(snap, &e); ok; ok = Process32NextW(snap, &e)) {
            if (platform::EqualsNoCase(e.szExeFile, u"Flipsheet.exe")) {
                if (HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, e.th32ProcessID)) {
                    WaitForSingleObject(h, INFINITE);
                    CloseHandle(h);
                }
            }
        }
        CloseHandle(snap);
        std::ifstream in(m.machine().host(u"C:\\flipsheet_runs.txt"));
        std::vector<std::string> runs;
        for (std::string line; std::getline(in, line);) {
            runs.push_back(line);
        }
        return runs;
    }

    std::vector<BYTE> Devmode(std::int16_t duplex) {
        std::vector<BYTE> dm = ApplicationDevmode(m.Open());
        Set(dm, pub::dmDuplex, duplex);
        return dm;
    }
};

} // namespace

TEST_F(DocumentEvents, ATwoSidedDocumentStartsTheGuideOnceWithTheDriverName) {
    EXPECT_EQ(PrintDocument(Devmode(2)), DOCUMENTEVENT_SUCCESS);
    std::vector<std::string> runs = GuideRuns();
    ASSERT_EQ(runs.size(), 1u);
    // The program's whole command line: its path, then the driver name unquoted.
    EXPECT_EQ(runs[0], "\"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\Flipsheet.exe\" ZE-RUV Printer");
    EXPECT_EQ(PrintDocument(Devmode(3)), DOCUMENTEVENT_SUCCESS);
    EXPECT_EQ(GuideRuns().size(), 2u);
}

TEST_F(DocumentEvents, PrintingATwoSidedDocumentThroughGdiStartsTheGuide) {
    for (std::int16_t duplex : {2, 1}) {
        std::vector<BYTE> dm = Devmode(duplex);
        HDC dc = CreateDCW(u"WINSPOOL", kDriverName, nullptr, AsDevmode(dm));
        ASSERT_NE(dc, nullptr);
        DOCINFOW doc{};
        doc.cbSize = sizeof doc;
        doc.lpszDocName = u"Report";
        EXPECT_GT(StartDocW(dc, &doc), 0);
        EXPECT_GT(StartPage(dc), 0);
        EXPECT_GT(EndPage(dc), 0);
        EXPECT_GT(EndDoc(dc), 0);
        DeleteDC(dc);
    }
    std::vector<std::string> runs = GuideRuns();
    ASSERT_EQ(runs.size(), 1u) << "the simplex document started nothing";
    EXPECT_EQ(runs[0], "\"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\Flipsheet.exe\" ZE-RUV Printer");
}

TEST_F(DocumentEvents, SimplexOrForeignDevmodesStartNothing) {
    EXPECT_EQ(PrintDocument(Devmode(1)), DOCUMENTEVENT_SUCCESS);
    // A public-only device mode is not this driver's, whatever its duplex.
    std::vector<BYTE> publicOnly = Devmode(2);
    publicOnly.resize(kPublicSize);
    Set(publicOnly, pub::dmDriverExtra, static_cast<std::int16_t>(0));
    EXPECT_EQ(PrintDocument(publicOnly), DOCUMENTEVENT_SUCCESS);
    EXPECT_TRUE(GuideRuns().empty());
}

TEST_F(DocumentEvents, AJobIdShorterThanFourBytesIsNotRead) {
    std::vector<BYTE> twoSided = Devmode(2);
    HANDLE printer = m.Open(PRINTER_ACCESS_USE, AsDevmode(twoSided));
    std::u16string document = u"Report";
    DOC_INFO_1W info{document.data(), nullptr, nullptr};
    DWORD job = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&info));
    ASSERT_NE(job, 0u);
    EXPECT_EQ(m.exports().documentEvent(printer, nullptr, DOCUMENTEVENT_STARTDOCPOST, 3, &job, 0, nullptr),
              DOCUMENTEVENT_SUCCESS);
    EXPECT_EQ(m.exports().documentEvent(printer, nullptr, DOCUMENTEVENT_STARTDOCPOST, 4, nullptr, 0, nullptr),
              DOCUMENTEVENT_SUCCESS);
    EndDocPrinter(printer);
    EXPECT_TRUE(GuideRuns().empty());
}

TEST_F(DocumentEvents, AnswersPerEvent) {
    HANDLE printer = m.Open();
    for (INT event = 0; event <= 15; ++event) {
        bool handled = event == 1 || event == 5 || event == 6 || event == 10 || event == 12 || event == 13;
        EXPECT_EQ(m.exports().documentEvent(printer, nullptr, event, 0, nullptr, 0, nullptr),
                  handled ? DOCUMENTEVENT_SUCCESS : DOCUMENTEVENT_UNSUPPORTED)
            << event;
    }
}
