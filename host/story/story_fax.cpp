// The user faxes through the address book: FaxProps starts it in the
// logged-on user's shell, and the scripted user there types the number,
// chooses a cover page, pictures both windows and sends.
#include <filesystem>
#include <fstream>
#include <string>

#include "error_words.h"
#include "faxcontacts_resource_ids.h"
#include "job_report.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/resource_ids.h"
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
// The pictures the scripted user takes, in its pictures folder.
constexpr char kAddressBookPicture[] = "fax-address-book.png";
constexpr char kCoverPicture[] = "fax-cover-page.png";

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

// Two pages of text through GDI to the fax queue; the job's id, 0 when it failed.
DWORD PrintFaxDocument(const std::u16string& queue, std::string& error) {
    HDC dc = CreateDCW(u"WINSPOOL", queue.c_str(), nullptr, nullptr);
    if (!dc) {
        error = "cannot open the fax queue: " + zeruv_host::ErrorWords(GetLastError());
        return 0;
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
        if (old)
            SelectObject(dc, old);
        ok = EndPage(dc) > 0 && ok;
    }
    ok = (job > 0 && EndDoc(dc) > 0) && ok;
    DeleteDC(dc);
    if (font)
        DeleteObject(font);
    if (!ok) {
        error = "the fax document did not print: " + zeruv_host::ErrorWords(GetLastError());
        return 0;
    }
    return static_cast<DWORD>(job);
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
                job = PrintFaxDocument(faxQueue, error);
            }
            // The scripted user leaves with the step: a later fax waits for a person.
            fs::remove(platform::TestUserScriptPath(u"FaxContacts.exe"));
            if (!job) {
                step.result = error;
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

} // namespace zeruv_run
