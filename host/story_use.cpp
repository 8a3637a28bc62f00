#include "story_use.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "faxcontacts_resource_ids.h"
#include "job_pictures.h"
#include "job_report.h"
#include "platform/gdi.h"
#include "platform/paths.h"
#include "platform/spooler.h"
#include "platform/test_user.h"
#include "platform/text.h"
#include "platform/win_errors.h"
#include "platform_testing/programs.h"
#include "print_command.h"

namespace zeruv_run {
namespace {

namespace fs = std::filesystem;

// The number the scripted user sends the fax to.
constexpr char kFaxRecipient[] = "5551234";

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

std::vector<std::uint8_t> ReadSpoolFile(DWORD jobId) {
    std::ifstream in(platform::HostPath(platform::SpoolFilePathOf(jobId)), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The job's spool file and the pictures of its pages, named in the step;
// false when a page has no picture.
bool KeepJob(Story& story, StoryStep& step, DWORD jobId, const std::string& what, bool fax) {
    const std::u16string spool = platform::SpoolFilePathOf(jobId);
    std::error_code ec;
    const auto bytes = fs::file_size(platform::HostPath(spool), ec);
    step.spoolFiles.push_back({what, platform::ToUtf8(spool), ec ? 0 : bytes});
    const JobPictures pictures = fax ? PictureFaxJob(ReadSpoolFile(jobId), story.Folder(), jobId)
                                     : PicturePrinterJob(ReadSpoolFile(jobId), story.Folder(), jobId);
    if (!pictures.tiff.empty())
        story.Out() << "   fax TIFF file: " << pictures.tiff.string() << "\n";
    for (std::size_t i = 0; i < pictures.pages.size(); ++i) {
        story.Out() << "   page " << i + 1 << " picture: " << pictures.pages[i].string() << "\n";
        step.pictures.push_back(
            {pictures.pages[i].filename().string(), what + ", page " + std::to_string(i + 1) + " as sent"});
    }
    if (!pictures.error.empty())
        step.result = "no picture of the job's pages: " + pictures.error;
    return pictures.error.empty();
}

// Two pages of text through GDI to the fax queue; the job's id, 0 when it failed.
DWORD PrintFaxDocument(const std::u16string& queue, std::string& error) {
    HDC dc = CreateDCW(u"WINSPOOL", queue.c_str(), nullptr, nullptr);
    if (!dc) {
        error = "cannot open the fax queue (error " + std::to_string(GetLastError()) + ")";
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
        if (old) SelectObject(dc, old);
        ok = EndPage(dc) > 0 && ok;
    }
    ok = (job > 0 && EndDoc(dc) > 0) && ok;
    DeleteDC(dc);
    if (font) DeleteObject(font);
    if (!ok) {
        error = "the fax document did not print (error " + std::to_string(GetLastError()) + ")";
        return 0;
    }
    return static_cast<DWORD>(job);
}

} // namespace

bool TestPageStory(Story& story, const std::u16string& printerQueue) {
    return story.Step("The user prints the test page to \"" + platform::ToUtf8(printerQueue) + "\"",
                      [&](StoryStep& step) {
        DWORD job = 0;
        if (zeruv_print::RunPrintCommand({"-p", platform::ToUtf8(printerQueue), "--test-page", "--paper", "A4",
                                          "--title", "Test page"},
                                         story.Out(), story.Out(), &job) != 0) {
            step.result = "the test page did not print";
            return false;
        }
        step.result = "printed";
        return KeepJob(story, step, job, "the test page", false);
    });
}

bool FaxStory(Story& story, const std::u16string& faxQueue) {
    return story.Step("The user faxes a two-page document to " + std::string(kFaxRecipient) + " through \"" +
                          platform::ToUtf8(faxQueue) + "\", typing the number into the address book",
                      [&](StoryStep& step) {
        platform_testing::ExplorerProcess shell = PrepareFaxUser();
        std::string error;
        const DWORD job = PrintFaxDocument(faxQueue, error);
        if (!job) {
            step.result = error;
            return false;
        }
        zeruv_print::ReportJob(story.Out(), job, 2);
        step.result = "faxed";
        return KeepJob(story, step, job, "the fax", true);
    });
}

} // namespace zeruv_run
