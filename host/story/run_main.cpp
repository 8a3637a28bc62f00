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
//   zeruv-run [--language WORD] BIN_DIR [--uninstall]   (BIN_DIR: the folder of the built package)
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "installer_medium.h"
#include "machine_folder.h"
#include "platform/machine.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "story.h"
#include "story_install.h"
#include "story_report.h"
#include "story_use.h"

namespace {

namespace fs = std::filesystem;

// The logged-on user's shell, as whose user FaxProps starts the address
// book; it is part of the machine before anything is installed.
void PlaceShell(const fs::path& bin) {
    const fs::path target = platform::HostPath(u"C:\\Windows\\explorer.exe");
    fs::create_directories(target.parent_path());
    fs::copy_file(bin / "zeruv-shell", target, fs::copy_options::overwrite_existing);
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
        const fs::path report = machine / "report";
        std::string error;
        if (!zeruv_run::PrepareFolder(machine, "machine folder", error) ||
            !zeruv_run::PrepareFolder(report, "report folder", error)) {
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
        if (uninstall)
            return zeruv_run::UninstallStory(story) ? 0 : 1;
        PlaceShell(bin);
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
