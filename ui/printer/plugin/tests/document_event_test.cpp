// Document events: the manual duplex guide starts at the start of a
// two-sided document of this driver, once, with the driver name.
#include <gtest/gtest.h>

#include "devmode/devmode_layout.h"
#include "platform/gdi.h"
#include "plugin_fixture.h"

namespace {

using namespace devmode;

struct DocumentEvents : ::testing::Test {
    PrintPropsMachine m;
    void SetUp() override {
        ASSERT_TRUE(m.ok()) << m.installError();
        InstallFlipsheetRecorder();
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

    std::vector<std::string> GuideRuns() { return FlipsheetRuns(m); }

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

TEST_F(DocumentEvents, TheManualTwoSidedBoxStartsTheGuide) {
    // What the box keeps after the commit: public simplex, private Duplex 5.
    std::vector<BYTE> manual = Devmode(1);
    Set(Bytes(manual).subspan(kPublicSize), priv::Duplex, static_cast<std::int16_t>(5));
    EXPECT_EQ(PrintDocument(manual), DOCUMENTEVENT_SUCCESS);
    EXPECT_EQ(GuideRuns().size(), 1u);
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
