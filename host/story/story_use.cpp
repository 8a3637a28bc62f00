// The user's print jobs on the installed printer queue (the test page with
// the queue's settings, a two-sided document the duplex guide follows), and
// the order of the steps with the installed package.
#include "story_use.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "flipsheet/flipsheet_app.h"
#include "flipsheet/flipsheet_ids.h"
#include "flipsheet/guide_dialog.h"
#include "platform/controls.h"
#include "platform/handles.h"
#include "platform/processes.h"
#include "platform/sync.h"
#include "platform/test_user.h"
#include "platform/text.h"
#include "platform/window.h"
#include "platform/window_picture.h"
#include "installer_user.h"
#include "job_report.h"
#include "machine_leftovers.h"
#include "print_command.h"
#include "story_jobs.h"

namespace zeruv_run {
namespace {

namespace fs = std::filesystem;

// The test page printed to the queue with its own settings; the job's id,
// or 0 with the print command's reason in `why` (a full disk as such).
DWORD PrintTestPage(Story& story, const std::u16string& queue, const std::vector<std::string>& more,
                    std::string& why) {
    std::vector<std::string> args{"-p", platform::ToUtf8(queue), "--test-page", "--paper", "A4"};
    args.insert(args.end(), more.begin(), more.end());
    DWORD job = 0;
    std::ostringstream failure;
    if (zeruv_print::RunPrintCommand(args, story.Out(), failure, &job) == 0)
        return job;
    // One line, "zeruv-print: <why>", as the print command says it.
    why = failure.str();
    if (why.starts_with("zeruv-print: "))
        why.erase(0, why.find(' ') + 1);
    why = why.substr(0, why.find('\n'));
    return 0;
}

// The picture the user takes of the duplex guide, in its pictures folder.
constexpr char kGuidePicture[] = "flipsheet-guide.png";

// The user at the duplex guide, once its own loop waits: a picture, then
// its close button.
void PrepareGuideUser() {
    const fs::path script = platform::TestUserScriptPath(u"Flipsheet.exe");
    fs::create_directories(script.parent_path());
    fs::remove(platform::TestUserResultPath(u"Flipsheet.exe"));
    fs::remove(platform::TestUserPicturePath(kGuidePicture));
    std::ofstream(script) << "window\n"
                          << "picture " << kGuidePicture << "\n"
                          << "click " << IDC_CLOSE_GUIDE << "\n";
}

// Whether a page's picture is white all over.
bool IsBlank(const fs::path& picture) {
    platform::Picture page;
    return platform::LoadPicturePng(picture, page) &&
           std::all_of(page.pixels.begin(), page.pixels.end(), [](std::uint32_t pixel) { return pixel == 0xFFFFFF; });
}

// A two-sided job on a printer that prints one side at a time sends the
// fronts of its sheets first, in order, and then their backs, last sheet
// first, so that the stack turned over takes them.
std::string SideOfSheet(std::size_t page, std::size_t pages, const fs::path& picture) {
    const std::size_t sheets = (pages + 1) / 2;
    const bool front = page < sheets;
    const std::size_t sheet = front ? page + 1 : pages - page;
    return std::string(front ? "front" : "back") + " of sheet " + std::to_string(sheet) +
           (IsBlank(picture) ? ": a blank page" : "") + " (page " + std::to_string(page + 1) + " as sent)";
}

} // namespace

bool TestPageStory(Story& story, const std::u16string& printerQueue) {
    return story.Step("The user prints the test page to \"" + platform::ToUtf8(printerQueue) + "\"",
                      [&](StoryStep& step) {
                          std::string why;
                          const DWORD job = PrintTestPage(story, printerQueue, {"--title", "Test page"}, why);
                          if (!job) {
                              step.result = "the test page did not print: " + why;
                              return false;
                          }
                          step.result = "printed";
                          return KeepJob(story, step, job, "the test page", false);
                      });
}

bool TwoSidedStory(Story& story, const std::u16string& printerQueue) {
    return story.Step(
        "The user prints a three-page document on both sides to \"" + platform::ToUtf8(printerQueue) +
            "\"; the duplex guide shows how to turn the paper, and the user closes it",
        [&](StoryStep& step) {
            PrepareGuideUser();
            std::string error;
            const DWORD job = PrintTextDocument(printerQueue, u"Two-sided document", 3, true, error);
            if (!job) {
                step.result = "the two-sided job did not print: " + error;
                return false;
            }
            // The guide may have come and gone already: the user acts as soon
            // as it shows, however long a busy machine takes to show it, so
            // the scripted user leaves only once it has ended (a later guide
            // waits for a person).
            const bool ended = WaitForProgramsToEnd({u"Flipsheet.exe"});
            fs::remove(platform::TestUserScriptPath(u"Flipsheet.exe"));
            if (!ended) {
                if (HWND guide = FindOpenGuide())
                    PostMessageW(guide, kCloseGuideMessage, 0, 0);
                step.result = "the duplex guide was not closed by its button within ten minutes";
                return false;
            }
            if (!story.AddPicture(step, platform::TestUserPicturePath(kGuidePicture), kGuidePicture,
                                  "the duplex guide the two-sided job started")) {
                step.result = "the two-sided job showed no duplex guide";
                return false;
            }
            step.result = "the guide showed and closed";
            std::size_t pages = 0;
            const bool kept = KeepJob(story, step, job, "the two-sided job", false, &pages, SideOfSheet);
            zeruv_print::ReportJob(story.Out(), job, static_cast<DWORD>(pages));
            return kept;
        });
}

bool UsePackageStory(Story& story, const InstalledQueues& queues) {
    // Each step runs whatever came of the one before.
    bool ok = TwoSidedStory(story, queues.printer);
    ok = PrinterSheetsStory(story, queues.printer) && ok;
    ok = TestPageStory(story, queues.printer) && ok;
    ok = FaxSheetsStory(story, queues.fax) && ok;
    ok = FaxStory(story, queues.fax) && ok;
    ok = FaxMonitorStory(story, queues.fax) && ok;
    // What the package's programs changed while used (the fax work files,
    // the user's settings) is the package's too, for the uninstall to take.
    std::vector<Leftover> changed;
    std::string error;
    if (!MachineLeftovers(changed, error) || !NotePackageChanges(changed, error)) {
        std::cerr << "zeruv-run: " << error << std::endl;
        return false;
    }
    return ok;
}

} // namespace zeruv_run
