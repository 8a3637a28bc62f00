#include "story_jobs.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "job_pictures.h"
#include "platform/paths.h"
#include "platform/spooler.h"
#include "platform/text.h"

namespace zeruv_run {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> ReadSpoolFile(DWORD jobId) {
    std::ifstream in(platform::HostPath(platform::SpoolFilePathOf(jobId)), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

bool KeepJob(Story& story, StoryStep& step, DWORD jobId, const std::string& what, bool fax,
             std::size_t* pages) {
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
    if (pages)
        *pages = pictures.pages.size();
    if (!pictures.error.empty())
        step.result = "no picture of the job's pages: " + pictures.error;
    return pictures.error.empty();
}

} // namespace zeruv_run
