/*
 * Parses the command lines of zeruv-fixture's three fax commands and hands each to the fixture
 * library. add-fax-queue installs a fax driver and queue from this program's folder, set-fax-job
 * stages the numbers and cover flag for a queue's job, and add-fax-info writes a job's encoded
 * information with an optional cover page. RunFaxCommand dispatches on argv[1]. A bad command line
 * returns 2 through Usage, a failed library call returns 1, and success returns 0.
 */
#include "fax_fixture_commands.h"

#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "fax_job_files.h"
#include "fax_tables.h"
#include "platform/text.h"
#include "platform_testing/spooler_fixture.h"

namespace zeruv_fixture {

const char* const kFaxUsage =
    "       zeruv-fixture add-fax-queue [--queue NAME] [--port PORT]\n"
    "       zeruv-fixture set-fax-job QUEUE [--cover] NUMBER...\n"
    "       zeruv-fixture add-fax-info JOBID [--cover PAPER RESOLUTION] NUMBER...\n";

namespace {

int Usage() {
    std::fprintf(stderr, "usage:\n%s", kFaxUsage);
    return 2;
}

// Accepts only a whole decimal text whose value lies in [0, count): with count 3, "2" passes,
// while "2x", "-1" and "3" fail. Trailing characters are rejected because `at` must reach `end`.
bool Index(const char* text, int count, int& value) {
    const char* end = text + std::char_traits<char>::length(text);
    auto [at, ec] = std::from_chars(text, end, value);
    return ec == std::errc() && at == end && value >= 0 && value < count;
}

// FaxRender with the fixture interface library and tiffLib.dll, all from
// the folder of this program.
int AddFaxQueue(int argc, char** argv, const std::filesystem::path& folder) {
    platform_testing::DriverAndQueue request;
    request.driverName = u"ZE-RUV Fax";
    // Options come in pairs from argv[2] on, so an option with no value, or an unknown option,
    // ends in usage. An option left out keeps the request's default.
    for (int i = 2; i < argc; i += 2) {
        std::string option = argv[i];
        if (i + 1 >= argc) {
            return Usage();
        }
        if (option == "--queue") {
            request.queueName = platform::ToUtf16(argv[i + 1]);
        } else if (option == "--port") {
            request.port = platform::ToUtf16(argv[i + 1]);
        } else {
            return Usage();
        }
    }
    // Each pair gives a host file and the Windows name it is installed under. FaxRender.so serves
    // as both the driver and its data file.
    request.driver = {folder / "FaxRender.so", u"FaxRender.dll"};
    request.data = {folder / "FaxRender.so", u"FaxRender.dat"};
    request.config = {folder / "FaxJobFixture.so", u"FaxJobFixture.dll"};
    request.dependent = {{folder / "tiffLib.so", u"tiffLib.dll"}};
    DWORD rc = platform_testing::InstallDriverAndQueue(request, folder);
    if (rc != 0) {
        std::fprintf(stderr, "zeruv-fixture: cannot add the fax queue (error %u)\n", static_cast<unsigned>(rc));
        return 1;
    }
    return 0;
}

int SetFaxJob(int argc, char** argv) {
    if (argc < 4) {
        return Usage();
    }
    faxfixture::StagedFaxJob job;
    // --cover may stand anywhere among the numbers, and repeating it only sets the flag again.
    // Every other argument is taken as a fax number.
    for (int i = 3; i < argc; ++i) {
        if (std::string(argv[i]) == "--cover") {
            job.cover = true;
        } else {
            job.numbers.push_back(argv[i]);
        }
    }
    // From 1 to 99 numbers are accepted.
    if (job.numbers.empty() || job.numbers.size() > 99) {
        return Usage();
    }
    DWORD rc = faxfixture::StageFaxJob(platform::ToUtf16(argv[2]), job);
    if (rc != 0) {
        std::fprintf(stderr, "zeruv-fixture: cannot set the fax job of queue '%s' (error %u)\n", argv[2],
                     static_cast<unsigned>(rc));
        return 1;
    }
    return 0;
}

int AddFaxInfo(int argc, char** argv) {
    unsigned long jobId = 0;
    // The job id must parse as a number from 1 to 0xFFFFFFFF, so the cast to DWORD further down
    // keeps it whole.
    if (argc < 4 || std::from_chars(argv[2], argv[2] + std::char_traits<char>::length(argv[2]), jobId).ec != std::errc() ||
        jobId == 0 || jobId > 0xFFFFFFFFul) {
        return Usage();
    }
    std::vector<std::string> numbers;
    std::vector<std::uint8_t> cover;
    for (int i = 3; i < argc; ++i) {
        if (std::string(argv[i]) == "--cover") {
            int paper = 0;
            int resolution = 0;
            // --cover takes the next two arguments as indexes below the paper and resolution
            // counts, then skips them. A later --cover replaces the earlier cover page.
            if (i + 2 >= argc || !Index(argv[i + 1], faxtables::kPaperCount, paper) ||
                !Index(argv[i + 2], faxtables::kResolutionCount, resolution)) {
                return Usage();
            }
            cover = faxfixture::CoverPage(paper, resolution);
            i += 2;
        } else {
            numbers.push_back(argv[i]);
        }
    }
    if (numbers.empty() || numbers.size() > 99) {
        return Usage();
    }
    const auto id = static_cast<DWORD>(jobId);
    // The job information records a cover page exactly when cover bytes are written with it.
    if (!faxfixture::WriteFaxJobFiles(id, faxfixture::EncodeFaxJobInfo(faxfixture::JobInfo(id, numbers, !cover.empty())),
                                      cover)) {
        std::fprintf(stderr, "zeruv-fixture: cannot write the job information of job %lu\n", jobId);
        return 1;
    }
    return 0;
}

} // namespace

int RunFaxCommand(int argc, char** argv, const std::filesystem::path& programFolder) {
    std::string command = argv[1];
    if (command == "add-fax-queue") {
        return AddFaxQueue(argc, argv, programFolder);
    }
    if (command == "set-fax-job") {
        return SetFaxJob(argc, argv);
    }
    if (command == "add-fax-info") {
        return AddFaxInfo(argc, argv);
    }
    // -1 stays apart from the exit codes 0 to 2, so the caller can tell that argv[1] is not a fax
    // command.
    return -1;
}

} // namespace zeruv_fixture
