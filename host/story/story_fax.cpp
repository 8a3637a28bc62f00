// The user faxes through the address book: FaxProps starts it in the
// logged-on user's shell, and the scripted user there types the number,
// chooses a cover page, pictures both windows and sends.
#include <filesystem>
#include <fstream>
#include <string>

#include "faxcontacts_resource_ids.h"
#include "job_report.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/resource_ids.h"
#include "platform/spooler.h"
#include "platform/test_user.h"
#include "platform/text.h"
#include "platform/win_errors.h"
#include "platform_testing/programs.h"
#include "story_jobs.h"
#include "story_use.h"

namespace zeruv_run {
namespace {

namespace fs = std::filesystem;

// The number the scripted user sends the fax to, and what it writes on the cover.
constexpr char kFaxRecipient[] = "5551234";
constexpr char kCoverTo[] = "Accounts";
constexpr char kCoverSubject[] = "Two-page fax";
// The pictures the scripted users take, in their pictures folder.
constexpr char kAddressBookPicture[] = "fax-address-book.png";
constexpr char kCoverPicture[] = "fax-cover-page.png";
constexpr char kMonitorPicture[] = "fax-monitor.png";
// The message FaxProps has the fax monitor show: the fax file is too large.
constexpr int kTooLargeMessage = 49;

// The logged-on user's shell running, and the user at the address book:
// types the recipient's number, ticks the cover page and opens its
// settings (the second dialog: what the cover says, pictured, OK), then
// pictures the address book and presses Send.
platform_testing::ExplorerProcess PrepareFaxUser() {
    const fs::path script = platform::TestUserScriptPath(u"FaxContacts.exe");
    fs::create_directories(script.parent_path());
    fs::remove(platform::TestUserResultPath(u"FaxContacts.exe"));
    for (const char* picture : {kAddressBookPicture, kCoverPicture})
        fs::remove(platform::TestUserPicturePath(picture));
    std::ofstream(script) << "dialog\n"
                          << "type " << IDC_FAX_NUMBER_BOX << " " << kFaxRecipient << "\n"
                          << "check " << IDC_USE_COVER << " " << BST_CHECKED << "\n"
                          << "click " << IDC_COVER_SETTINGS << "\n"
                          << "picture " << kAddressBookPicture << "\n"
                          << "click " << IDC_SEND << "\n"
                          << "dialog\n"
                          << "replace " << IDC_COVER_TO << " " << kCoverTo << "\n"
                          << "replace " << IDC_COVER_SUBJECT << " " << kCoverSubject << "\n"
                          << "picture " << kCoverPicture << "\n"
                          << "click " << IDOK << "\n";
    return platform_testing::ExplorerProcess();
}

} // namespace

bool FaxStory(Story& story, const std::u16string& faxQueue) {
    return story.Step(
        "The user faxes a two-page document to " + std::string(kFaxRecipient) + " through \"" +
            platform::ToUtf8(faxQueue) +
            "\", typing the number into the address book and choosing a cover page",
        [&](StoryStep& step) {
            std::string error;
            DWORD job = 0;
            {
                platform_testing::ExplorerProcess shell = PrepareFaxUser();
                job = PrintTextDocument(faxQueue, u"Two-page fax", 2, false, error);
            }
            // The scripted user leaves with the step: a later fax waits for a person.
            fs::remove(platform::TestUserScriptPath(u"FaxContacts.exe"));
            if (!job) {
                step.result = "the fax did not print: " + error;
                return false;
            }
            if (!story.AddPicture(step, platform::TestUserPicturePath(kAddressBookPicture),
                                  kAddressBookPicture,
                                  "the address book with the recipient typed and a cover page chosen") ||
                !story.AddPicture(step, platform::TestUserPicturePath(kCoverPicture), kCoverPicture,
                                  "the cover page's settings")) {
                step.result = "the address book was not pictured";
                return false;
            }
            step.result = "faxed with its cover page";
            std::size_t pages = 0;
            const bool kept = KeepJob(story, step, job, "the fax", true, &pages);
            zeruv_print::ReportJob(story.Out(), job, static_cast<DWORD>(pages));
            return kept;
        });
}

bool FaxMonitorStory(Story& story, const std::u16string& faxQueue) {
    return story.Step(
        "A fax too large to send: FaxProps starts the fax monitor (here as FaxProps starts it), whose message the "
        "user reads and closes",
        [&](StoryStep& step) {
            WCHAR folder[MAX_PATH] = {};
            DWORD needed = 0;
            if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder), sizeof folder,
                                            &needed)) {
                step.result = "the machine names no printer driver folder";
                return false;
            }
            const fs::path script = platform::TestUserScriptPath(u"FaxWatch.exe");
            fs::create_directories(script.parent_path());
            fs::remove(platform::TestUserResultPath(u"FaxWatch.exe"));
            fs::remove(platform::TestUserPicturePath(kMonitorPicture));
            // The user reads the message and closes the window as Esc does.
            std::ofstream(script) << "dialog\npicture " << kMonitorPicture << "\n";
            // FaxProps' command line: the program in the driver folder's "3", the queue and the message.
            const DWORD code = platform_testing::RunMachineCommand(
                std::u16string(folder) + u"\\3\\FaxWatch.exe -\"" + faxQueue + u"\" -" +
                platform::ToUtf16(std::to_string(kTooLargeMessage)));
            fs::remove(script);
            if (code == static_cast<DWORD>(-1)) {
                step.result = "the fax monitor does not start";
                return false;
            }
            if (!story.AddPicture(step, platform::TestUserPicturePath(kMonitorPicture), kMonitorPicture,
                                  "The fax monitor's message: the fax file is too large to send")) {
                step.result = "the fax monitor showed no message";
                return false;
            }
            step.result = "the message showed and the user closed it";
            return true;
        });
}

} // namespace zeruv_run
