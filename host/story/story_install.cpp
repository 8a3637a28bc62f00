#include "story_install.h"

#include <cctype>
#include <optional>

#include "installer_user.h"
#include "loopback_printer.h"
#include "machine_leftovers.h"
#include "package_uninstall.h"
#include "program_output_log.h"
#include "platform/clock.h"
#include "platform/machine.h"
#include "platform/test_user.h"
#include "platform/text.h"
#include "platform_testing/programs.h"
#include "setup_ids.h"
#include "setup_wizard/wizard_languages.h"

namespace zeruv_run {
namespace {

// Autorun starts the installer and ends; the installer may restart itself
// in another language: the install runs while any of them does.
const std::vector<std::u16string> kInstallerPrograms = {u"Autorun.exe", kInstallerProgram, u"Setup.exe"};

// The install page's own words when the disk filled (in every language).
constexpr char kDiskFullOnPage[] = "There is not enough space on the disk.";

// The message boxes the installer showed and the dialogs nobody answered,
// as its user noted them, joined; empty when none.
std::string WhatItShowed() {
    std::string shown;
    for (const std::string& line : UserNotes(kInstallerProgram))
        if (line.rfind("box ", 0) == 0 || line.rfind("unanswered ", 0) == 0)
            shown += (shown.empty() ? "" : "; ") + line;
    return shown;
}

std::string InWords(const PageSeen& page) {
    std::string words = page.caption;
    words[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(words[0])));
    return words;
}

// The page's picture in the step, once the user has taken it.
bool PagePictured(Story& story, StoryStep& step, const PageSeen& page) {
    switch (WaitForPage(kInstallerProgram, kInstallerPrograms, page)) {
    case PageWait::shown:
        if (story.AddPicture(step, platform::TestUserPicturePath(page.picture), page.picture, page.caption))
            return true;
        step.result = "the picture of " + InWords(page) + " cannot be copied into the report folder";
        return false;
    case PageWait::noPicture:
        step.result = "no picture could be taken of " + InWords(page);
        return false;
    case PageWait::noRoomForPicture:
        step.result = "the disk is full: no picture could be taken of " + InWords(page);
        return false;
    case PageWait::programEnded: {
        const std::string shown = WhatItShowed();
        step.result = "the installer ended before it showed " + InWords(page) +
                      (shown.empty() ? std::string() : " (it showed: " + shown + ")");
        return false;
    }
    case PageWait::tooLong:
        break;
    }
    step.result = "the installer did not show " + InWords(page) + " within ten minutes";
    return false;
}

// The first row of the found-printers list at the printer's address, as
// the user read it: "row <list> <row> <ticked> <queue>|<address>|<name>".
std::string FoundQueue() {
    const std::string row = "row " + std::to_string(IDC_NET_LIST) + " ";
    const std::string at = std::string("|") + kPrinterAddress + "|";
    for (const std::string& line : UserNotes(kInstallerProgram))
        if (line.rfind(row, 0) == 0 && line.find(at) != std::string::npos) {
            const std::size_t queue = line.find(' ', line.find(' ', row.size()) + 1) + 1;
            return line.substr(queue, line.find('|') - queue);
        }
    return {};
}

// What the user last read in the control `id`.
std::string LastRead(int id) {
    const std::string read = "read " + std::to_string(id) + " ";
    std::string said;
    for (const std::string& line : UserNotes(kInstallerProgram))
        if (line.rfind(read, 0) == 0)
            said = line.substr(read.size());
    return said;
}

// The machine's clock for the installer's run: its pauses for a person's
// eyes (the splash's fades, the search's wait for new devices, the finish
// page's 3 s) pass at once, as nobody watches the screen; the clock starts
// at the real time.
class InstallerClock {
public:
    InstallerClock() : switched_(!platform::IsVirtualClock()) {
        if (!switched_)
            return;
        SYSTEMTIME now{};
        GetLocalTime(&now);
        platform::UseVirtualClock(now);
    }
    ~InstallerClock() {
        if (switched_)
            platform::UseRealClock();
    }
    InstallerClock(const InstallerClock&) = delete;
    InstallerClock& operator=(const InstallerClock&) = delete;

private:
    bool switched_;
};

} // namespace

bool InstallStory(Story& story, const std::filesystem::path& bin, const std::u16string& language,
                  InstalledQueues& queues) {
    LoopbackPrinter printer;
    std::optional<InstallerClock> clock;
    // The language as the installer's list shows it.
    const std::u16string_view display = LanguageDisplayName(language);
    const std::u16string languageShown = display.empty() ? language : std::u16string(display);
    const bool started = story.Step(
        "The user puts the installer medium in; Autorun starts the installer", [&](StoryStep& step) {
            std::string error;
            // The network first: the process may have no second thread yet.
            // The printer answers as the shipped model (its NETMDL text, 7306MF).
            if (!printer.Start(platform::MachineRoot() / "network-printer", "ZE-RUV-7306MF",
                               "CORVANE HALVEST trivex 7306MF Series", error) ||
                !PrepareInstall(bin, language, queues, error)) {
                step.result = error;
                return false;
            }
            ScriptAutorunUser();
            ScriptInstallerUser(languageShown);
            clock.emplace();
            // The installer Autorun starts inherits the log for its output.
            DWORD code = 0;
            {
                const ProgramOutputLog log("install-output.txt");
                code = platform_testing::RunMachineCommand(u"\"" + std::u16string(kInstallerMedium) + u"\\Autorun.exe\"");
            }
            if (code != 0) {
                step.result = "Autorun does not start";
                return false;
            }
            if (!story.AddPicture(step, platform::TestUserPicturePath(kAutorunSplash.picture), kAutorunSplash.picture,
                                  kAutorunSplash.caption)) {
                step.result = "Autorun showed no splash";
                return false;
            }
            step.result = "the printer on the network answers at " + std::string(kPrinterAddress) +
                          "; Autorun started the installer";
            return true;
        });
    if (!started)
        return false;

    const std::string languageWord = platform::ToUtf8(language);
    const bool languageChosen =
        story.Step("The user chooses " + languageWord + " on the installer's first page", [&](StoryStep& step) {
            if (!PagePictured(story, step, kLanguagePage))
                return false;
            // After an earlier install the installer keeps that install's language.
            const std::string shown = LastRead(IDC_LANGUAGE);
            if (shown != platform::ToUtf8(languageShown))
                step.result = "the installer keeps the language of the earlier install: " + shown;
            return true;
        });
    if (!languageChosen)
        return false;
    const struct {
        std::string action;
        const PageSeen& page;
    } pages[] = {
        {"The user opens the licence agreement, reads it and goes back", kLicencePage},
        {"The main page shows the printer model", kMainPage},
        {"The user chooses the wired network", kWiredPage},
        {"The user clicks Install: the installer searches the network", kSearchPage},
    };
    for (const auto& page : pages)
        if (!story.Step(page.action, [&](StoryStep& step) { return PagePictured(story, step, page.page); }))
            return false;
    const bool found = story.Step("The search finds the printer on the network", [&](StoryStep& step) {
        if (!PagePictured(story, step, kFoundPage))
            return false;
        const std::string queue = FoundQueue();
        if (queue.empty()) {
            step.result = "the search found no printer of the model at " + std::string(kPrinterAddress);
            return false;
        }
        step.result = "found at " + std::string(kPrinterAddress) + ", to be installed as \"" + queue + "\"";
        return true;
    });
    if (!found ||
        !story.Step("The user installs the printer found", [&](StoryStep& step) {
            return PagePictured(story, step, kInstallPage);
        }))
        return false;
    return story.Step("The install ends on the finish page", [&](StoryStep& step) {
        const bool pictured = PagePictured(story, step, kFinishPage);
        const bool ended = WaitForProgramsToEnd(kInstallerPrograms);
        clock.reset();
        printer.Stop();
        if (!pictured)
            return false;
        // The install page, which a failed install leaves up, says why.
        if (const std::string stopped = LastRead(IDC_INSTALL_LABEL); !stopped.empty()) {
            step.result = stopped == kDiskFullOnPage ? kDiskFullInstall : "the installation stopped: " + stopped;
            return false;
        }
        if (!ended) {
            step.result = "the installer did not end within ten minutes of its finish page";
            return false;
        }
        NoteStartMenuLinks(queues);
        // A queue set an earlier run installed stays; the new one is numbered past it.
        for (const std::u16string& queue : queues.earlier)
            story.Out() << "   An earlier run left: queue \"" << platform::ToUtf8(queue) << "\"\n";
        for (const std::u16string& link : queues.startMenuLinks)
            story.Out() << "   Start-menu link: " << platform::ToUtf8(link) << "\n";
        std::vector<Leftover> differences;
        std::string error;
        // What the install changed is noted: the uninstall takes back that, and
        // what other programs change later is theirs.
        if (!MachineLeftovers(differences, error) || !NotePackageChanges(differences, error)) {
            step.result = error;
            return false;
        }
        step.machineDifferences = DifferencesInShort(differences);
        step.differencesTitle = "What the install changed, against the fresh machine: " +
                                std::to_string(step.machineDifferences.size()) + " kinds";
        story.Out() << "   The install changed, against the fresh machine:\n";
        for (const std::string& line : step.machineDifferences)
            story.Out() << "     " << line << "\n";
        // The finish page is the same without the fax: the install's failure
        // must not read as success.
        if (!FaxFunctionInstalled(queues, error)) {
            step.result = error;
            return false;
        }
        step.result = "printer queue \"" + platform::ToUtf8(queues.printer) + "\", fax queue \"" +
                      platform::ToUtf8(queues.fax) + "\"";
        return true;
    });
}

bool UninstallStory(Story& story) {
    return story.Step("The user uninstalls the package from Windows' list of installed programs", [&](StoryStep& step) {
        std::string error;
        // What the machine held just before: what other programs changed
        // since the main job's runs is there already, and stays theirs. A
        // machine the main job never installed on holds nothing to compare:
        // the uninstall says why.
        std::vector<Leftover> before, leftovers;
        std::string noFreshMachine;
        MachineLeftovers(before, noFreshMachine);
        std::vector<std::string> earlierBatches;
        const bool uninstalled = UninstallPackage(error, &earlierBatches);
        for (const std::string& batch : earlierBatches)
            story.Out() << "   An earlier run, ended while the uninstaller cleaned up, left its clean-up batch in the "
                           "Windows folder; taken away: "
                        << batch << "\n";
        if (!uninstalled || !MachineLeftovers(leftovers, error)) {
            step.result = error;
            return false;
        }
        MarkOthersChanges(leftovers, before);
        for (const PageSeen* page :
             {&kUninstallListPage, &kUninstallDoingPage, &kUninstallFinishPage, &kUninstallRestartQuestion})
            story.AddPicture(step, platform::TestUserPicturePath(page->picture), page->picture, page->caption);
        // The uninstall answers only for what the package changed.
        std::vector<const Leftover*> package, others;
        for (const Leftover& left : leftovers)
            (left.others ? others : package).push_back(&left);
        story.Out() << "   The machine holds, against the fresh machine:" << (package.empty() ? " nothing more" : "")
                    << "\n";
        std::vector<std::string> notByDesign;
        for (const Leftover* left : package) {
            const std::string line = left->kind + ": " + left->difference +
                                     (left->reason.empty() ? " (not by design)" : " (by design: " + left->reason + ")");
            story.Out() << "     " << line << "\n";
            step.machineDifferences.push_back(line);
            if (left->reason.empty())
                notByDesign.push_back(left->kind + ": " + left->difference);
        }
        if (!others.empty())
            story.Out() << "   Not the package's: other programs changed these after the main command's runs\n";
        for (const Leftover* left : others) {
            const std::string line = left->kind + ": " + left->difference + " (not the package's)";
            story.Out() << "     " << line << "\n";
            step.machineDifferences.push_back(line);
        }
        const std::string left = std::to_string(package.size()) + " against the fresh machine";
        const std::string apart = others.empty() ? std::string()
                                                 : "; apart from them, " + std::to_string(others.size()) +
                                                       " changes of other programs, not the package's";
        if (notByDesign.empty()) {
            step.differencesTitle = "Left by design, as expected: " + left + apart;
            step.result = "uninstalled; nothing left but what stays by design";
            return true;
        }
        // Something the install made is still there: the uninstall failed.
        step.differencesTitle = "Still on the machine: " + left + ", " + std::to_string(notByDesign.size()) +
                                " of them not by design" + apart;
        step.result = "uninstalled, but the machine still holds what the install made: " + notByDesign.front() +
                      (notByDesign.size() > 1 ? " and " + std::to_string(notByDesign.size() - 1) + " more (listed above)"
                                              : std::string());
        return false;
    });
}

} // namespace zeruv_run
