// A fresh machine and engine for each test, with a configuration placed in
// the installer's folder (the folder of the running program).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/machine_settings.h"
#include "platform/paths.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "platform_testing/temp_machine.h"
#include "installed_queue.h"
#include "setup_engine/engine_reset.h"
#include "setup_engine/setup_config.h"

namespace engine_test {

inline std::filesystem::path FixtureDir() { return SETUP_ENGINE_FIXTURES; }
inline std::filesystem::path ShippedConfig() { return SETUP_ENGINE_SHIPPED_CONFIG; }

// Writes a file into the machine, creating its folders.
inline void PutFile(const std::u16string& windowsPath, const std::string& content = "x") {
    auto host = platform::HostPath(windowsPath);
    std::filesystem::create_directories(host.parent_path());
    std::ofstream(host, std::ios::binary) << content;
}

inline void PutConfig(const std::filesystem::path& source) {
    auto target = platform::HostPath(InstallerFolder() + u"SetupCFG.xml");
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing);
}

// The Windows version the machine reports.
inline void SetMachineVersion(DWORD major, DWORD minor, bool server = false) {
    platform::MachineSettings settings = platform::GetMachineSettings();
    settings.osMajor = major;
    settings.osMinor = minor;
    settings.server = server;
    ASSERT_TRUE(platform::SetMachineSettings(settings));
}

inline std::u16string U(const std::string& utf8) { return platform::ToUtf16(utf8); }
inline std::string Utf8(std::u16string_view text) { return platform::ToUtf8(text); }

class EngineTest : public ::testing::Test {
protected:
    EngineTest() { ResetSetupEngine(); }
    ~EngineTest() override { ResetSetupEngine(); }

    // Loads a configuration the way the installer does.
    void Load(const std::filesystem::path& source) {
        PutConfig(source);
        ASSERT_TRUE(LoadSetupConfigFrom(InstallerFolder() + u"SetupCFG.xml"));
        ReadHeadingText();
        ReadMultiFuncType();
    }

    platform_testing::TempMachine machine;
};

} // namespace engine_test

namespace engine_test {

// Loads a configuration given as text.
inline void LoadText(const std::string& xml) {
    const std::u16string path = InstallerFolder() + u"SetupCFG.xml";
    PutFile(path, xml);
    ASSERT_TRUE(LoadSetupConfigFrom(path));
    ReadHeadingText();
    ReadMultiFuncType();
}

using installer_test::Queue;
using installer_test::QueueOf;

} // namespace engine_test
