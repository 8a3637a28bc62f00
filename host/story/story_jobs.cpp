#include "story_jobs.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "error_words.h"
#include "job_pictures.h"
#include "job_report.h"
#include "platform/gdi.h"
#include "platform/paths.h"
#include "platform/printer_interface.h"
#include "platform/spooler.h"
#include "platform/text.h"

namespace zeruv_run {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> ReadSpoolFile(DWORD jobId) {
    std::ifstream in(platform::HostPath(platform::SpoolFilePathOf(jobId)), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The queue's settings with printing on both sides asked for, as an
// application asks its printer's driver; empty when the driver refused.
std::vector<BYTE> TwoSidedDevmode(const std::u16string& queue) {
    HANDLE printer = nullptr;
    std::u16string device = queue;
    if (!OpenPrinterW(device.data(), &printer, nullptr))
        return {};
    std::vector<BYTE> devmode;
    const LONG size = DocumentPropertiesW(nullptr, printer, device.data(), nullptr, nullptr, 0);
    if (size >= static_cast<LONG>(sizeof(DEVMODEW))) {
        std::vector<BYTE> asked(static_cast<std::size_t>(size));
        auto* dm = reinterpret_cast<DEVMODEW*>(asked.data());
        if (DocumentPropertiesW(nullptr, printer, device.data(), dm, nullptr, DM_OUT_BUFFER) == IDOK) {
            dm->dmDuplex = DMDUP_VERTICAL;
            dm->dmFields |= DM_DUPLEX;
            devmode.resize(asked.size());
            if (DocumentPropertiesW(nullptr, printer, device.data(), reinterpret_cast<DEVMODEW*>(devmode.data()), dm,
                                    DM_IN_BUFFER | DM_OUT_BUFFER) != IDOK)
                devmode.clear();
        }
    }
    ClosePrinter(printer);
    return devmode;
}

} // namespace

bool KeepJob(Story& story, StoryStep& step, DWORD jobId, const std::string& what, bool fax, std::size_t* pages,
             const PageCaption& caption) {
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
        step.pictures.push_back({pictures.pages[i].filename().string(),
                                 caption ? caption(i, pictures.pages.size(), pictures.pages[i])
                                         : what + ", page " + std::to_string(i + 1) + " as sent",
                                 true});
    }
    if (pages)
        *pages = pictures.pages.size();
    if (!pictures.error.empty())
        step.result = "no picture of the job's pages: " + pictures.error;
    return pictures.error.empty();
}


DWORD PrintTextDocument(const std::u16string& queue, const std::u16string& title, int pages, bool twoSided,
                        std::string& error) {
    std::vector<BYTE> devmode;
    if (twoSided && (devmode = TwoSidedDevmode(queue)).empty()) {
        error = "the queue's driver gives no two-sided settings: " + zeruv_host::ErrorWords(GetLastError());
        return 0;
    }
    HDC dc = CreateDCW(u"WINSPOOL", queue.c_str(), nullptr,
                       devmode.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(devmode.data()));
    if (!dc) {
        error = "cannot open the queue: " + zeruv_host::ErrorWords(GetLastError());
        return 0;
    }
    DOCINFOW doc{sizeof(DOCINFOW), title.c_str(), nullptr, nullptr, 0};
    const int job = StartDocW(dc, &doc);
    if (job <= 0) {
        error = "the document could not be started: " + zeruv_host::ErrorWords(GetLastError());
        DeleteDC(dc);
        return 0;
    }
    const int width = GetDeviceCaps(dc, HORZRES);
    LOGFONTW lf{};
    lf.lfHeight = -width / 30;
    const std::u16string face = u"Arial";
    face.copy(lf.lfFaceName, face.size());
    HFONT font = CreateFontIndirectW(&lf);
    const std::u16string count = platform::ToUtf16(std::to_string(pages));
    // A failure is said as the print command says it, with its page; a job
    // cancelled in its queue (a fax in the address book) in its own words.
    std::string cancelled;
    for (int page = 1; error.empty() && page <= pages; ++page) {
        bool ok = StartPage(dc) > 0;
        HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
        const std::u16string text = title + u", page " + platform::ToUtf16(std::to_string(page)) + u" of " + count;
        ok = ok && TextOutW(dc, width / 10, width / 10, text.c_str(), static_cast<int>(text.size()));
        ok = ok && Rectangle(dc, width / 10, width / 5, width - width / 10, width / 2);
        if (old)
            SelectObject(dc, old);
        ok = ok && EndPage(dc) > 0;
        if (ok)
            continue;
        const DWORD failure = GetLastError();
        cancelled = zeruv_print::CancelledInQueue(queue, static_cast<DWORD>(job), failure);
        error = !cancelled.empty() ? cancelled
                                   : "page " + std::to_string(page) +
                                         " could not be printed: " + zeruv_print::PrintFailure(failure);
    }
    if (error.empty() && EndDoc(dc) <= 0)
        error = "the document could not be finished: " + zeruv_print::PrintFailure(GetLastError());
    // GDI ended the document of a job cancelled in its queue itself.
    if (!error.empty() && cancelled.empty()) {
        AbortDoc(dc);
        error += "; the job was cancelled";
    }
    DeleteDC(dc);
    if (font)
        DeleteObject(font);
    if (!error.empty())
        return 0;
    return static_cast<DWORD>(job);
}

} // namespace zeruv_run
