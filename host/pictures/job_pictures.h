// Pictures of the pages a job sent, decoded from its spool file by our own
// readers: a printer job's stream walked and each page decoded by JBIG-KIT;
// a fax job's TIFF file taken from its job stream and read by libtiff. Each
// page becomes "job-<id>-page-<n>.png" in the given folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace zeruv_run {

struct JobPictures {
    std::vector<std::filesystem::path> pages; // in page order
    std::filesystem::path tiff;               // a fax job's TIFF file, kept beside its pictures
    std::string error;                        // empty when every page has its picture
};

JobPictures PicturePrinterJob(std::span<const std::uint8_t> spool, const std::filesystem::path& folder,
                              std::uint32_t jobId);
JobPictures PictureFaxJob(std::span<const std::uint8_t> spool, const std::filesystem::path& folder,
                          std::uint32_t jobId);

} // namespace zeruv_run
