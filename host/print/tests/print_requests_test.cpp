// What an application asks of the printer queue the package installs from
// the main job's medium is what prints: copies, a paper size of its own and
// values the driver does not list, asked through DocumentPropertiesW (the
// plug-in's merge, DM_IN_BUFFER | DM_OUT_BUFFER) and handed straight to
// CreateDCW, and through the print command's options. Each job is read back
// by the job stream reader jobwalk is made of.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "installer_medium.h"
#include "platform/bytes.h"
#include "platform/gdi.h"
#include "platform/paths.h"
#include "platform/printer_interface.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "platform_testing/programs.h"
#include "platform_testing/temp_machine.h"
#include "print_command.h"
#include "queue_jobs.h"
#include "printer/job_stream_format.h"
#include "printer/stream_walker.h"

namespace {

constexpr DWORD kSizeFields = DM_PAPERWIDTH | DM_PAPERLENGTH;
constexpr WORD kCustomPaperCode = 0;
// The media of the Paper page's list.
constexpr DWORD kListedMedia[] = {1, 289, 259, 286, 261, 2, 263};

// Pixels at 600 dpi of tenths of a millimetre, as the driver sizes a page.
DWORD Pixels(int tenths) { return static_cast<DWORD>(tenths / 10.0 / 25.4 * 600); }

struct Job {
    DWORD id = 0;
    std::optional<StreamPage> page; // the first
    std::string error;
    // The application's page, as GDI gives it (PHYSICALWIDTH, PHYSICALHEIGHT).
    int pageWidth = 0, pageHeight = 0;
    DWORD Item(WORD item) const { return page ? page->Item(item).value_or(~0u) : ~0u; }
};

Job ReadJob(DWORD id) {
    Job job;
    job.id = id;
    std::ifstream in(platform::HostPath(platform::SpoolFilePathOf(id)), std::ios::binary);
    const std::vector<BYTE> bytes{std::istreambuf_iterator<char>(in), {}};
    const std::optional<WalkedStream> walked = WalkJobStream(bytes, job.error);
    if (walked && !walked->pages.empty()) {
        job.page = walked->pages.front();
    } else if (job.error.empty()) {
        job.error = "a job without pages";
    }
    return job;
}

class InstalledQueue : public testing::Test {
protected:
    static void SetUpTestSuite() {
        machine_ = std::make_unique<platform_testing::TempMachine>();
        installed_ = zeruv_run::InstallPackage(platform_testing::BuildBinDir(), u"English", u"127.0.0.1", queues_,
                                               installError_);
    }
    static void TearDownTestSuite() { machine_.reset(); }
    void SetUp() override {
        ASSERT_TRUE(installed_) << installError_;
        ASSERT_TRUE(OpenPrinterW(queues_.printer.data(), &printer_, nullptr));
    }
    void TearDown() override { ClosePrinter(printer_); }

    static const std::u16string& Queue() { return queues_.printer; }
    static const std::u16string& FaxQueue() { return queues_.fax; }

    // An application's own public part naming the fields it sets.
    static std::vector<BYTE> AppDevmode(DWORD fields) {
        std::vector<BYTE> dm(sizeof(DEVMODEW), 0);
        auto* d = reinterpret_cast<DEVMODEW*>(dm.data());
        Queue().substr(0, 31).copy(d->dmDeviceName, 31);
        d->dmSpecVersion = 0x401;
        d->dmSize = sizeof(DEVMODEW);
        d->dmFields = fields;
        d->dmOrientation = DMORIENT_PORTRAIT;
        d->dmCopies = 1;
        return dm;
    }
    static DEVMODEW& Of(std::vector<BYTE>& dm) { return *reinterpret_cast<DEVMODEW*>(dm.data()); }

    // The plug-in's merge of `in`, as DocumentPropertiesW hands it back.
    std::vector<BYTE> Merged(std::vector<BYTE> in) {
        std::u16string name = Queue();
        const LONG size = DocumentPropertiesW(nullptr, printer_, name.data(), nullptr, nullptr, 0);
        EXPECT_GE(size, static_cast<LONG>(sizeof(DEVMODEW)));
        std::vector<BYTE> out(static_cast<std::size_t>(std::max<LONG>(size, sizeof(DEVMODEW))), 0);
        EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, name.data(), &Of(out), &Of(in), DM_IN_BUFFER | DM_OUT_BUFFER),
                  IDOK);
        return out;
    }

    // One page with a black square printed with `dm` straight to CreateDCW.
    static Job Printed(std::vector<BYTE> dm) {
        HDC dc = CreateDCW(u"WINSPOOL", Queue().c_str(), nullptr, &Of(dm));
        if (dc == nullptr) {
            return {0, std::nullopt, "CreateDCW failed"};
        }
        DOCINFOW doc{sizeof(DOCINFOW), u"Requests", nullptr, nullptr, 0};
        const int id = StartDocW(dc, &doc);
        SelectObject(dc, GetStockObject(BLACK_BRUSH));
        const bool ok = id > 0 && StartPage(dc) > 0 && Rectangle(dc, 100, 100, 600, 600) && EndPage(dc) > 0 &&
                        EndDoc(dc) > 0;
        const int pageWidth = GetDeviceCaps(dc, PHYSICALWIDTH), pageHeight = GetDeviceCaps(dc, PHYSICALHEIGHT);
        DeleteDC(dc);
        if (!ok) {
            return {0, std::nullopt, "the page did not print"};
        }
        Job job = ReadJob(static_cast<DWORD>(id));
        job.pageWidth = pageWidth;
        job.pageHeight = pageHeight;
        return job;
    }

    // The page printed on each road: the application's own record straight
    // to CreateDCW, and the record the merge handed back.
    struct Road {
        const char* name;
        Job job;
    };
    static std::vector<Road> BothRoads(const std::vector<BYTE>& own, const std::vector<BYTE>& merged) {
        return {{"straight to CreateDCW", Printed(own)}, {"merged", Printed(merged)}};
    }

    // What DeviceCapabilitiesW lists: WORDs (DC_PAPERS, DC_BINS) or the x
    // of each resolution pair (DC_ENUMRESOLUTIONS).
    static std::vector<LONG> Listed(WORD capability) {
        const int count = DeviceCapabilitiesW(Queue().c_str(), nullptr, capability, nullptr, nullptr);
        EXPECT_GT(count, 0) << capability;
        const bool pairs = capability == DC_ENUMRESOLUTIONS;
        std::vector<BYTE> out(static_cast<std::size_t>(std::max(count, 0)) * (pairs ? 8 : 2));
        DeviceCapabilitiesW(Queue().c_str(), nullptr, capability, reinterpret_cast<LPWSTR>(out.data()), nullptr);
        std::vector<LONG> values;
        for (std::size_t i = 0; i < out.size(); i += pairs ? 8 : 2) {
            values.push_back(pairs ? static_cast<LONG>(platform::GetU32LE(out, i)) : platform::GetU16LE(out, i));
        }
        return values;
    }

    static DWORD JobCount(const std::u16string& of = Queue()) {
        DWORD count = 0;
        zeruv_run::ForEachQueuedJob(PRINTER_ACCESS_USE, [&](const PRINTER_INFO_2W& queue, HANDLE, const JOB_INFO_2W&) {
            count += of == queue.pPrinterName ? 1 : 0;
        });
        return count;
    }

    struct Run {
        int code;
        std::string out, err;
        DWORD job = 0;
    };
    static Run PrintCommand(std::vector<std::string> options, const std::u16string& queue = Queue()) {
        options.insert(options.begin(), {"-p", platform::ToUtf8(queue), "--test-page"});
        std::ostringstream out, err;
        Run run{};
        run.code = zeruv_print::RunPrintCommand(options, out, err, &run.job);
        run.out = out.str();
        run.err = err.str();
        return run;
    }

    HANDLE printer_ = nullptr;

private:
    static std::unique_ptr<platform_testing::TempMachine> machine_;
    static zeruv_run::InstalledQueues queues_;
    static bool installed_;
    static std::string installError_;
};

std::unique_ptr<platform_testing::TempMachine> InstalledQueue::machine_;
zeruv_run::InstalledQueues InstalledQueue::queues_;
bool InstalledQueue::installed_ = false;
std::string InstalledQueue::installError_;

// DC_COPIES answers 999, and 999 is the most any road prints: the merge
// hands back and the driver prints a count inside 1..999, the nearest to
// what was asked.
TEST_F(InstalledQueue, CopiesPrintWithinWhatTheQueueLists) {
    ASSERT_EQ(DeviceCapabilitiesW(Queue().c_str(), nullptr, DC_COPIES, nullptr, nullptr), 999);
    const std::pair<SHORT, DWORD> cases[] = {{-5, 1}, {0, 1}, {3, 3}, {999, 999}, {1000, 999}, {10000, 999}};
    for (auto [asked, printed] : cases) {
        SCOPED_TRACE(testing::Message() << asked << " copies");
        std::vector<BYTE> own = AppDevmode(DM_ORIENTATION | DM_COPIES);
        Of(own).dmCopies = asked;
        std::vector<BYTE> merged = Merged(own);
        EXPECT_EQ(static_cast<DWORD>(Of(merged).dmCopies), printed) << "handed back";
        for (const Road& road : BothRoads(own, merged)) {
            ASSERT_TRUE(road.job.page) << road.name << ": " << road.job.error;
            EXPECT_EQ(road.job.Item(kItemCopies), printed) << road.name;
        }
    }
}

// An application's own size (paper 0 or 256 with a width and length, or a
// listed paper whose width or length, named in dmFields, override their
// side of it) comes back as DMPAPER_USER at that size, the nearest the
// driver prints when it lies outside 75 x 148 to 216 x 356 mm, and prints at
// it on both roads; a size of a listed paper is that paper. A size wider
// than long is that paper turned: it comes back upright and landscape, and
// on both roads the application draws on a page of the size it asked (within
// the limits once turned) while the paper is fed upright.
TEST_F(InstalledQueue, AnApplicationsOwnSizeComesBackAndPrintsAtTheSizeAsked) {
    constexpr SHORT kUp = DMORIENT_PORTRAIT, kTurned = DMORIENT_LANDSCAPE;
    struct Case {
        const char* what;
        SHORT orientation, paper, width, length;
        DWORD fields;
        SHORT outPaper, outWidth, outLength, outOrientation;
    } cases[] = {
        {"paper 0", kUp, 0, 1000, 1500, kSizeFields, 256, 1000, 1500, kUp},
        {"DMPAPER_USER", kUp, 256, 1000, 1500, kSizeFields, 256, 1000, 1500, kUp},
        {"DMPAPER_USER, the size not named", kUp, 256, 1000, 1500, 0, 256, 1000, 1500, kUp},
        {"A4 overridden", kUp, 9, 1000, 1500, kSizeFields, 256, 1000, 1500, kUp},
        {"too small and too long", kUp, 256, 500, 4000, kSizeFields, 256, 750, 3560, kUp},
        {"A4 with Legal's size", kUp, 9, 2159, 3556, kSizeFields, 5, 2159, 3556, kUp},
        {"150 x 100 mm", kUp, 256, 1500, 1000, kSizeFields, 256, 1000, 1500, kTurned},
        {"6 x 4 in", kUp, 256, 1524, 1016, kSizeFields, 256, 1016, 1524, kTurned},
        {"150 x 100 mm, landscape", kTurned, 256, 1500, 1000, kSizeFields, 256, 1000, 1500, kTurned},
        {"100 x 150 mm, landscape", kTurned, 256, 1000, 1500, kSizeFields, 256, 1000, 1500, kTurned},
        {"A4's size wider than long", kUp, 0, 2970, 2100, kSizeFields, 9, 2100, 2970, kTurned},
        {"Letter's size turned", kUp, 1, 2794, 2159, kSizeFields, 1, 2159, 2794, kTurned},
        {"beyond the limits once turned", kUp, 256, 4000, 500, kSizeFields, 256, 750, 3560, kTurned},
        {"A4, its length alone", kUp, 9, 0, 3556, DM_PAPERLENGTH, 256, 2100, 3556, kUp},
        {"A4, its width alone", kUp, 9, 1480, 0, DM_PAPERWIDTH, 256, 1480, 2970, kUp},
        {"Letter, its length alone beyond the limit", kUp, 1, 0, 4000, DM_PAPERLENGTH, 256, 2159, 3560, kUp},
        {"A5, its width alone making A4 turned", kUp, 11, 2970, 0, DM_PAPERWIDTH, 9, 2100, 2970, kTurned},
    };
    // Pixels at 600 dpi of a side, within the rounding of a table paper.
    auto near = [](int pixels, int tenths) { return std::abs(pixels * 254 / 600 - tenths) <= 2; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BYTE> own = AppDevmode(DM_ORIENTATION | DM_PAPERSIZE | c.fields);
        Of(own).dmOrientation = c.orientation;
        Of(own).dmPaperSize = c.paper;
        Of(own).dmPaperWidth = c.width;
        Of(own).dmPaperLength = c.length;

        std::vector<BYTE> merged = Merged(own);
        EXPECT_EQ(Of(merged).dmPaperSize, c.outPaper);
        EXPECT_EQ(Of(merged).dmPaperWidth, c.outWidth);
        EXPECT_EQ(Of(merged).dmPaperLength, c.outLength);
        EXPECT_EQ(Of(merged).dmOrientation, c.outOrientation);
        // The width and length are named for an own size alone.
        EXPECT_EQ(Of(merged).dmFields & kSizeFields, c.outPaper == DMPAPER_USER ? kSizeFields : 0u);

        const bool turned = c.outOrientation == kTurned;
        const int across = turned ? c.outLength : c.outWidth, down = turned ? c.outWidth : c.outLength;
        const DWORD code = c.outPaper == DMPAPER_USER ? kCustomPaperCode : static_cast<DWORD>(c.outPaper);
        for (const Road& road : BothRoads(own, merged)) {
            ASSERT_TRUE(road.job.page) << road.name << ": " << road.job.error;
            EXPECT_TRUE(near(road.job.pageWidth, across)) << road.name << ": " << road.job.pageWidth;
            EXPECT_TRUE(near(road.job.pageHeight, down)) << road.name << ": " << road.job.pageHeight;
            EXPECT_EQ(road.job.Item(kItemPaperCode), code) << road.name;
            if (code == kCustomPaperCode) {
                // A listed paper goes by its code; a custom one by its size, upright.
                EXPECT_EQ(road.job.Item(kItemPaperWidth), Pixels(c.outWidth)) << road.name;
                EXPECT_EQ(road.job.Item(kItemPaperHeight), Pixels(c.outLength)) << road.name;
            }
        }
    }
}

// DC_MINEXTENT and DC_MAXEXTENT answer the page in the device mode's
// orientation, and an own size asked at exactly those extents prints a page
// of that size on both roads.
TEST_F(InstalledQueue, TheExtentsDeviceCapabilitiesAnswerPrintAtThatSize) {
    for (const SHORT orientation : {DMORIENT_PORTRAIT, DMORIENT_LANDSCAPE}) {
        std::vector<BYTE> asking = AppDevmode(DM_ORIENTATION);
        Of(asking).dmOrientation = orientation;
        const bool landscape = orientation == DMORIENT_LANDSCAPE;
        const std::pair<WORD, std::pair<int, int>> extents[] = {
            {DC_MINEXTENT, landscape ? std::pair(1480, 750) : std::pair(750, 1480)},
            {DC_MAXEXTENT, landscape ? std::pair(3560, 2160) : std::pair(2160, 3560)},
        };
        for (const auto& [capability, expected] : extents) {
            SCOPED_TRACE(testing::Message() << "orientation " << orientation << ", capability " << capability);
            const DWORD answer = static_cast<DWORD>(
                DeviceCapabilitiesW(Queue().c_str(), nullptr, capability, nullptr, &Of(asking)));
            const int width = static_cast<SHORT>(answer & 0xFFFF), length = static_cast<SHORT>(answer >> 16);
            EXPECT_EQ(std::pair(width, length), expected);

            std::vector<BYTE> own = AppDevmode(DM_ORIENTATION | DM_PAPERSIZE | kSizeFields);
            Of(own).dmOrientation = orientation;
            Of(own).dmPaperSize = DMPAPER_USER;
            Of(own).dmPaperWidth = static_cast<SHORT>(width);
            Of(own).dmPaperLength = static_cast<SHORT>(length);
            for (const Road& road : BothRoads(own, Merged(own))) {
                ASSERT_TRUE(road.job.page) << road.name << ": " << road.job.error;
                EXPECT_EQ(road.job.pageWidth, static_cast<int>(Pixels(width))) << road.name;
                EXPECT_EQ(road.job.pageHeight, static_cast<int>(Pixels(length))) << road.name;
            }
        }
    }
}

// The device mode handed back names its width and length for an own size
// alone: an application that then changes only dmPaperSize, as many do,
// prints the paper it names, not the size it was handed.
TEST_F(InstalledQueue, AHandedBackDeviceModeWithOnlyItsPaperChangedPrintsThatPaper) {
    std::vector<BYTE> handedBack = Merged(AppDevmode(DM_ORIENTATION | DM_PAPERSIZE));
    EXPECT_EQ(Of(handedBack).dmFields & kSizeFields, 0u);
    Of(handedBack).dmPaperSize = DMPAPER_A5;
    const Job job = Printed(handedBack);
    ASSERT_TRUE(job.page) << job.error;
    EXPECT_EQ(job.Item(kItemPaperCode), static_cast<DWORD>(DMPAPER_A5));
}

// Values no list of the driver holds come back as what DC_PAPERS,
// DC_ENUMRESOLUTIONS, DC_BINS and the media list offer, the driver's
// defaults where nothing is near, and print as they read on both roads.
TEST_F(InstalledQueue, ValuesTheDriverDoesNotListComeBackListed) {
    const std::vector<LONG> papers = Listed(DC_PAPERS), resolutions = Listed(DC_ENUMRESOLUTIONS),
                            bins = Listed(DC_BINS);
    EXPECT_EQ(resolutions, (std::vector<LONG>{600, 1200}));
    EXPECT_EQ(bins, (std::vector<LONG>{7, 4, 1}));
    struct Case {
        const char* what;
        DWORD field;
        LONG asked;
        LONG handedBack;
        WORD item; // of the printed page, and its value
        DWORD printed;
    } cases[] = {
        {"paper 9999", DM_PAPERSIZE, 9999, DMPAPER_LETTER, kItemPaperCode, DMPAPER_LETTER},
        {"paper -1", DM_PAPERSIZE, -1, DMPAPER_LETTER, kItemPaperCode, DMPAPER_LETTER},
        {"custom paper 300, none stored", DM_PAPERSIZE, 300, DMPAPER_LETTER, kItemPaperCode, DMPAPER_LETTER},
        {"quality -9", DM_PRINTQUALITY, -9, 600, kItemBitsPerPixel, 1},
        {"quality 32000", DM_PRINTQUALITY, 32000, 1200, kItemBitsPerPixel, 2},
        {"quality high", DM_PRINTQUALITY, -4, 1200, kItemBitsPerPixel, 2},
        {"source 999", DM_DEFAULTSOURCE, 999, 7, kItemSource, 0},
        {"media 0xFFFF", DM_MEDIATYPE, 0xFFFF, 1, kItemMediaType, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BYTE> own = AppDevmode(DM_ORIENTATION | c.field);
        DEVMODEW& d = Of(own);
        switch (c.field) {
        case DM_PAPERSIZE: d.dmPaperSize = static_cast<SHORT>(c.asked); break;
        case DM_PRINTQUALITY: d.dmPrintQuality = static_cast<SHORT>(c.asked); break;
        case DM_DEFAULTSOURCE: d.dmDefaultSource = static_cast<SHORT>(c.asked); break;
        default: d.dmMediaType = static_cast<DWORD>(c.asked); break;
        }
        std::vector<BYTE> merged = Merged(own);
        const DEVMODEW& m = Of(merged);
        EXPECT_EQ(std::count(papers.begin(), papers.end(), m.dmPaperSize), 1) << m.dmPaperSize;
        EXPECT_EQ(std::count(resolutions.begin(), resolutions.end(), m.dmPrintQuality), 1) << m.dmPrintQuality;
        EXPECT_EQ(std::count(bins.begin(), bins.end(), m.dmDefaultSource), 1) << m.dmDefaultSource;
        EXPECT_EQ(std::count(std::begin(kListedMedia), std::end(kListedMedia), m.dmMediaType), 1) << m.dmMediaType;
        const LONG handedBack = c.field == DM_PAPERSIZE      ? m.dmPaperSize
                                : c.field == DM_PRINTQUALITY ? m.dmPrintQuality
                                : c.field == DM_DEFAULTSOURCE
                                    ? m.dmDefaultSource
                                    : static_cast<LONG>(m.dmMediaType);
        EXPECT_EQ(handedBack, c.handedBack);

        for (const Road& road : BothRoads(own, merged)) {
            ASSERT_TRUE(road.job.page) << road.name << ": " << road.job.error;
            EXPECT_EQ(road.job.Item(c.item), c.printed) << road.name;
        }
    }
}

// The print command holds --copies and --paper against what the queue
// lists: beyond it, a refusal naming what the user typed and the queue's
// limits, without the usage, and nothing spooled; within it, the job
// carries what was asked, a paper the queue's device mode did not name
// included.
TEST_F(InstalledQueue, ThePrintCommandRefusesWhatTheQueueDoesNotList) {
    ASSERT_FALSE(FaxQueue().empty());
    const std::string queue = "(queue '" + platform::ToUtf8(Queue()) + "' ";
    const std::string fax = "(queue '" + platform::ToUtf8(FaxQueue()) + "' ";
    const std::tuple<std::u16string, std::vector<std::string>, std::string> refusals[] = {
        {Queue(), {"--copies", "1000"}, "bad value for --copies: 1000 " + queue + "prints 1 to 999 copies)"},
        {Queue(), {"--copies", "10000"}, "bad value for --copies: 10000 " + queue + "prints 1 to 999 copies)"},
        {Queue(), {"--copies", "0"}, "bad value for --copies: 0 " + queue + "prints 1 to 999 copies)"},
        {Queue(), {"--copies", "-5"}, "bad value for --copies: -5 " + queue + "prints 1 to 999 copies)"},
        {Queue(), {"--copies", "99999999999999999999"},
         "bad value for --copies: 99999999999999999999 " + queue + "prints 1 to 999 copies)"},
        {Queue(), {"--paper", "9999"},
         "bad value for --paper: 9999 " + queue + "has no such paper; its papers: 1 Letter, 9 A4, "},
        {FaxQueue(), {"--paper", "A5"}, "bad value for --paper: A5 " + fax + "has no such paper; its papers: 9 A4"},
    };
    for (const auto& [onQueue, options, words] : refusals) {
        SCOPED_TRACE(options[0] + " " + options[1]);
        const DWORD jobs = JobCount(onQueue);
        const Run refused = PrintCommand(options, onQueue);
        EXPECT_EQ(refused.code, 2);
        EXPECT_TRUE(refused.err.starts_with("zeruv-print: " + words)) << refused.err;
        EXPECT_TRUE(refused.err.ends_with(")\n")) << refused.err;
        EXPECT_EQ(refused.out, "");
        EXPECT_EQ(JobCount(onQueue), jobs) << "nothing spooled";
    }
    const std::tuple<std::vector<std::string>, WORD, DWORD> printed[] = {
        {{"--copies", "999"}, kItemCopies, 999},
        {{"--paper", "A5"}, kItemPaperCode, DMPAPER_A5},
    };
    for (const auto& [options, item, value] : printed) {
        SCOPED_TRACE(options[0]);
        const Run run = PrintCommand(options);
        ASSERT_EQ(run.code, 0) << run.err;
        const Job job = ReadJob(run.job);
        ASSERT_TRUE(job.page) << job.error;
        EXPECT_EQ(job.Item(item), value);
    }
}

} // namespace
