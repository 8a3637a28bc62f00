#include "job_pictures.h"

#include <fstream>

#include "fax_job_reader.h"
#include "fax_tiff_reader.h"
#include "page_picture.h"
#include "printer/job_stream_format.h"
#include "printer/stream_walker.h"

namespace zeruv_run {
namespace {

std::string JobName(std::uint32_t jobId) { return "job-" + std::to_string(jobId); }

// One page's picture; false with the reason in `pictures.error`.
bool AddPicture(JobPictures& pictures, const PackedPage& page, const std::filesystem::path& folder,
                std::uint32_t jobId) {
    const std::size_t number = pictures.pages.size() + 1;
    const GreyPicture picture = ShrinkPage(page);
    const auto file = folder / (JobName(jobId) + "-page-" + std::to_string(number) + ".png");
    std::string error = picture.grey.empty() ? "the page's image is unreadable or cut short" : "";
    if (error.empty() && WritePng(picture, file, error)) {
        pictures.pages.push_back(file);
        return true;
    }
    pictures.error = "page " + std::to_string(number) + ": " + error;
    return false;
}

} // namespace

JobPictures PicturePrinterJob(std::span<const std::uint8_t> spool, const std::filesystem::path& folder,
                              std::uint32_t jobId) {
    JobPictures pictures;
    const auto walked = WalkJobStream(spool, pictures.error);
    if (!walked) return pictures;
    for (const StreamPage& page : walked->pages) {
        const DWORD bitsPerPixel = page.Item(kItemBitsPerPixel).value_or(1);
        std::string error;
        const auto decoded = DecodeJbigPage(page, error);
        if (!decoded) {
            pictures.error = "page " + std::to_string(pictures.pages.size() + 1) + ": " + error;
            return pictures;
        }
        // The decoder's plane counts one-bit pixels; a two-bit page packs
        // each pixel into two of them. The printer's pixels are square.
        PackedPage packed{decoded->width / std::max<DWORD>(bitsPerPixel, 1), decoded->height, bitsPerPixel, 0, 0,
                          decoded->bits};
        if (!AddPicture(pictures, packed, folder, jobId)) return pictures;
    }
    return pictures;
}

JobPictures PictureFaxJob(std::span<const std::uint8_t> spool, const std::filesystem::path& folder,
                          std::uint32_t jobId) {
    JobPictures pictures;
    const faxread::FaxJobStream stream = faxread::ParseFaxJobStream(spool);
    if (!stream.error.empty()) {
        pictures.error = stream.error;
        return pictures;
    }
    const auto tiff = folder / (JobName(jobId) + ".tif");
    std::ofstream out(tiff, std::ios::binary);
    out.write(reinterpret_cast<const char*>(stream.tiff.data()), static_cast<std::streamsize>(stream.tiff.size()));
    if (!out.flush()) {
        pictures.error = "cannot write " + tiff.string();
        return pictures;
    }
    out.close();
    pictures.tiff = tiff;
    const std::vector<faxread::TiffPage> pages = faxread::ReadTiff(tiff);
    if (pages.empty()) pictures.error = "libtiff cannot read the job's TIFF file";
    for (const faxread::TiffPage& page : pages) {
        PackedPage packed{page.width, page.height, 1, page.xRes, page.yRes, page.bits};
        if (!AddPicture(pictures, packed, folder, jobId)) return pictures;
    }
    return pictures;
}

} // namespace zeruv_run
