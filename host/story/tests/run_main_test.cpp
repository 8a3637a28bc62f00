// The main job in a process of its own on a temporary machine: what it
// reports, and the pictures of the printed and faxed pages it leaves.
#include <gtest/gtest.h>

#include <cairo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fax_job_reader.h"
#include "platform/machine.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "device_simulator.h"
#include "platform/test_user.h"
#include "platform_testing/network_namespace.h"
#include "platform_testing/programs.h"
#include "platform_testing/temp_machine.h"
#include "story_jobs.h"

namespace fs = std::filesystem;

namespace {

platform_testing::ProgramRun RunMainJob() {
    return platform_testing::RunBuiltProgramCapturing("zeruv-run", {platform_testing::BuildBinDir().string()});
}

// Every value of the report's lines "<label>: <value>", in order.
std::vector<std::string> Reported(const std::string& report, const std::string& label) {
    std::vector<std::string> values;
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);) {
        const auto at = line.find(label + ": ");
        if (at != std::string::npos) values.push_back(line.substr(at + label.size() + 2));
    }
    return values;
}

// A picture's greys (0 black, 255 white), read back by Cairo.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> grey;
    int At(int x, int y) const { return grey[static_cast<std::size_t>(y) * width + x]; }
};

Picture ReadPicture(const fs::path& file) {
    Picture p;
    cairo_surface_t* png = cairo_image_surface_create_from_png(file.c_str());
    if (cairo_surface_status(png) == CAIRO_STATUS_SUCCESS) {
        p.width = cairo_image_surface_get_width(png);
        p.height = cairo_image_surface_get_height(png);
        const unsigned char* data = cairo_image_surface_get_data(png);
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                p.grey.push_back(data[y * cairo_image_surface_get_stride(png) + 4 * x]); // blue = grey
    }
    cairo_surface_destroy(png);
    return p;
}

TEST(MainJob, ReportsHostPathsAndLeavesPicturesOfEveryPage) {
    platform_testing::TempMachine machine;
    const platform_testing::ProgramRun run = RunMainJob();
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(run.err.find("zeruv-run:"), std::string::npos) << run.err;
    // The installer put the queues there: its pages ran to the finish page
    // and the jobs went to the queues it names.
    EXPECT_NE(run.out.find("The install ends on the finish page"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("printer queue \"CORVANE HALVEST trivex 7306MF Series 0000\", fax queue "
                           "\"CORVANE HALVEST trivex 7306MF Series Fax 0000\""),
              std::string::npos)
        << run.out;

    // Each job's spool file as Windows names it and where it is here.
    const std::regex job(R"(job (\d+): (\d+) pages?, spool file (\S+) \((\d+) bytes\))");
    std::vector<std::smatch> jobs;
    for (auto it = std::sregex_iterator(run.out.begin(), run.out.end(), job); it != std::sregex_iterator(); ++it)
        jobs.push_back(*it);
    ASSERT_EQ(jobs.size(), 3u) << run.out;
    const std::vector<std::string> hostPaths = Reported(run.out, "on this computer");
    ASSERT_EQ(hostPaths.size(), 3u) << run.out;
    for (std::size_t i = 0; i < 3; ++i) {
        const fs::path host = hostPaths[i];
        EXPECT_EQ(host, platform::HostPath(platform::ToUtf16(jobs[i][3].str())));
        EXPECT_EQ(host, platform::HostPath(platform::SpoolFilePathOf(std::stoul(jobs[i][1].str()))));
        EXPECT_TRUE(host.is_absolute());
        std::error_code ec;
        EXPECT_EQ(fs::file_size(host, ec), std::stoull(jobs[i][4].str())) << host;
    }
    EXPECT_EQ(Reported(run.out, "Machine"), std::vector<std::string>{machine.root().string()});
    const fs::path pictures = machine.root() / "report";
    EXPECT_EQ(Reported(run.out, "Pictures of every page"), std::vector<std::string>{pictures.string()});

    // One picture for each side of the two sheets of the two-sided job, one
    // for the test page, three for the fax (its cover page first), named by
    // job and page.
    const std::string twoSidedJob = jobs[0][1].str(), printerJob = jobs[1][1].str(), faxJob = jobs[2][1].str();
    const std::vector<std::string> pages = Reported(run.out, "picture");
    const std::vector<std::string> expected{
        (pictures / ("job-" + twoSidedJob + "-page-1.png")).string(),
        (pictures / ("job-" + twoSidedJob + "-page-2.png")).string(),
        (pictures / ("job-" + twoSidedJob + "-page-3.png")).string(),
        (pictures / ("job-" + twoSidedJob + "-page-4.png")).string(),
        (pictures / ("job-" + printerJob + "-page-1.png")).string(),
        (pictures / ("job-" + faxJob + "-page-1.png")).string(),
        (pictures / ("job-" + faxJob + "-page-2.png")).string(),
        (pictures / ("job-" + faxJob + "-page-3.png")).string()};
    EXPECT_EQ(pages, expected) << run.out;
    EXPECT_EQ(Reported(run.out, "fax TIFF file"),
              std::vector<std::string>{(pictures / ("job-" + faxJob + ".tif")).string()});

    // The fax went to the number the scripted user typed into the real
    // address book, which the install put where the fax plug-in starts it.
    std::ifstream spool(hostPaths[2], std::ios::binary);
    const std::vector<std::uint8_t> faxBytes{std::istreambuf_iterator<char>(spool), {}};
    EXPECT_EQ(faxread::ParseFaxJobStream(faxBytes).Numbers(), std::vector<std::string>{"5551234"});
    const std::u16string drivers = u"C:\\Windows\\System32\\spool\\drivers\\x64\\";
    for (const char16_t* file : {u"FaxContacts.exe", u"FaxWatch.exe", u"Flipsheet.exe", u"FaxPropscfg.xml"}) {
        EXPECT_TRUE(fs::is_regular_file(platform::HostPath(drivers + u"3\\" + file))) << platform::ToUtf8(file);
        EXPECT_FALSE(fs::exists(platform::HostPath(drivers + file))) << platform::ToUtf8(file) << " moved, not copied";
    }
    std::ifstream userResult(machine.root() / "testuser" / "FaxContacts.exe.result");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(userResult), {}), "") << "nothing the user left unanswered";

    // The Start-menu links the install made, named by the English library.
    const std::string group = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\";
    const std::vector<std::string> links = Reported(run.out, "Start-menu link");
    ASSERT_FALSE(links.empty()) << run.out;
    for (const std::string& link : links) {
        EXPECT_EQ(link.rfind(group, 0), 0u) << link;
        EXPECT_TRUE(fs::is_regular_file(platform::HostPath(platform::ToUtf16(link)))) << link;
    }

    // The test page: A4's proportion (its two pages per sheet are the story's to check).
    const Picture printed = ReadPicture(expected[4]);
    ASSERT_GT(printed.width, 400) << expected[4];
    EXPECT_LE(std::max(printed.width, printed.height), 1200);
    // The page is the printable area, a little narrower than the paper.
    EXPECT_NEAR(static_cast<double>(printed.width) / printed.height, 210.0 / 297.0, 0.015);

    // The fax pages: each with its drawn box (a frame from a tenth of the
    // width across, from a fifth down) on a white page.
    for (const std::string& file : {expected[6], expected[7]}) {
        SCOPED_TRACE(file);
        const Picture fax = ReadPicture(file);
        ASSERT_GT(fax.width, 400);
        EXPECT_EQ(fax.At(fax.width / 2, fax.height - 2), 255);
        int darkest = 255;
        for (int y = 0; y < fax.height / 2; ++y) darkest = std::min(darkest, fax.At(fax.width / 2, y));
        EXPECT_LT(darkest, 128);
    }
}

// In another language the machine is a Windows of it, and the install
// writes that word for the programs and places every language library; the
// printer's sheets and the fax page open. A word the installer does not know ends the run with one line.
TEST(MainJob, InstallsInTheChosenLanguage) {
    platform_testing::TempMachine machine;
    const std::string bin = platform_testing::BuildBinDir().string();
    const platform_testing::ProgramRun unknown =
        platform_testing::RunBuiltProgramCapturing("zeruv-run", {"--language", "Klingon", bin});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_NE(unknown.err.find("zeruv-run: the installer has no language Klingon"), std::string::npos) << unknown.err;

    const platform_testing::ProgramRun run =
        platform_testing::RunBuiltProgramCapturing("zeruv-run", {"--language", "German", bin});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string printer = "CORVANE HALVEST trivex 7306MF Series";
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, platform::ToUtf16("Software\\" + printer).c_str(), 0, KEY_READ, &key),
              ERROR_SUCCESS);
    WCHAR word[32] = {};
    DWORD size = sizeof word - sizeof(WCHAR);
    EXPECT_EQ(RegQueryValueExW(key, u"Language", nullptr, nullptr, reinterpret_cast<LPBYTE>(word), &size),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(std::u16string(word), u"German");
    // The new machine is a German Windows as sold in Germany.
    std::ifstream conf(machine.root() / "machine.conf");
    std::set<std::string> settings;
    for (std::string line; std::getline(conf, line);)
        settings.insert(line);
    for (const char* line :
         {"userLanguage=0x407", "systemLanguage=0x407", "ansiCodePage=1252", "oemCodePage=850", "country=49"})
        EXPECT_TRUE(settings.contains(line)) << line;
    const fs::path driverFiles = platform::HostPath(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3");
    for (const char* library : {"7306de.dll", "7306enus.dll", "7306ResBmp.dll", "7306faxde.dll", "FaxContactsde.dll"})
        EXPECT_TRUE(fs::exists(driverFiles / library)) << library;

    const fs::path pictures = machine.root() / "sheets";
    const std::string queue = printer + " 0000", faxQueue = printer + " Fax 0000";
    const struct {
        std::vector<std::string> args;
        const char* last;
    } sheets[] = {{{queue}, "document-4.png"}, {{"--device", queue}, "device-1.png"}, {{faxQueue}, "document-1.png"}};
    for (const auto& sheet : sheets) {
        std::vector<std::string> args = {"--out", pictures.string()};
        args.insert(args.end(), sheet.args.begin(), sheet.args.end());
        const platform_testing::ProgramRun shown = platform_testing::RunBuiltProgramCapturing("zeruv-sheet", args);
        EXPECT_EQ(shown.exitCode, 0) << shown.out << shown.err;
        EXPECT_NE(shown.out.find(sheet.last), std::string::npos) << shown.out;
    }
}

// The main command's fax queue is on the package's own network port monitor:
// the address book it starts gets the printer's address (127.0.0.1) and
// reads the device's phone book from it, here the simulated device on port
// 9100 of a network namespace's loopback.
TEST(MainJob, FaxQueueReadsTheDevicePhoneBook) {
    platform_testing::TempMachine machine;
    const platform_testing::ProgramRun run = RunMainJob();
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string faxQueue = "CORVANE HALVEST trivex 7306MF Series Fax 0000";
    const fs::path script = platform::TestUserScriptPath(u"FaxContacts.exe");
    const fs::path result = platform::TestUserResultPath(u"FaxContacts.exe");
    const std::function<std::string()> readThePhoneBook = [&]() -> std::string {
        DeviceSimulator device;
        device.FillBook(3, 1);
        SimulatorTcpServer server(device, 9100);
        if (!server.ok())
            return "the simulated device cannot listen on 9100";
        // Read (and OK to the question), the wait dialog closing itself (the
        // user waits for a control it has not: until it is gone, however
        // slowly the machine reads), the rows of the phone book list, then
        // Cancel: the fax is not sent.
        fs::remove(result);
        std::ofstream(script) << "dialog\nclick 1007\nrows 1004\nclick 2\n"
                                 "dialog\nclick 1062\n"
                                 "dialog\nwaitfor 65000\n";
        platform_testing::RunBuiltProgram("zeruv-print", {"-p", faxQueue, "--test-page"});
        std::ifstream in(result);
        std::string rows, line;
        while (std::getline(in, line))
            if (line.rfind("row 1004 ", 0) == 0)
                rows += line + "\n";
        if (rows != "row 1004 0 0 1|Contact 001|+44 20 7946 0001|Group 1\n"
                    "row 1004 1 0 2|Contact 002|+44 20 7946 0002|Group 1\n"
                    "row 1004 2 0 3|Contact 003|+44 20 7946 0003|Group 1\n")
            return "the phone book list after the read: " + rows;
        return "";
    };
    EXPECT_IN_NETWORK_NAMESPACE("", readThePhoneBook);
}

// The spool files the machine holds, by name.
std::set<std::string> SpoolFiles() {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(platform::HostPath(u"C:\\Windows\\System32\\spool\\PRINTERS"), ec))
        names.insert(entry.path().filename().string());
    return names;
}

// The jobs the queue holds.
DWORD QueueJobs(const std::u16string& queue) {
    HANDLE printer = nullptr;
    if (!OpenPrinterW(queue.c_str(), &printer, nullptr))
        return 0;
    DWORD needed = 0, count = 0;
    EnumJobsW(printer, 0, 100, 2, nullptr, 0, &needed, &count);
    std::vector<std::uint64_t> buffer(needed / 8 + 1);
    EnumJobsW(printer, 0, 100, 2, reinterpret_cast<LPBYTE>(buffer.data()), needed, &needed, &count);
    ClosePrinter(printer);
    return count;
}

// A fax the user cancels in the address book (the shipped fax queue's, in a
// process of its own under the user's shell), or leaves with Esc before Send
// was ever possible: the print command, in a process of its own, says so in
// words, names no job and ends with exit code 1; no job and no spool file
// are left. The main command's fax printing says it as a failed step does.
TEST(MainJob, AFaxCancelledInTheAddressBookIsSaidSoAndNamesNoJob) {
    platform_testing::TempMachine machine;
    const platform_testing::ProgramRun run = RunMainJob();
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::u16string faxQueue = u"CORVANE HALVEST trivex 7306MF Series Fax 0000";
    const fs::path script = platform::TestUserScriptPath(u"FaxContacts.exe");
    platform_testing::ExplorerProcess shell;
    const std::set<std::string> spoolFiles = SpoolFiles();
    const DWORD jobs = QueueJobs(faxQueue);
    const std::string said = "the fax was cancelled in the address book; nothing was sent";
    const struct {
        const char* user;
        const char* script;
    } users[] = {{"types a number, then Cancel", "dialog\ntype 1036 5551234\nclick 2\n"},
                 {"Esc before Send was possible", "dialog\nkey 27\n"}};
    for (const auto& user : users) {
        SCOPED_TRACE(user.user);
        std::ofstream(script) << user.script;
        const platform_testing::ProgramRun print = platform_testing::RunBuiltProgramCapturing(
            "zeruv-print", {"-p", platform::ToUtf8(faxQueue), "--test-page"});
        EXPECT_EQ(print.exitCode, 1);
        EXPECT_EQ(print.out, "");
        // Its one line (the address book's process may add its sanitizer's report).
        std::vector<std::string> lines;
        std::istringstream err(print.err);
        for (std::string line; std::getline(err, line);)
            if (line.rfind("zeruv-print", 0) == 0)
                lines.push_back(line);
        EXPECT_EQ(lines, std::vector<std::string>{"zeruv-print: " + said}) << print.err;
        EXPECT_EQ(QueueJobs(faxQueue), jobs);
        EXPECT_EQ(SpoolFiles(), spoolFiles);
    }
    std::ofstream(script) << users[0].script;
    std::string error;
    EXPECT_EQ(zeruv_run::PrintTextDocument(faxQueue, u"Cancelled fax", 2, false, error), 0u);
    EXPECT_EQ(error, said);
    fs::remove(script);
    EXPECT_EQ(QueueJobs(faxQueue), jobs);
    EXPECT_EQ(SpoolFiles(), spoolFiles);
}

// The machine folder named by ZERUV_MACHINE cannot hold a machine: one line
// says why, nothing is set up.
TEST(MainJob, UnusableMachineFolderEndsAtOnce) {
    platform_testing::TempMachine machine;
    const fs::path file = machine.root() / "machine-file";
    std::ofstream(file) << "not a machine";
    const fs::path readOnly = machine.root() / "read-only";
    fs::create_directories(readOnly);
    ::chmod(readOnly.c_str(), 0555);
    struct Case {
        fs::path folder;
        std::string says;
    };
    std::vector<Case> cases{{file, "is a file, not a folder"}, {file / "machine", "cannot make the machine folder"}};
    // Permissions do not stop the superuser.
    if (::geteuid() != 0) cases.push_back({readOnly, "is not writable"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.string());
        platform::SetMachineRoot(c.folder);
        const platform_testing::ProgramRun run = RunMainJob();
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(run.err.rfind("zeruv-run: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.folder.string()), std::string::npos) << run.err;
    }
    platform::SetMachineRoot(machine.root());
    ::chmod(readOnly.c_str(), 0755);
    EXPECT_TRUE(fs::is_empty(readOnly));
    std::ifstream in(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not a machine");
}

} // namespace
