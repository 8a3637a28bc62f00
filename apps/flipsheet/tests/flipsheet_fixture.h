// A machine for the guide's tests: the printer's language libraries (our
// own fixtures) in the driver's "3" folder beside where the guide lies, the
// driver key's "Language" value, the system language, the virtual clock.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "flipsheet/flipsheet_state.h"
#include "platform/clock.h"
#include "platform/machine_settings.h"
#include "platform/registry.h"
#include "platform/test_user.h"
#include "platform/text.h"
#include "platform_testing/programs.h"
#include "platform_testing/temp_machine.h"

namespace flipsheet_test {

inline const std::u16string kGuideFolder = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\";
inline const std::u16string kDriver7306 = u"CORVANE HALVEST trivex 7306MF Series";
inline const std::u16string kOtherDriver = u"ZE-RUV Printer";

class GuideMachine : public ::testing::Test {
protected:
    void SetUp() override {
        SYSTEMTIME start{2024, 3, 1, 4, 9, 0, 0, 0};
        ASSERT_TRUE(platform::UseVirtualClock(start));
        ResetFlipsheetState(kDriver7306, kGuideFolder);
    }
    void TearDown() override {
        ResetFlipsheetState({}, kGuideFolder);
        platform::UseRealClock();
    }

    // The printer's language libraries of these codes, in the guide's folder.
    static void InstallLanguages(std::initializer_list<const char*> codes) {
        for (const char* code : codes)
            platform_testing::InstallProgram(std::string("printprops/7306") + code + ".dll",
                                             kGuideFolder + u"7306" + platform::ToUtf16(code) + u".dll");
    }
    static void SetLanguageValue(const std::u16string& driver, const std::u16string& word) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, (u"SOFTWARE\\" + driver).c_str(), 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        // As the installer stores it: without a terminator.
        ASSERT_EQ(RegSetValueExW(key, u"Language", 0, REG_SZ, reinterpret_cast<const BYTE*>(word.data()),
                                 static_cast<DWORD>(word.size() * sizeof(char16_t))),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    static void SetSystemLanguage(LANGID language) {
        platform::MachineSettings settings = platform::GetMachineSettings();
        settings.systemLanguage = language;
        ASSERT_TRUE(platform::SetMachineSettings(settings));
    }
    // Where the tests leave their pictures for a person to look at.
    static std::filesystem::path PictureFolder() {
        auto folder = platform_testing::BuildBinDir().parent_path() / "test-output" / "flipsheet";
        std::filesystem::create_directories(folder);
        return folder;
    }

    platform_testing::TempMachine machine_;
    platform::TestUser user_;
};

} // namespace flipsheet_test
