#include "sheet_job.h"

#include <algorithm>
#include <regex>
#include <sstream>

#include "platform/gdi.h"
#include "platform/paths.h"
#include "platform/spooler.h"
#include "platform_testing/programs.h"
#include "plugin_fixture.h"

namespace {

// jobwalk's listing: a line per chunk ("<offset> <name> size <n> type 0x<t>
// items <n>"), then a line per item ("item 0x<id> = <value> ...").
std::optional<JobListing> ReadListing(const std::string& out) {
    static const std::regex chunk(R"(^ *\d+ \S+ +size \d+ type 0x([0-9A-F]+) items \d+$)");
    static const std::regex item(R"(^ +item 0x([0-9A-F]+) = (\d+))");
    JobListing listing;
    std::istringstream lines(out);
    std::string line;
    std::smatch m;
    while (std::getline(lines, line)) {
        if (std::regex_match(line, m, chunk)) {
            listing.chunks.push_back({static_cast<DWORD>(std::stoul(m[1], nullptr, 16)), {}});
        } else if (std::regex_search(line, m, item) && !listing.chunks.empty()) {
            listing.chunks.back().items[static_cast<WORD>(std::stoul(m[1], nullptr, 16))] =
                static_cast<DWORD>(std::stoul(m[2]));
        }
    }
    if (listing.chunks.empty()) {
        return std::nullopt;
    }
    return listing;
}

} // namespace

std::size_t SheetJob::Count(DWORD type) const {
    if (!stream) {
        return 0;
    }
    return static_cast<std::size_t>(std::count_if(stream->chunks.begin(), stream->chunks.end(),
                                                  [&](const JobListing::Chunk& c) { return c.type == type; }));
}

DWORD SheetJob::PageItem(std::size_t page, WORD id) const {
    if (!stream) {
        return 0;
    }
    for (const JobListing::Chunk& c : stream->chunks) {
        if (c.type == START_PAGE && page-- == 0) {
            const auto found = c.items.find(id);
            return found == c.items.end() ? 0 : found->second;
        }
    }
    return 0;
}

SheetJob WalkJob(int jobId) {
    SheetJob job;
    const auto spool = platform::HostPath(platform::SpoolFilePathOf(static_cast<DWORD>(jobId)));
    const auto pages = spool.parent_path() / ("walked-" + std::to_string(jobId));
    const platform_testing::ProgramRun run =
        platform_testing::RunBuiltProgramCapturing("jobwalk", {spool.string(), "--out", pages.string()});
    job.stream = run.exitCode == 0 ? ReadListing(run.out) : std::nullopt;
    if (!job.stream) {
        job.error = "jobwalk " + spool.string() + ": exit " + std::to_string(run.exitCode) + ": " + run.err;
    }
    return job;
}

SheetJob PrintWithDevmode(const std::vector<BYTE>& devmode, int pages) {
    const auto* dm = devmode.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(devmode.data());
    HDC dc = CreateDCW(u"WINSPOOL", kDriverName, nullptr, dm);
    if (dc == nullptr) {
        SheetJob failed;
        failed.error = "CreateDCW failed";
        return failed;
    }
    DOCINFOW doc{sizeof(DOCINFOW), u"Sheet settings", nullptr, nullptr, 0};
    const int id = StartDocW(dc, &doc);
    bool ok = id > 0;
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    for (int page = 0; ok && page < pages; ++page) {
        ok = StartPage(dc) > 0 && Rectangle(dc, 100, 100, 600, 600) && EndPage(dc) > 0;
    }
    ok = ok && EndDoc(dc) > 0;
    DeleteDC(dc);
    if (id <= 0) {
        SheetJob failed;
        failed.error = "StartDocW failed";
        return failed;
    }
    SheetJob job = WalkJob(id);
    job.printed = ok;
    return job;
}
