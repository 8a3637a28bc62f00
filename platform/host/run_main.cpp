// zeruv-run: the README's main job on the machine named by ZERUV_MACHINE.
// Sets the machine up as the installer will (PrintRender with PrintProps on a
// printer queue, FaxRender with FaxProps on a fax queue), prints the built-in
// test page to the printer queue and a two-page document to the fax queue,
// whose recipient file a recording program standing in for the address book
// writes when FaxProps starts it at the start of the job, and reports
// each job's spool file (its Windows path and where it lies on this
// computer), pages and bytes, with a picture of every page the job sent in
// the machine's "pictures" folder.
//
//   zeruv-run BIN_DIR    (the folder of the built drivers and tiffLib.so)
#include <cstdio>
#include <filesystem>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "job_pictures.h"
#include "job_report.h"
#include "machine_folder.h"
#include "platform/files.h"
#include "platform/gdi.h"
#include "platform/known_folders.h"
#include "platform/machine.h"
#include "platform/paths.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "platform/win_errors.h"
#include "platform_testing/programs.h"
#include "platform_testing/spooler_fixture.h"
#include "print_command.h"

namespace {

namespace fs = std::filesystem;

constexpr char16_t kPrinterQueue[] = u"ZE-RUV Printer";
constexpr char16_t kFaxQueue[] = u"ZE-RUV Fax";
constexpr DWORD kPrinterAlreadyExists = 1802;

bool AddQueue(const fs::path& bin, const std::u16string& queue, const std::string& driver,
              const platform_testing::DriverFile& config,
              const std::vector<platform_testing::DriverFile>& dependent) {
    const fs::path data = fs::temp_directory_path() / (driver + ".dat");
    std::ofstream(data) << platform::ToUtf8(queue) << "\n";
    platform_testing::DriverAndQueue request;
    request.driverName = queue;
    request.queueName = queue;
    request.driver = {bin / (driver + ".so"), platform::ToUtf16(driver + ".dll")};
    request.data = {data, platform::ToUtf16(driver + ".dat")};
    request.config = config;
    request.dependent = dependent;
    const DWORD rc = platform_testing::InstallDriverAndQueue(request, bin);
    std::error_code ec;
    fs::remove(data, ec);
    if (rc == ERROR_SUCCESS || rc == kPrinterAlreadyExists) return true;
    std::cerr << "zeruv-run: cannot add the queue \"" << platform::ToUtf8(queue) << "\" (error " << rc << ")\n";
    return false;
}

// The logged-on user's shell, as whose user FaxProps starts the address book.
platform_testing::ExplorerProcess StartUserShell(const fs::path& bin) {
    const fs::path shell = platform::HostPath(u"C:\\Windows\\explorer.exe");
    fs::create_directories(shell.parent_path());
    fs::copy_file(bin / "zeruv-shell", shell, fs::copy_options::overwrite_existing);
    return platform_testing::ExplorerProcess();
}

std::vector<std::uint8_t> ReadSpoolFile(DWORD jobId) {
    std::ifstream in(platform::HostPath(platform::SpoolFilePathOf(jobId)), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The job's pictures, one line each; false when a page has none.
bool ReportPictures(const zeruv_run::JobPictures& pictures) {
    if (!pictures.tiff.empty()) std::cout << "  fax TIFF file: " << pictures.tiff.string() << "\n";
    for (std::size_t i = 0; i < pictures.pages.size(); ++i)
        std::cout << "  page " << i + 1 << " picture: " << pictures.pages[i].string() << "\n";
    if (pictures.error.empty()) return true;
    std::cerr << "zeruv-run: no picture of the job's pages: " << pictures.error << "\n";
    return false;
}

// Two pages of text through GDI to the fax queue.
bool PrintFaxDocument(const fs::path& pictures) {
    HDC dc = CreateDCW(u"WINSPOOL", kFaxQueue, nullptr, nullptr);
    if (!dc) {
        std::cerr << "zeruv-run: cannot open the fax queue (error " << GetLastError() << ")\n";
        return false;
    }
    DOCINFOW doc{sizeof(DOCINFOW), u"Two-page fax", nullptr, nullptr, 0};
    const int job = StartDocW(dc, &doc);
    bool ok = job > 0;
    const int width = GetDeviceCaps(dc, HORZRES);
    LOGFONTW lf{};
    lf.lfHeight = -width / 30;
    const std::u16string face = u"Arial";
    face.copy(lf.lfFaceName, face.size());
    HFONT font = CreateFontIndirectW(&lf);
    for (int page = 1; ok && page <= 2; ++page) {
        ok = StartPage(dc) > 0;
        HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
        const std::u16string text = u"ZE-RUV fax, page " + platform::ToUtf16(std::to_string(page)) + u" of 2";
        ok = ok && TextOutW(dc, width / 10, width / 10, text.c_str(), static_cast<int>(text.size()));
        ok = ok && Rectangle(dc, width / 10, width / 5, width - width / 10, width / 2);
        if (old) SelectObject(dc, old);
        ok = EndPage(dc) > 0 && ok;
    }
    ok = (job > 0 && EndDoc(dc) > 0) && ok;
    DeleteDC(dc);
    if (font) DeleteObject(font);
    if (!ok) {
        std::cerr << "zeruv-run: the fax document did not print (error " << GetLastError() << ")\n";
        return false;
    }
    zeruv_print::ReportJob(std::cout, static_cast<DWORD>(job), 2);
    return ReportPictures(zeruv_run::PictureFaxJob(ReadSpoolFile(static_cast<DWORD>(job)), pictures,
                                                   static_cast<DWORD>(job)));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zeruv-run BIN_DIR\n");
        return 2;
    }
    try {
        const fs::path bin = argv[1];
        // A machine folder that cannot hold the machine ends the run before
        // anything is set up in it.
        const fs::path machine = platform::MachineRoot();
        const fs::path pictures = machine / "pictures";
        std::string error;
        if (!zeruv_run::PrepareFolder(machine, "machine folder", error) ||
            !zeruv_run::PrepareFolder(pictures, "pictures folder", error)) {
            std::cerr << "zeruv-run: " << error << "\n";
            return 1;
        }
        std::cout << "Machine: " << machine.string() << "\n";
        // The recording program stands in for the address book until it is built.
        if (!AddQueue(bin, kPrinterQueue, "PrintRender", {bin / "PrintProps.so", u"PrintProps.dll"}, {}) ||
            !AddQueue(bin, kFaxQueue, "FaxRender", {bin / "FaxProps.so", u"FaxProps.dll"},
                      {{bin / "tiffLib.so", u"tiffLib.dll"},
                       {bin / "FaxPropscfg.xml", u"FaxPropscfg.xml"},
                       {bin / "fax_recording_companion", u"FaxContacts.exe"},
                       {bin / "FaxWatch", u"FaxWatch.exe"}}))
            return 1;

        std::cout << "Printer queue \"" << platform::ToUtf8(kPrinterQueue) << "\", the test page:\n";
        DWORD printerJob = 0;
        bool printed = zeruv_print::RunPrintCommand({"-p", platform::ToUtf8(kPrinterQueue), "--test-page", "--paper",
                                                     "A4", "--title", "Test page"},
                                                    std::cout, std::cerr, &printerJob) == 0;
        printed = printed && ReportPictures(zeruv_run::PicturePrinterJob(ReadSpoolFile(printerJob), pictures, printerJob));
        std::cout << "Fax queue \"" << platform::ToUtf8(kFaxQueue) << "\", a two-page document:\n";
        platform_testing::ExplorerProcess shell = StartUserShell(bin);
        const bool faxed = PrintFaxDocument(pictures);
        std::cout << "Pictures of every page: " << pictures.string() << "\n";
        return printed && faxed ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "zeruv-run: " << e.what() << "\n";
        return 1;
    }
}
