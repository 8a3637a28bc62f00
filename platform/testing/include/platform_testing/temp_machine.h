// A fresh machine in a temporary folder for one test; removed afterwards.
#pragma once

#include <filesystem>
#include <string>

namespace platform_testing {

class TempMachine {
public:
    TempMachine();
    ~TempMachine();
    TempMachine(const TempMachine&) = delete;
    TempMachine& operator=(const TempMachine&) = delete;

    const std::filesystem::path& root() const { return root_; }
    // Host path of a Windows path in this machine (created parents not implied).
    std::filesystem::path host(const std::u16string& windowsPath) const;

private:
    std::filesystem::path root_;
};

// Folder of the built binaries (ZERUV_BUILD_BIN, set by ctest).
std::filesystem::path BuildBinDir();

} // namespace platform_testing
