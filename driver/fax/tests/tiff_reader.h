// Reading back what the TIFF library stand-in wrote, with libtiff (the
// reader's pages) and with Debian's tiffinfo.
#pragma once

#include <tiffio.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "fax_tiff_reader.h"

namespace faxtest {

// tiffinfo's report; `ok` false when it exits with an error.
inline std::string TiffInfo(const std::filesystem::path& file, bool& ok) {
    std::string command = "tiffinfo '" + file.string() + "' 2>&1";
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ok = false;
        return out;
    }
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) {
        out.append(buffer, n);
    }
    ok = pclose(pipe) == 0;
    return out;
}

} // namespace faxtest
