// A TIFF library stand-in for the size limit: it writes no image, only a file
// of exactly the number of bytes named by ZERUV_TEST_TIFF_BYTES, so a test can
// put the job's TIFF file on either side of 12 MB.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/codepages.h"
#include "platform/paths.h"

#define TIFFLIB_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct SizedFile {
    std::filesystem::path host;
};

} // namespace

TIFFLIB_EXPORT void* OpenTiff(const char* path) {
    try {
        if (path == nullptr) {
            return nullptr;
        }
        std::filesystem::path host = platform::HostPath(platform::AnsiToWide(path));
        if (host.empty() || !std::ofstream(host, std::ios::binary)) {
            return nullptr;
        }
        return new SizedFile{host};
    } catch (...) {
        return nullptr;
    }
}

TIFFLIB_EXPORT int AddFrame(void* tiff, const void* frameParam) { return tiff && frameParam ? 0 : -1; }

TIFFLIB_EXPORT int CloseTiff(void* tiff) {
    auto* file = static_cast<SizedFile*>(tiff);
    if (file == nullptr) {
        return -1;
    }
    const char* bytes = std::getenv("ZERUV_TEST_TIFF_BYTES");
    std::error_code ec;
    std::filesystem::resize_file(file->host, bytes ? std::strtoull(bytes, nullptr, 10) : 0, ec);
    delete file;
    return ec ? -1 : 0;
}
