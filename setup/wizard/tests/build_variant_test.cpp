// What differs between the three builds, including the manifest each built
// program carries.
#include <gtest/gtest.h>

#include <string>

#include "platform/libraries.h"
#include "platform/resources.h"
#include "platform/text.h"
#include "platform_testing/programs.h"
#include "platform_testing/temp_machine.h"
#include "setup_engine/build_variant.h"
#include "setup_engine/engine_reset.h"

namespace {

// Compared as UTF-8, so a failing EXPECT_EQ prints readable text.
std::string Utf8(std::u16string_view text) { return platform::ToUtf8(text); }

class BuildVariantTest : public ::testing::Test {
protected:
    // The engine is reset after each test, so the build chosen here does not carry over into other
    // tests.
    ~BuildVariantTest() override { ResetSetupEngine(); }
};

TEST_F(BuildVariantTest, EachBuildHasItsOwnConstants) {
    struct Case {
        SetupBuild build;
        const char* systembit;
        const char* segment;
        const char* environment;
        const char* bitmaps;
        bool uninstallOnly;
    } cases[] = {
        {SetupBuild::SetupX64, "x64", "/x64", "Windows x64", "\\Bmprcx64.dll", false},
        {SetupBuild::Setup, "x32", "/x32", "Windows NT x86", "\\Bmprcx32.dll", false},
        {SetupBuild::Uninstaller, "x64", "/x64", "Windows x64", "\\Bmprcx64.dll", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.systembit + std::string(" ") + c.environment);
        SetSetupBuild(c.build);
        // Two occurrences check that every %Systembit%, not just the first, is replaced.
        std::u16string value = u"Lang\\%Systembit%\\a%Systembit%";
        ReplaceSystembit(value);
        EXPECT_EQ(Utf8(value), std::string("Lang\\") + c.systembit + "\\a" + c.systembit);
        EXPECT_EQ(Utf8(ProcessorSegment()), c.segment);
        EXPECT_EQ(Utf8(InstallEnvironment()), c.environment);
        // The driver key path embeds the environment name, so it differs between builds.
        EXPECT_EQ(Utf8(DriverKeyPath()), std::string("SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\") +
                                             c.environment + "\\Drivers\\Version-3");
        EXPECT_EQ(Utf8(BitmapLibraryName()), c.bitmaps);
        EXPECT_EQ(IsUninstallOnlyBuild(), c.uninstallOnly);
    }
}

TEST_F(BuildVariantTest, BuiltProgramsCarryTheirManifest) {
    platform_testing::TempMachine machine;
    struct Case {
        const char* program;
        const char* architecture;
        bool supportedOs;
    } cases[] = {
        {"SetupX64.exe", "processorArchitecture=\"amd64\"", true},
        {"Setup.exe", "processorArchitecture=\"x86\"", true},
        {"Uninstaller.exe", "processorArchitecture=\"amd64\"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        const std::u16string path = u"C:\\Setup\\" + platform::ToUtf16(c.program);
        platform_testing::InstallProgram(c.program, path);
        // Loaded as a data file, so its resources can be read without running the program.
        HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module, nullptr);
        // Resource type 24 with identifier 1 is the Windows application manifest.
        HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
        ASSERT_NE(found, nullptr);
        const std::string manifest(static_cast<const char*>(LockResource(LoadResource(module, found))),
                                   SizeofResource(module, found));
        // Every build asks for administrator rights and version 6 of the common controls.
        EXPECT_NE(manifest.find("level=\"requireAdministrator\""), std::string::npos);
        EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos);
        EXPECT_NE(manifest.find(c.architecture), std::string::npos);
        // Windows Vista, 7, 8, 8.1 and 10.
        for (const char* os : {"e2011457-1546-43c5-a5fe-008deee3d3f0", "35138b9a-5d96-4fbd-8e2d-a2440225f93a",
                               "4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38", "1f676c76-80e1-4239-95bb-83d0f6d0da78",
                               "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a"})
            EXPECT_EQ(manifest.find(os) != std::string::npos, c.supportedOs) << os;
        // Released before the next program is installed and loaded.
        FreeLibrary(module);
    }
}

} // namespace
