// zeruv-run: the README's main job on the machine named by ZERUV_MACHINE.
// Tells the story of a user with the package, a step at a time: the
// package installed from an installer medium laid out of the build (a
// network printer: PrintRender with PrintProps on its printer queue,
// FaxRender with FaxProps on its fax queue); a two-sided document that
// brings up Flipsheet; the printer's sheets opened, two pages per sheet and
// a watermark set; the test page printed with them; the fax queue's sheets;
// a fax with a cover page sent through the address book; the fax monitor's
// message. Each step's pictures and each job's spool file are kept in the
// machine's "report" folder, and report.html shows them.
//
// With --uninstall it takes the package off the same machine instead, as a
// user does from Windows' list of installed programs, and prints what the
// machine still holds of it against the fresh machine it was before the
// first install (each difference left by design with its reason).
//
//   zeruv-run [--language WORD] BIN_DIR | zeruv-run BIN_DIR --uninstall | zeruv-run --help
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "installer_medium.h"
#include "interrupted_run.h"
#include "loopback_printer.h"
#include "machine_check.h"
#include "machine_folder.h"
#include "platform/machine.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform_testing/programs.h"
#include "story.h"
#include "story_install.h"
#include "story_report.h"
#include "story_use.h"

namespace {

namespace fs = std::filesystem;

// The logged-on user's shell, as whose user FaxProps starts the address
// book; it is part of the machine before anything is installed.
bool PlaceShell(const fs::path& bin, std::string& error) {
    const fs::path target = platform::HostPath(u"C:\\Windows\\explorer.exe");
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    platform_testing::CopyOver(bin / "zeruv-shell", target, ec);
    if (ec)
        error = zeruv_run::SaidWhenTheDiskIsFull(
            "cannot place the machine's shell C:\\Windows\\explorer.exe: " + ec.message(), target.parent_path(), ec);
    return !ec;
}

constexpr char kSynopsis[] =
    "usage: zeruv-run [--language WORD] BIN_DIR\n"
    "       zeruv-run BIN_DIR --uninstall\n"
    "       zeruv-run --help\n";
constexpr char kDescription[] =
    "Walks a user through the package on the machine in the folder ZERUV_MACHINE\n"
    "names (./machine when unset, made when missing): installs it from an\n"
    "installer medium laid out of BIN_DIR, the folder of the built package, sets\n"
    "two pages per sheet and a watermark on the printer's sheets, prints the test\n"
    "page and a two-sided job, and faxes with a cover page. Each step's pictures\n"
    "go to the machine's report folder, shown by report.html beside it.\n"
    "  --language WORD  install in this language of the installer (English\n"
    "                   when not given); a new machine is a Windows of that\n"
    "                   language, as sold in its country: its user-interface and\n"
    "                   system language, code pages and country, and the words\n"
    "                   Windows draws itself (message box and sheet buttons)\n"
    "  --uninstall      take the package off the same machine instead, and say\n"
    "                   what the machine still holds of it\n"
    "  --help           print this and do nothing else\n"
    "Exit code 0 when every step succeeded, 1 when one failed (a line on the\n"
    "error output says why), 2 for a wrong command line.\n";

// What the command line asks for.
struct RunRequest {
    fs::path bin;
    // The installation language, a language word of the installer ("English", "German" ...).
    std::u16string language = u"English";
    bool languageGiven = false;
    bool uninstall = false;
};

// False with the reason when the words are not a command line of the main job.
bool ParseRunRequest(int argc, char** argv, RunRequest& request, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word == "--language" && i + 1 < argc && !request.languageGiven) {
            request.language = platform::ToUtf16(argv[++i]);
            request.languageGiven = true;
        } else if (word == "--uninstall" && !request.uninstall) {
            request.uninstall = true;
        } else if (word.starts_with("-")) {
            error = "unknown or repeated option " + std::string(word);
            return false;
        } else if (request.bin.empty()) {
            request.bin = word;
        } else {
            error = "more than one BIN_DIR: " + std::string(word);
            return false;
        }
    }
    if (request.bin.empty())
        error = "no BIN_DIR given";
    else if (request.uninstall && request.languageGiven)
        error = "--language is not for --uninstall: the uninstaller speaks the install's language";
    return error.empty();
}

} // namespace

int main(int argc, char** argv) {
    if (std::find(argv + 1, argv + argc, std::string_view("--help")) != argv + argc) {
        std::cout << kSynopsis << kDescription;
        return 0;
    }
    RunRequest request;
    std::string error;
    if (!ParseRunRequest(argc, argv, request, error)) {
        std::cerr << "zeruv-run: " << error << "\n" << kSynopsis;
        return 2;
    }
    const fs::path& bin = request.bin;
    const std::u16string& language = request.language;
    const bool uninstall = request.uninstall;
    std::error_code ec;
    if (!fs::is_directory(bin, ec)) {
        std::cerr << "zeruv-run: BIN_DIR " << bin.string() << " is not a folder (the folder of the built package)\n";
        return 1;
    }
    try {
        // A machine folder that cannot hold the machine, or that another run
        // is using, ends the run before anything is set up in it.
        const fs::path machine = platform::MachineRoot();
        const fs::path report = machine / "report";
        if (!zeruv_run::PrepareFolder(machine, "machine folder", error) ||
            !zeruv_run::TakeMachineFolder(machine, error) ||
            !zeruv_run::PrepareFolder(report, "report folder", error) ||
            !zeruv_host::MachineDatabaseIsUsableOrAbsent(error) ||
            !zeruv_run::NoMachineProgramRunning(machine, error)) {
            std::cerr << "zeruv-run: " << error << "\n";
            return 1;
        }
        std::cout << "Machine: " << machine.string() << std::endl;
        zeruv_run::Story story(std::cout, std::cerr, report);
        // However the steps end, the report page shows how far they got.
        zeruv_run::StoryReport reportPage(story, machine,
                                          uninstall ? "The package uninstalled"
                                                    : "The package installed and used in " + platform::ToUtf8(language),
                                          std::cout, std::cerr);
        // The install's network is entered while the process has one thread;
        // the install's first step tells when it was refused.
        if (!uninstall) {
            std::string refused;
            zeruv_run::LoopbackPrinter::EnterNetwork(refused);
        }
        const zeruv_run::InterruptedRun interruptible(story, reportPage, std::cerr);
        if (uninstall)
            return zeruv_run::UninstallStory(story) ? 0 : 1;
        if (!PlaceShell(bin, error)) {
            std::cerr << "zeruv-run: " << error << "\n";
            return 1;
        }
        zeruv_run::InstalledQueues queues;
        if (!zeruv_run::InstallStory(story, bin, language, queues))
            return 1;
        const bool used = zeruv_run::UsePackageStory(story, queues);
        std::cout << "Pictures of every page: " << report.string() << std::endl;
        return used ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "zeruv-run: " << e.what() << "\n";
        return 1;
    }
}
