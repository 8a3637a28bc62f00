// Small helpers shared by the spooler's tests: a driver and a queue in a
// fresh machine, and the size-protocol check.
#pragma once

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/spooler.h"
#include "platform_testing/programs.h"
#include "platform_testing/spooler_fixture.h"
#include "platform_testing/temp_machine.h"

namespace spooler_test {

using platform_testing::RunBuiltProgram;

inline void PutFile(const std::u16string& windowsPath, const std::string& content = "x") {
    auto host = platform::HostPath(windowsPath);
    std::filesystem::create_directories(host.parent_path());
    std::ofstream(host, std::ios::binary) << content;
}

// Whether the code library at this host path is mapped in the process.
inline bool LibraryMapped(const std::filesystem::path& host) {
    struct Search {
        std::string name;
        bool found = false;
    } search{host.string()};
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            if (info->dlpi_name && s->name == info->dlpi_name)
                s->found = true;
            return 0;
        },
        &search);
    return search.found;
}

inline std::string ReadHostFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline const std::u16string kDriverDir = u"C:\\Windows\\System32\\spool\\drivers\\x64";

// Puts the driver's files into the driver directory and adds it. With
// `plugin`, the configuration file is the recording test plug-in.
inline BOOL AddDriver(const std::u16string& name, const std::u16string& configFile = u"TestProps.dll",
                      bool plugin = false, std::vector<std::u16string> dependent = {}) {
    PutFile(kDriverDir + u"\\TestRender.dll");
    PutFile(kDriverDir + u"\\TestRender.gpd");
    if (plugin) {
        auto target = platform::HostPath(kDriverDir + u"\\" + configFile);
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::copy_file(platform_testing::BuildBinDir() / "spooler_test_plugin.so", target,
                                   std::filesystem::copy_options::overwrite_existing);
    } else {
        PutFile(kDriverDir + u"\\" + configFile);
    }
    for (const auto& d : dependent)
        PutFile(kDriverDir + u"\\" + d);
    return platform_testing::AddLevel3Driver(name, u"Windows x64", u"TestRender.dll", u"TestRender.gpd", configFile,
                                             dependent);
}

inline HANDLE AddQueue(const std::u16string& name, const std::u16string& driver,
                       const std::u16string& port = u"LPT1:") {
    std::u16string n = name, d = driver, p = port, proc = u"winprint";
    PRINTER_INFO_2W info{};
    info.pPrinterName = n.data();
    info.pDriverName = d.data();
    info.pPortName = p.data();
    info.pPrintProcessor = proc.data();
    return AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
}

// Size protocol of a call that fills a buffer: none, one byte short, exact.
// Returns the filled buffer of the exact call.
inline std::vector<BYTE> CheckSizeProtocol(const std::function<BOOL(LPBYTE, DWORD, LPDWORD)>& call) {
    DWORD needed = 0;
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(call(nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_GT(needed, 0u);
    std::vector<BYTE> buffer(needed + 1, 0xEE);
    DWORD again = 0;
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(call(buffer.data(), needed - 1, &again));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(again, needed);
    EXPECT_EQ(buffer[0], 0xEE) << "a short buffer was written";
    again = 0;
    EXPECT_TRUE(call(buffer.data(), needed, &again));
    EXPECT_EQ(again, needed);
    EXPECT_EQ(buffer[needed], 0xEE) << "written past the size reported";
    buffer.resize(needed);
    return buffer;
}

template <class T> const T& As(const std::vector<BYTE>& buffer, std::size_t index = 0) {
    return reinterpret_cast<const T*>(buffer.data())[index];
}

} // namespace spooler_test
