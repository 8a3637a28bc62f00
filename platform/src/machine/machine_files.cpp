#include "machine/machine_files.h"

#include <unistd.h>

#include <fstream>

namespace platform::machine {

bool ReplaceFileContents(const std::filesystem::path& path, const std::string& text) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    auto temporary = path;
    temporary += ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush())
            return false;
    }
    std::filesystem::rename(temporary, path, ec);
    return !ec;
}

} // namespace platform::machine
