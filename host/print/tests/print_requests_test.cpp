// What an application asks of the printer queue the package installs from
// the main job's medium is what prints: copies, a paper size of its own and
// values the driver does not list, asked through DocumentPropertiesW (the
// plug-in's merge, DM_IN_BUFFER | DM_OUT_BUFFER) and handed straight to
// CreateDCW, and through the print command's options. Each job is read back
// by the job stream reader jobwalk is made of.
#include <gtest/gtest.h>

#include <algorithm>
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
        DeleteDC(dc);
        if (!ok) {
            return {0, std::nullopt, "the page did not print"};
        }
        return ReadJob(static_cast<DWORD>(id));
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

    static DWORD JobCount() {
        DWORD count = 0;
        zeruv_run::ForEachQueuedJob(PRINTER_ACCESS_USE, [&](const PRINTER_INFO_2W& queue, HANDLE, const JOB_INFO_2W&) {
            count += Queue() == queue.pPrinterName ? 1 : 0;
        });
        return count;
    }

    struct Run {
        int code;
        std::string out, err;
        DWORD job = 0;
    };
    static Run PrintCommand(std::vector<std::string> options) {
        options.insert(options.begin(), {"-p", platform::ToUtf8(Queue()), "--test-page"});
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
// listed paper whose width and length, named in dmFields, override it) comes
// back as DMPAPER_USER at that size, the nearest the driver prints when it
// lies outside 75 x 148 to 216 x 356 mm, and prints at it on both roads; a
// size of a listed paper is that paper.
TEST_F(InstalledQueue, AnApplicationsOwnSizeComesBackAndPrints) {
    struct Case {
        const char* what;
        SHORT paper, width, length;
        DWORD fields;
        SHORT outPaper, outWidth, outLength;
        DWORD code;
    } cases[] = {
        {"paper 0", 0, 1000, 1500, DM_PAPERSIZE | kSizeFields, 256, 1000, 1500, kCustomPaperCode},
        {"DMPAPER_USER", 256, 1000, 1500, DM_PAPERSIZE | kSizeFields, 256, 1000, 1500, kCustomPaperCode},
        {"DMPAPER_USER, the size not named", 256, 1000, 1500, DM_PAPERSIZE, 256, 1000, 1500, kCustomPaperCode},
        {"A4 overridden", 9, 1000, 1500, DM_PAPERSIZE | kSizeFields, 256, 1000, 1500, kCustomPaperCode},
        {"too small and too long", 256, 500, 4000, DM_PAPERSIZE | kSizeFields, 256, 750, 3560, kCustomPaperCode},
        {"A4 with Legal's size", 9, 2159, 3556, DM_PAPERSIZE | kSizeFields, 5, 2159, 3556, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BYTE> own = AppDevmode(DM_ORIENTATION | c.fields);
        Of(own).dmPaperSize = c.paper;
        Of(own).dmPaperWidth = c.width;
        Of(own).dmPaperLength = c.length;

        std::vector<BYTE> merged = Merged(own);
        EXPECT_EQ(Of(merged).dmPaperSize, c.outPaper);
        EXPECT_EQ(Of(merged).dmPaperWidth, c.outWidth);
        EXPECT_EQ(Of(merged).dmPaperLength, c.outLength);
        // The width and length are named for an own size alone.
        EXPECT_EQ(Of(merged).dmFields & kSizeFields, c.outPaper == DMPAPER_USER ? kSizeFields : 0u);

        for (const Road& road : BothRoads(own, merged)) {
            ASSERT_TRUE(road.job.page) << road.name << ": " << road.job.error;
            EXPECT_EQ(road.job.Item(kItemPaperCode), c.code) << road.name;
            if (c.code == kCustomPaperCode) {
                // A listed paper goes by its code; a custom one by its size.
                EXPECT_EQ(road.job.Item(kItemPaperWidth), Pixels(c.outWidth)) << road.name;
                EXPECT_EQ(road.job.Item(kItemPaperHeight), Pixels(c.outLength)) << road.name;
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
// lists: beyond it, a refusal in words and nothing spooled; within it, the
// job carries what was asked, a paper the queue's device mode did not name
// included.
TEST_F(InstalledQueue, ThePrintCommandRefusesWhatTheQueueDoesNotList) {
    const std::string queue = "(queue '" + platform::ToUtf8(Queue()) + "' ";
    const std::pair<std::vector<std::string>, std::string> refusals[] = {
        {{"--copies", "1000"}, "bad value for --copies: 1000 " + queue + "prints 1 to 999 copies)"},
        {{"--paper", "9999"}, "bad value for --paper: 9999 " + queue + "has no such paper; its papers: 1 Letter, 9 A4, "},
    };
    for (const auto& [options, words] : refusals) {
        SCOPED_TRACE(options[0]);
        const DWORD jobs = JobCount();
        const Run refused = PrintCommand(options);
        EXPECT_EQ(refused.code, 2);
        EXPECT_TRUE(refused.err.starts_with("zeruv-print: " + words)) << refused.err;
        EXPECT_TRUE(refused.err.ends_with(")\n")) << refused.err;
        EXPECT_EQ(refused.out, "");
        EXPECT_EQ(JobCount(), jobs) << "nothing spooled";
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
