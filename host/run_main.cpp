// zeruv-run: the README's main job on the machine named by ZERUV_MACHINE.
// Installs the package with the installer engine from an installer medium
// laid out of the build (a network printer: PrintRender with PrintProps on
// its printer queue, FaxRender with FaxProps on its fax queue), prints the
// built-in test page to the printer queue and a two-page document to the fax
// queue, whose recipient a scripted user types into the address book that
// FaxProps starts for the job, and reports the Start-menu links the install
// made and each job's spool file (its Windows path and where it lies on this
// computer), pages and bytes, with a picture of every page the job sent in
// the machine's "pictures" folder.
//
// With --uninstall it takes the package off the same machine instead, as a
// user does from Windows' list of installed programs, and prints what the
// machine still holds of it against the fresh machine it was before the
// first install (each difference left by design with its reason).
//
//   zeruv-run BIN_DIR [--uninstall]   (BIN_DIR: the folder of the built drivers and tiffLib.so)
#include <cstdio>
#include <filesystem>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "installer_medium.h"
#include "job_pictures.h"
#include "job_report.h"
#include "machine_folder.h"
#include "machine_leftovers.h"
#include "package_uninstall.h"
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
#include "platform/test_user.h"
#include "faxcontacts_resource_ids.h"

namespace {

namespace fs = std::filesystem;

// The number the scripted user sends the fax to.
constexpr char kFaxRecipient[] = "5551234";

void PlaceProgram(const fs::path& built, const std::u16string& windowsPath) {
    const fs::path target = platform::HostPath(windowsPath);
    fs::create_directories(target.parent_path());
    fs::copy_file(built, target, fs::copy_options::overwrite_existing);
}

// The logged-on user's shell, as whose user FaxProps starts the address
// book; it is part of the machine before anything is installed.
void PlaceShell(const fs::path& bin) { PlaceProgram(bin / "zeruv-shell", u"C:\\Windows\\explorer.exe"); }

// The logged-on user's shell running, and the user at the address book:
// types the recipient's number and presses Send.
platform_testing::ExplorerProcess PrepareFaxUser() {
    const fs::path script = platform::TestUserScriptPath(u"FaxContacts.exe");
    fs::create_directories(script.parent_path());
    std::ofstream(script) << "dialog\n"
                          << "type " << IDC_FAX_NUMBER_BOX << " " << kFaxRecipient << "\n"
                          << "click " << IDC_SEND << "\n";
    return platform_testing::ExplorerProcess();
}

// The uninstall, then each difference from the fresh machine on a line.
int Uninstall() {
    std::string error;
    if (!zeruv_run::UninstallPackage(error)) {
        std::cerr << "zeruv-run: " << error << "\n";
        return 1;
    }
    std::vector<zeruv_run::Leftover> leftovers;
    if (!zeruv_run::MachineLeftovers(leftovers, error)) {
        std::cerr << "zeruv-run: " << error << "\n";
        return 1;
    }
    std::cout << "Uninstalled. The machine holds, against the fresh machine:"
              << (leftovers.empty() ? " nothing more" : "") << "\n";
    for (const zeruv_run::Leftover& left : leftovers)
        std::cout << "  " << left.kind << ": " << left.difference
                  << (left.reason.empty() ? " (not by design)" : " (by design: " + left.reason + ")") << "\n";
    return 0;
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
bool PrintFaxDocument(const std::u16string& queue, const fs::path& pictures) {
    HDC dc = CreateDCW(u"WINSPOOL", queue.c_str(), nullptr, nullptr);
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
    // The installation language, a language word of the installer ("English", "German" ...).
    std::u16string language = u"English";
    if (argc == 4 && std::string_view(argv[1]) == "--language") {
        language = platform::ToUtf16(argv[2]);
        argv += 2;
        argc -= 2;
    }
    const bool uninstall = argc == 3 && std::string(argv[2]) == "--uninstall";
    if (argc != 2 && !uninstall) {
        std::fprintf(stderr, "usage: zeruv-run [--language WORD] BIN_DIR | zeruv-run BIN_DIR --uninstall\n");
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
        if (uninstall)
            return Uninstall();
        PlaceShell(bin);
        // The package installed by the installer engine for a network
        // printer (nothing is sent to it: jobs end in the spool files).
        std::cout.flush(); // the install step writes its progress lines after it
        zeruv_run::InstalledQueues queues;
        if (!zeruv_run::InstallPackage(bin, language, u"127.0.0.1", queues, error)) {
            std::cerr << "zeruv-run: " << error << "\n";
            return 1;
        }
        // A queue set an earlier run installed stays; the new one is numbered past it.
        for (const std::u16string& queue : queues.earlier)
            std::cout << "An earlier run left: queue \"" << platform::ToUtf8(queue) << "\"\n";
        std::cout << "Installed: printer queue \"" << platform::ToUtf8(queues.printer) << "\", fax queue \""
                  << platform::ToUtf8(queues.fax) << "\"\n";
        for (const std::u16string& link : queues.startMenuLinks)
            std::cout << "Start-menu link: " << platform::ToUtf8(link) << "\n";
        std::cout << "Printer queue \"" << platform::ToUtf8(queues.printer) << "\", the test page:\n";
        DWORD printerJob = 0;
        bool printed = zeruv_print::RunPrintCommand({"-p", platform::ToUtf8(queues.printer), "--test-page", "--paper",
                                                     "A4", "--title", "Test page"},
                                                    std::cout, std::cerr, &printerJob) == 0;
        printed = printed && ReportPictures(zeruv_run::PicturePrinterJob(ReadSpoolFile(printerJob), pictures, printerJob));
        std::cout << "Fax queue \"" << platform::ToUtf8(queues.fax) << "\", a two-page document to " << kFaxRecipient
                  << " (typed into the address book by a scripted user):\n";
        platform_testing::ExplorerProcess shell = PrepareFaxUser();
        const bool faxed = PrintFaxDocument(queues.fax, pictures);
        std::cout << "Pictures of every page: " << pictures.string() << "\n";
        return printed && faxed ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "zeruv-run: " << e.what() << "\n";
        return 1;
    }
}
